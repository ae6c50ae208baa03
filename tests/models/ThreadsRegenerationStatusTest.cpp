/*
 * Decodes regeneration statuses from a table of JSON texts and compares each with a status built
 * in code. Any object decodes, with unreadable members left at their defaults; a nested record
 * with a missing or mistyped required part is dropped whole. An expected value of `{}` therefore
 * means that nothing in the input was kept.
 */
#include "RecordDecoding.h"

#include "api/models/ThreadsRegenerationStatus.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Status = ThreadsRegenerationStatus;
using test::tryDecodeRecord;

TEST(ThreadsRegenerationStatusTest, EachMemberFallsBackOnItsOwn)
{
    Status full;
    full.state = Status::State::completed;
    full.phase = QStringLiteral("threads");
    full.startedAt = 1000.5;
    full.finishedAt = 4000;
    full.error = QStringLiteral("partial");
    full.progress = Status::Progress{3, 2};
    full.stats = Status::Stats{12, 1, 3, 900, 16, 2};
    full.threadBuild = Status::ThreadBuild{true, false, 40, 38, QStringLiteral("late")};
    full.persistedCount = 40;
    full.threads = Status::Threads{40, 4000};
    Status running;
    running.state = Status::State::running;
    Status bareBuild;
    // Just the ok flag is needed for a thread build; the other four members may be absent.
    bareBuild.threadBuild = Status::ThreadBuild{true, {}, {}, {}, {}};

    // Stats without tokensUsed are dropped although the rest is there, and so is a build whose
    // published flag is text, despite its valid ok. A persistedCount of 1.5 is not rounded but
    // discarded, and "Running" with a capital is not recognised.
    const struct {
        const char* json;
        Status expected;
    } cases[] = {
        {R"({"state":"completed","phase":"threads","startedAt":1000.5,"finishedAt":4000,"error":"partial",
             "progress":{"batchesTotal":3,"batchesCompleted":2},
             "stats":{"documentsSucceeded":12,"documentsErrored":1,"documentsSkipped":3,"tokensUsed":900,
                      "totalDocuments":16,"documentsChanged":2},
             "threadBuild":{"ok":true,"published":false,"threadCount":40,"briefCount":38,"error":"late"},
             "persistedCount":40,"threads":{"count":40,"updatedAt":4000},"unknown":[1]})",
         full},
        {R"({"state":"running"})", running},
        {R"({"state":"Running"})", {}},
        {R"({"state":1})", {}},
        {R"({"state":null})", {}},
        {R"({})", {}},
        {R"({"stats":{"documentsSucceeded":1,"documentsErrored":0,"documentsSkipped":0,"totalDocuments":1}})", {}},
        {R"({"threadBuild":{"ok":true}})", bareBuild},
        {R"({"threadBuild":{"ok":true,"published":"yes"},"progress":{"batchesTotal":3}})", {}},
        {R"({"threads":{"updatedAt":4000}})", {}},
        {R"({"phase":7,"startedAt":"noon","persistedCount":1.5,"threads":null})", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const std::optional<Status> decoded = tryDecodeRecord<Status>(c.json);
        // Guards the dereference below, and shows that no object in the table fails as a whole.
        ASSERT_TRUE(decoded);
        EXPECT_TRUE(*decoded == c.expected);
    }
    // The tolerance ends at the outer type: an array is rejected, not read as an empty status.
    EXPECT_FALSE(tryDecodeRecord<Status>("[]"));
}

} // namespace
} // namespace keldra
