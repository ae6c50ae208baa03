// An asset's work summary read from its column: what makes no summary, and how each value that
// cannot be used leaves only its own field absent.

#include "api/models/WorkSummary.h"
#include "core/ServerDate.h"

#include <gtest/gtest.h>

using namespace keldra;

namespace {

// The expectation records a failure and lets the test go on, so an empty summary is returned
// instead of dereferencing nothing.
WorkSummary summaryOf(const char* text)
{
    const std::optional<WorkSummary> summary = WorkSummary::fromColumn(QString::fromUtf8(text));
    EXPECT_TRUE(summary) << text;
    return summary.value_or(WorkSummary{});
}

// The text must be one the server date parser accepts, as its result is dereferenced unchecked.
Timestamp dateOf(const char* text)
{
    return *parseServerDate(QString::fromLatin1(text));
}

TEST(WorkSummaryTest, ColumnsThatAreNoObjectGiveNoSummary)
{
    EXPECT_FALSE(WorkSummary::fromColumn(std::nullopt));
    // Some of these are valid JSON and still give nothing, because the top level has to be an
    // object. The last one is an object cut off in the middle.
    for (const char* text : {"[]", "null", "\"notebookBuild\"", "not json", "", "{\"notebookBuild\":"})
        EXPECT_FALSE(WorkSummary::fromColumn(QString::fromUtf8(text))) << text;
    // An empty object is a summary, with nothing in it.
    EXPECT_EQ(summaryOf("{}"), WorkSummary{});
}

TEST(WorkSummaryTest, ReadsEveryFieldOfAWholeSummary)
{
    // The total is written 5.0 and read as the integer 5, since it has no fraction. One date uses
    // a space in place of the T, the unknown keys "extra" and "more" are passed over, and the run
    // has no time, which leaves that part unset.
    const WorkSummary summary = summaryOf(R"({"engagedAt":"2025-01-08T15:00:00.000Z","state":"shipped","done":2,
        "total":5.0,"finishedAt":"2025-01-09 10:00:00","seenAt":"2025-01-09T11:00:00Z","extra":1,
        "notebookRun":{"status":"failed"},
        "notebookBuild":{"state":"stopped","at":"2025-01-09T12:00:00Z","reason":"Out of memory.","more":true}})");
    EXPECT_EQ(summary.engagedAt, dateOf("2025-01-08T15:00:00.000Z"));
    EXPECT_EQ(summary.state, WorkSummary::ItemState::shipped);
    EXPECT_EQ(summary.done, 2);
    EXPECT_EQ(summary.total, 5);
    EXPECT_EQ(summary.finishedAt, dateOf("2025-01-09 10:00:00"));
    EXPECT_EQ(summary.seenAt, dateOf("2025-01-09T11:00:00Z"));
    EXPECT_EQ(summary.notebookRun, (WorkSummary::NotebookRun{WorkSummary::RunStatus::failed, std::nullopt}));
    EXPECT_EQ(summary.notebookBuild, (WorkSummary::NotebookBuild{WorkSummary::BuildState::stopped,
                                                                 dateOf("2025-01-09T12:00:00Z"), QStringLiteral("Out of memory.")}));
}

