/*
 * Pins the decoding of recommended actions, the patterns applied to them and thread
 * recommendations, checking both the result and the captured reports, since a fallback value alone
 * does not show whether it was reported. A recommended action is lenient: apart from the required
 * id and title, a bad member falls back to its default, with a report for mistyped texts and dates
 * but none for the pattern list. The other two records are strict when decoded on their own, so a
 * mistyped member fails them without a report.
 */
#include "RecordDecoding.h"

#include "api/models/APIRecommendedAction.h"
#include "api/models/APIThreadActionRecommendation.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

TEST(APIRecommendedActionTest, DecodesAFullAction)
{
    OutputCapture output;
    const auto action = decodeRecord<APIRecommendedAction>(R"({
        "id":"ra1","kind":"follow_up","title":"Send the agenda","rationale":"Speeds up the reply","threadId":"th1",
        "memoryId":"m1","taskId":"t1","status":"open","priority":"high","dueDate":"2025-01-08T17:00:00Z",
        "role":"owner","capabilityId":"cap.email",
        "appliedPatterns":[{"patternId":"p1","patternVersion":3,"explanation":"Agendas help"}]})");
    APIRecommendedAction expected;
    expected.id = "ra1";
    expected.kind = "follow_up";
    expected.title = "Send the agenda";
    expected.rationale = "Speeds up the reply";
    expected.threadId = "th1";
    expected.memoryId = "m1";
    expected.taskId = "t1";
    expected.status = "open";
    expected.priority = "high";
    // The expected date comes from json::decodeDate as well, so the comparison asks for agreement
    // with that function and not for a particular instant.
    expected.dueDate = json::decodeDate("2025-01-08T17:00:00Z");
    expected.role = "owner";
    expected.capabilityId = "cap.email";
    expected.appliedPatterns = {{"p1", 3, "Agendas help"}};
    EXPECT_EQ(action, expected);
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
}

TEST(APIRecommendedActionTest, MembersFallBackToTheirDefaults)
{
    // reportStarts holds the opening of each expected line, in order; an empty list means the
    // decode must be silent.
    struct Case {
        const char* text;
        QStringList reportStarts;
    };
    // No row gives a usable value to a member checked below, so one set of expected defaults
    // serves them all. In the third row the reports follow the order kind, threadId, memoryId.
    const Case cases[] = {
        {R"({"id":"ra1","title":"T"})", {}},
        {R"({"id":"ra1","title":"T","kind":null,"rationale":null,"appliedPatterns":null})", {}},
        {R"({"id":"ra1","title":"T","kind":4,"threadId":["th1"],"memoryId":false})",
         {"[SafeDecode] APIRecommendedAction — Field \"kind\" failed to decode as String: ",
          "[SafeDecode] APIRecommendedAction — Field \"threadId\" failed to decode as String: ",
          "[SafeDecode] APIRecommendedAction — Field \"memoryId\" failed to decode as String: "}},
        {R"({"id":"ra1","title":"T","dueDate":"next week"})",
         {"[SafeDecode] APIRecommendedAction — Field \"dueDate\" failed to decode as Date: dataCorrupted at "
          "\"dueDate\": Cannot decode date: next week"}},
        {R"({"id":"ra1","title":"T","dueDate":1736000000})",
         {"[SafeDecode] APIRecommendedAction — Field \"dueDate\" failed to decode as Date: "}},
        // One incomplete pattern empties the list without a report; so does a list that is not one.
        {R"({"id":"ra1","title":"T","appliedPatterns":[{"patternId":"p1","patternVersion":3,"explanation":"E"},{"patternId":"p2"}]})", {}},
        {R"({"id":"ra1","title":"T","appliedPatterns":{"patternId":"p1"}})", {}},
    };
    for (const Case& c : cases) {
        OutputCapture output;
        const auto action = decodeRecord<APIRecommendedAction>(c.text);
        // The defaults differ by member: kind has a text of its own, rationale and threadId become
        // empty strings, and the rest of the scalar members stay unset.
        EXPECT_EQ(action.kind, "generated") << c.text;
        EXPECT_EQ(action.rationale, "");
        EXPECT_EQ(action.threadId, "");
        EXPECT_FALSE(action.memoryId || action.taskId || action.status || action.priority || action.dueDate
                     || action.role || action.capabilityId);
        EXPECT_TRUE(action.appliedPatterns.empty());
        const QStringList lines = safeDecodeReports(output);
        // The counts must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(lines.size(), c.reportStarts.size()) << c.text;
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(c.reportStarts[i])) << qPrintable(lines[i]);
    }
}

