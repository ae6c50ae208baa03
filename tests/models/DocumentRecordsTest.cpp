/*
 * Checks the replies about documents: run status, draft rewriting and cancelling, workflow
 * progress, design search and the task action type. Run status cases are built by runStatus, which
 * varies the state and appends optional members, while the others decode literal JSON. The records
 * fail as a whole when a required part is missing or malformed. The action type is the exception,
 * because decoding it ignores case and falls back to brief for a text it does not know.
 */
#include "RecordDecoding.h"

#include "api/models/CodebaseRunStatusResponse.h"
#include "api/models/DesignSearchResponse.h"
#include "api/models/DraftCancelResult.h"
#include "api/models/DraftRewriteResult.h"
#include "api/models/TaskActionType.h"
#include "api/models/WorkflowProgressData.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// Returns a complete reply with the given state. The text in more goes in after the worker object
// and before the closing brace, so it has to start with its own comma, as in ,"workflowId":"wf".
std::string runStatus(const std::string& state, const std::string& more = "")
{
    return R"({"assetId":"a1","state":")" + state + R"(","designRevision":"r1","worker":{"id":"w1","reading":
        {"identity":"repo","branch":null,"commit":"c1","treeFingerprint":"f1"}})" + more + "}";
}

TEST(DocumentRecordsTest, RunStatusStatesAreMatchedExactly)
{
    using State = CodebaseRunStatusResponse::State;
    // An empty expected state means that the whole reply must fail to decode. Running differs from
    // a listed state only by its capital letter.
    const std::vector<std::pair<std::string, std::optional<State>>> cases = {
        {"not_started", State::notStarted}, {"running", State::running}, {"finished", State::finished},
        {"failed", State::failed},          {"Running", std::nullopt},  {"paused", std::nullopt},
    };
    for (const auto& [raw, state] : cases) {
        const auto decoded = tryDecodeRecord<CodebaseRunStatusResponse>(runStatus(raw).c_str());
        // A failed decode is turned into an empty optional, so one comparison covers both the
        // accepted and the refused states.
        EXPECT_EQ(decoded ? std::optional(decoded->state) : std::nullopt, state) << raw;
        // Refused texts have no state to convert back, so the reverse direction is checked for
        // listed ones alone.
        if (state) {
            EXPECT_EQ(codebase_run_status_response_state::toRaw(*state), QString::fromStdString(raw));
        }
    }
}

TEST(DocumentRecordsTest, RunStatusReadsItsOptionalParts)
{
    const auto bare = decodeRecord<CodebaseRunStatusResponse>(runStatus("running").c_str());
    // The null branch in the helper's text arrives as an empty optional, while the other parts of
    // the reading keep their texts.
    EXPECT_EQ(bare.worker, (CodebaseRunStatusResponse::Worker{"w1", CodebaseReadingPayload{"repo", std::nullopt, "c1", "f1"}}));
    EXPECT_FALSE(bare.workflowId || bare.processingStatus || bare.outcome);

    const auto full = decodeRecord<CodebaseRunStatusResponse>(
        runStatus("finished", R"(,"workflowId":"wf","processingStatus":"done","outcome":{"state":"ok","investigations":
            [{"investigationId":"i1","state":"done"},{"investigationId":"i2","state":"failed","failureReason":"x"}]})")
            .c_str());
    EXPECT_EQ(full.workflowId, "wf");
    ASSERT_TRUE(full.outcome && full.outcome->investigations);
    // The first investigation has no failureReason and the second gives x, so the optional is read
    // per entry and not carried over.
    EXPECT_EQ(full.outcome->investigations->at(0).failureReason, std::nullopt);
    EXPECT_EQ(full.outcome->investigations->at(1).failureReason, "x");
    // An outcome may come without investigations, which leaves the list empty as an optional
    // rather than as a list of size 0.
    EXPECT_FALSE(decodeRecord<CodebaseRunStatusResponse>(runStatus("failed", R"(,"outcome":{"state":"x"})").c_str())
                     .outcome->investigations);

    // The first reply has no worker at all. The second has one, but its reading lacks both branch
    // and commit, and that failure deep inside must reach the outermost record.
    for (const char* broken : {R"({"assetId":"a","state":"running","designRevision":"r"})",
                               R"({"assetId":"a","state":"running","designRevision":"r","worker":{"id":"w","reading":
                                   {"identity":"i","treeFingerprint":"f"}}})"})
        EXPECT_FALSE(tryDecodeRecord<CodebaseRunStatusResponse>(broken)) << broken;
}