TEST(WorkSummaryTest, AValueThatCannotBeUsedLeavesOnlyItsField)
{
    // Each summary has one bad value beside a good "done".
    const std::vector<const char*> cases{
        R"({"done":1,"engagedAt":"yesterday"})",
        R"({"done":1,"engagedAt":12})",
        R"({"done":1,"state":"Shipped"})",
        R"({"done":1,"total":true})",
        R"({"done":1,"total":"5"})",
        R"({"done":1,"total":2.5})",
        R"({"done":1,"total":1e300})",
        R"({"done":1,"total":18446744073709551615})",
        R"({"done":1,"notebookRun":{"status":"paused","at":"2025-01-09T12:00:00Z"}})",
        R"({"done":1,"notebookRun":"running"})",
        R"({"done":1,"notebookBuild":{"at":"2025-01-09T12:00:00Z"}})",
        R"({"done":1,"notebookBuild":{"state":"Waiting"}})",
        R"({"done":1,"notebookBuild":[]})",
    };
    // Comparing with a summary that has nothing but done proves two things at once: the bad field
    // is absent and its neighbour was kept. State names are matched by case, and a run or build
    // without a usable state is dropped whole, even if its time is good.
    for (const char* text : cases)
        EXPECT_EQ(summaryOf(text), WorkSummary{.done = 1}) << text;

    // With a good state the build is kept, and a bad reason or time is lost on its own.
    const WorkSummary expired = summaryOf(R"({"notebookBuild":{"state":"expired","reason":7,"at":"soon"}})");
    EXPECT_EQ(expired.notebookBuild, (WorkSummary::NotebookBuild{WorkSummary::BuildState::expired, std::nullopt, std::nullopt}));
}

} // namespace

// Two readers must agree here: one takes engagedAt straight from the bytes and the other parses
// the whole column. The texts are chosen to separate them: nested keys of the same name, repeated
// keys, an escaped letter in the key, text after the end, a missing end and bytes that are not
// UTF-8.
TEST(WorkSummaryTest, EngagedAtOfTheBytesIsTheParsedSummarys)
{
    // Each as the column holds it; the bytes' reading must give what the whole document gives.
    const std::string texts[] = {
        R"({"engagedAt":"2025-01-08T15:00:00Z"})",
        R"({"engagedAt":"2025-01-08T15:00:00.5+02:00","state":"active"})",
        R"({"engagedAt":"2025-01-08 15:00:00"})",
        R"({"engagedAt":"yesterday"})",
        R"({"engagedAt":null})",
        R"({"engagedAt":12})",
        R"({"engagedAt":{"at":"2025-01-08T15:00:00Z"}})",
        R"({"engagedAt":["2025-01-08T15:00:00Z"]})",
        R"({"notebookRun":{"engagedAt":"2025-01-08T15:00:00Z"}})",
        R"({"list":[{"engagedAt":"2025-01-08T15:00:00Z"}],"done":1})",
        R"({"engagedAt":"2025-01-08T15:00:00Z","engagedAt":"2025-02-08T15:00:00Z"})",
        R"({"engagedAt":"2025-01-08T15:00:00Z","engagedAt":false})",
        R"({"engaged\u0041t":"2025-01-08T15:00:00Z"})",
        R"({"engagedAt":"2025-01-08T15:00:00Z"} trailing)",
        R"({"engagedAt":"2025-01-08T15:00:00Z")",
        R"([{"engagedAt":"2025-01-08T15:00:00Z"}])",
        R"("engagedAt")",
        "{\"engagedAt\":\"2025-01-08T15:00:00Z\",\"title\":\"caf\xff\"}",
        "{\"engagedAt\":\"2025-01-08T15:00:00Z\xff\"}",
        "",
        "{}",
    };
    for (const std::string& text : texts) {
        // The size is passed so that the text is converted by its length and not up to a
        // terminator.
        const std::optional<WorkSummary> whole = WorkSummary::fromColumn(QString::fromUtf8(text.data(), qsizetype(text.size())));
        // Where the whole document gives no summary, the reading of the bytes must give no date
        // either, even if a good date stands before the damage.
        EXPECT_EQ(WorkSummary::engagedAtOfColumn(text), whole ? whole->engagedAt : std::nullopt) << text;
    }
    // Agreement alone would also hold if both readers found nothing, so three results are checked
    // against real dates. With a repeated key the last one counts, hence February, and a bad byte
    // in another member does not cost the date.
    EXPECT_EQ(WorkSummary::engagedAtOfColumn(texts[0]), dateOf("2025-01-08T15:00:00Z"));
    EXPECT_EQ(WorkSummary::engagedAtOfColumn(texts[10]), dateOf("2025-02-08T15:00:00Z"));
    EXPECT_EQ(WorkSummary::engagedAtOfColumn(texts[17]), dateOf("2025-01-08T15:00:00Z"));
}
