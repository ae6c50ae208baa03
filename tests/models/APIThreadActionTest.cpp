/*
 * Pins how an APIThreadAction is decoded from JSON and which [SafeDecode] lines this writes. In
 * the tests that check reports, an OutputCapture is created before the decode, and
 * safeDecodeReports then picks those lines out of it. The tests go from a complete record, through
 * optional members that fall back to defaults, to the two ids without which decoding fails.
 */
#include "RecordDecoding.h"

#include "api/models/APIThreadAction.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

TEST(APIThreadActionTest, DecodesAFullTask)
{
    OutputCapture output;
    const auto action = decodeRecord<APIThreadAction>(R"({
        "taskId":"t1","title":"Draft slides","description":"Q1 only","status":"DONE","priority":"high",
        "dueDate":"2025-01-08T17:00:00Z","updatedAt":"2025-01-03T10:30:00.250Z","transcriptId":"m1",
        "recommendation":{"id":"r1","score":0.5}})");
    APIThreadAction expected;
    expected.taskId = "t1";
    expected.title = "Draft slides";
    expected.description = "Q1 only";
    expected.status = "DONE";
    expected.priority = "high";
    expected.dueDate = json::decodeDate("2025-01-08T17:00:00Z");
    expected.updatedAt = json::decodeDate("2025-01-03T10:30:00.250Z");
    expected.transcriptId = "m1";
    // The initializer is positional: the three members between the id and the score are absent
    // from the JSON and stay empty.
    expected.recommendation = APIThreadActionRecommendation{"r1", std::nullopt, std::nullopt, std::nullopt, 0.5};
    EXPECT_EQ(action, expected);
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
}

TEST(APIThreadActionTest, OptionalMembersFallBack)
{
    struct Case {
        const char* members;
        QStringList reportStarts;
    };
    // Absent and null members fall back without a report, while a value of the wrong type or an
    // unreadable date costs one line per field. A date without a time, 2025-01-03, counts as
    // unreadable for updatedAt, although APIThreadStatus accepts that form for asOf.
    const Case cases[] = {
        {"", {}},
        {R"(,"status":null,"title":null)", {}},
        {R"(,"status":3)", {"[SafeDecode] APIThreadAction — Field \"status\" failed to decode as String: "}},
        {R"(,"dueDate":"tomorrow","updatedAt":"2025-01-03")",
         {"[SafeDecode] APIThreadAction — Field \"dueDate\" failed to decode as Date: dataCorrupted at \"dueDate\": "
          "Cannot decode date: tomorrow",
          "[SafeDecode] APIThreadAction — Field \"updatedAt\" failed to decode as Date: dataCorrupted at \"updatedAt\": "
          "Cannot decode date: 2025-01-03"}},
        {R"(,"recommendation":{"score":0.5})",
         {"[SafeDecode] APIThreadAction — Field \"recommendation\" failed to decode as APIThreadActionRecommendation: "}},
    };
    for (const Case& c : cases) {
        OutputCapture output;
        // A non-empty fragment brings its own leading comma, so the empty one still leaves a valid
        // object holding just the two required ids.
        const QByteArray text = QByteArray(R"({"taskId":"t1","transcriptId":"m1")") + c.members + "}";
        const auto action = json::JsonCoder<APIThreadAction>::decode(json::parse(text));
        EXPECT_EQ(action.title, "") << c.members;
        EXPECT_EQ(action.status, "TODO");
        EXPECT_FALSE(action.description || action.priority || action.dueDate || action.updatedAt || action.recommendation);
        const QStringList lines = safeDecodeReports(output);
        // This must stop the test on a mismatch, because the loop below indexes reportStarts by
        // the number of lines captured.
        ASSERT_EQ(lines.size(), c.reportStarts.size()) << c.members;
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(c.reportStarts[i])) << qPrintable(lines[i]);
    }
}

TEST(APIThreadActionTest, TaskAndTranscriptIdsAreRequired)
{
    struct Case {
        const char* text;
        const char* report;
    };
    // Each record lacks just one of the ids. The second has a valid title and status to show that
    // good optional members do not rescue it.
    const Case cases[] = {
        {R"({"transcriptId":"m1"})", "[SafeDecode] APIThreadAction — REQUIRED field \"taskId\" failed to decode as String: "},
        {R"({"taskId":"t1","title":"Everything else is fine","status":"TODO"})",
         "[SafeDecode] APIThreadAction — REQUIRED field \"transcriptId\" failed to decode as String: "},
    };
    for (const Case& c : cases) {
        OutputCapture output;
        EXPECT_FALSE(tryDecodeRecord<APIThreadAction>(c.text)) << c.text;
        const QStringList lines = safeDecodeReports(output);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(c.report)) << qPrintable(lines[0]);
    }
}

} // namespace