TEST(DocumentRecordsTest, DraftRepliesNeedTheirIdentifiers)
{
    // The unknown member x is ignored, but both identifiers are needed, as the failing cases below
    // show.
    EXPECT_EQ(decodeRecord<DraftRewriteResult>(R"({"taskId":"t","actionId":"a","x":1})"), (DraftRewriteResult{"t", "a"}));
    const auto cancelled = decodeRecord<DraftCancelResult>(
        R"({"id":"a","processingStatus":"failed","progress":{"phase":"stopped","pct":40,"error":null}})");
    EXPECT_EQ(cancelled.processingStatus, "failed");
    ASSERT_TRUE(cancelled.progress);
    EXPECT_EQ(cancelled.progress->phase, "stopped");
    EXPECT_EQ(cancelled.progress->pct, 40);
    // A null error counts as no error.
    EXPECT_FALSE(cancelled.progress->error);

    for (const char* text : {R"({"taskId":"t"})", R"({"actionId":"a"})"})
        EXPECT_FALSE(tryDecodeRecord<DraftRewriteResult>(text)) << text;
    // The first case has no id. The others put a fraction and a text in pct, where the whole
    // number 40 was accepted above.
    for (const char* text : {R"({"processingStatus":"failed"})", R"({"id":"a","progress":{"pct":1.5}})",
                             R"({"id":"a","progress":{"pct":"40"}})"})
        EXPECT_FALSE(tryDecodeRecord<DraftCancelResult>(text)) << text;
}

TEST(DocumentRecordsTest, ProgressWritesOnlyPresentFieldsInOrder)
{
    // The fields are set in a different order from the one expected in the text, to show that the
    // record decides the order. Unset fields are left out, and reading the text back must leave
    // them unset for the records to be equal.
    WorkflowProgressData progress;
    progress.workerCapacity = 2;
    progress.phase = "writing";
    progress.asked = 3;
    EXPECT_EQ(encodeRecord(progress), R"({"phase":"writing","asked":3,"workerCapacity":2})");
    EXPECT_EQ(decodeRecord<WorkflowProgressData>(encodeRecord(progress).constData()), progress);
}

TEST(DocumentRecordsTest, SearchRepliesFailAsAWhole)
{
    const auto reply = decodeRecord<DesignSearchResponse>(R"({"items":[{"id":"d1","title":"T","assetType":"brief",
        "state":"archived","path":"Plans","passage":"p","match":"T","matchedBy":["title"],"threadSubject":"S",
        "updatedAt":"2025-01-02T03:04:05.678Z"}]})");
    ASSERT_EQ(reply.items.size(), 1u);
    EXPECT_EQ(reply.items[0].path, "Plans");
    EXPECT_EQ(reply.items[0].matchedBy, std::vector<QString>{"title"});
    // The expected time comes from the same date decoder, so the fraction .678 is compared without
    // spelling out a time value here.
    EXPECT_EQ(reply.items[0].updatedAt, json::decodeDate("2025-01-02T03:04:05.678Z"));

    // A missing list, an item with little more than its id, and a date that cannot be parsed all
    // fail the reply. A bad item is not skipped.
    for (const char* text : {"{}", R"({"items":[{"id":"d1"}]})",
                             R"({"items":[{"id":"d1","title":"T","assetType":"b","state":"s","passage":"p","match":"m",
                                 "updatedAt":"yesterday"}]})"})
        EXPECT_FALSE(tryDecodeRecord<DesignSearchResponse>(text)) << text;
}

TEST(DocumentRecordsTest, ActionTypesReadTheirRawValues)
{
    // Fixing the count keeps the loop below from passing on a short or empty list. It has to be
    // raised when a type is added.
    ASSERT_EQ(task_action_type::allCases().size(), 16u);
    for (const TaskActionType type : task_action_type::allCases())
        EXPECT_EQ(task_action_type::fromRaw(task_action_type::toRaw(type)), type);
    // fromRaw reports an unknown text as empty, and it is decoding, below, that replaces it with
    // brief.
    EXPECT_EQ(task_action_type::fromRaw("Email"), std::nullopt);
    // Slides and LAUNCH match despite their case. The text emails is no known type and becomes
    // brief, and so does the empty text.
    const std::vector<std::pair<const char*, TaskActionType>> cases = {
        {R"("slides")", TaskActionType::slides}, {R"("Slides")", TaskActionType::slides},
        {R"("LAUNCH")", TaskActionType::launch}, {R"("emails")", TaskActionType::brief},
        {R"("")", TaskActionType::brief},
    };
    for (const auto& [text, type] : cases)
        EXPECT_EQ(decodeRecord<TaskActionType>(text), type) << text;
    // The fallback covers texts only, so a number still fails.
    EXPECT_FALSE(tryDecodeRecord<TaskActionType>("5"));
    EXPECT_EQ(encodeRecord(TaskActionType::minutes), R"("minutes")");
}

} // namespace