TEST(APIRecommendedActionTest, IdAndTitleAreRequired)
{
    struct Case {
        const char* text;
        const char* report;
    };
    // Each row has a second bad member behind the first: title 7 after the missing id, kind 3
    // after the null title. A null title fails the record, whereas a null kind merely gives the
    // default.
    const Case cases[] = {
        {R"({"title":7})", "[SafeDecode] APIRecommendedAction — REQUIRED field \"id\" failed to decode as String: "},
        {R"({"id":"ra1","title":null,"kind":3})",
         "[SafeDecode] APIRecommendedAction — REQUIRED field \"title\" failed to decode as String: "},
    };
    for (const Case& c : cases) {
        OutputCapture output;
        EXPECT_FALSE(tryDecodeRecord<APIRecommendedAction>(c.text)) << c.text;
        const QStringList lines = safeDecodeReports(output);
        ASSERT_EQ(lines.size(), 1) << "keys after the failing one are not read";
        EXPECT_TRUE(lines[0].startsWith(c.report)) << qPrintable(lines[0]);
    }
}

TEST(APIAppliedPatternTest, DecodesStrictlyAndHashesOverAllFields)
{
    // Version -2 is accepted, while 3.5 and the text "3" below are not: the member must be a whole
    // number but need not be positive.
    EXPECT_EQ(decodeRecord<APIAppliedPattern>(R"({"patternId":"p1","patternVersion":-2,"explanation":"E"})"),
              (APIAppliedPattern{"p1", -2, "E"}));
    for (const char* text : {R"({"patternId":"p1","patternVersion":"3","explanation":"E"})",
                             R"({"patternId":"p1","patternVersion":3.5,"explanation":"E"})",
                             R"({"patternId":"p1","patternVersion":3,"explanation":null})", R"({"patternId":"p1"})"}) {
        OutputCapture output;
        EXPECT_FALSE(tryDecodeRecord<APIAppliedPattern>(text)) << text;
        EXPECT_TRUE(safeDecodeReports(output).isEmpty());
    }
    // The repeated first pattern collapses, while a changed version and a changed explanation each
    // stay, so four entries give three. QSet relies on equal values having equal hashes; otherwise
    // both copies could be kept.
    const QSet<APIAppliedPattern> patterns{{"p1", 1, "E"}, {"p1", 1, "E"}, {"p1", 2, "E"}, {"p1", 1, "F"}};
    EXPECT_EQ(patterns.size(), 3);
}

TEST(APIThreadActionRecommendationTest, OptionalKeysMayBeAbsentButNotMistyped)
{
    // The score is written as the integer 1 and must still be read as the double 1.0.
    const auto full = decodeRecord<APIThreadActionRecommendation>(
        R"({"id":"r1","section":"action","rationale":"Due soon","reasoningTags":["deadline","owner"],"score":1})");
    EXPECT_EQ(full, (APIThreadActionRecommendation{"r1", "action", "Due soon", std::vector<QString>{"deadline", "owner"}, 1.0}));

    const auto bare = decodeRecord<APIThreadActionRecommendation>(R"({"id":"r1","section":null})");
    EXPECT_FALSE(bare.section || bare.rationale || bare.reasoningTags || bare.score);

    // One number among the tags fails the whole record; the list is neither shortened nor emptied.
    // The last text fails because id has no default.
    for (const char* text : {R"({"id":"r1","score":"0.5"})", R"({"id":"r1","reasoningTags":["a",1]})",
                             R"({"section":"action"})"}) {
        OutputCapture output;
        EXPECT_FALSE(tryDecodeRecord<APIThreadActionRecommendation>(text)) << text;
        EXPECT_TRUE(safeDecodeReports(output).isEmpty());
    }
}

} // namespace
