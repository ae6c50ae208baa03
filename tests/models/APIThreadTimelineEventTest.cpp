/*
 * Checks the decoding of timeline events, of which only eventId is required. Other members fall
 * back with a report when their type is wrong, and bad entries in excerpts are skipped one by one.
 * The time of an event is kept as the text received, so nothing here parses it.
 */
#include "RecordDecoding.h"

#include "api/models/APIThreadTimelineEvent.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

using Excerpt = APIThreadTimelineEvent::Excerpt;

TEST(APIThreadTimelineEventTest, DecodesAnEventAndKeepsItsTimeAsText)
{
    OutputCapture output;
    const auto event = decodeRecord<APIThreadTimelineEvent>(R"({"eventId":"ev1","sourceType":"email",
        "occurredAt":"not a date at all","title":"Budget","excerpts":[{"unitId":"u1","text":"Thursday"},{"unitId":"u2"}]})");
    // occurredAt holds the input string unchanged although it is no date, and the second excerpt
    // has no text, which is allowed.
    const APIThreadTimelineEvent expected{"ev1", "email", "not a date at all", "Budget", {{"u1", "Thursday"}, {"u2", std::nullopt}}};
    EXPECT_EQ(event, expected);
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
}

TEST(APIThreadTimelineEventTest, MembersFallBackWithReports)
{
    struct Case {
        const char* text;
        std::vector<Excerpt> excerpts;
        QStringList reportStarts;
    };
    // A missing excerpts member is reported just like one that is not an array, while a null title
    // passes silently. In the last row entry 1 lacks its unitId and entry 2 has a number as text;
    // a wrong type drops the whole excerpt even though text may be absent. That leaves u1 and u4.
    const Case cases[] = {
        {R"({"eventId":"ev1"})", {}, {"[SafeDecode] APIThreadTimelineEvent — Field \"excerpts\" is not an array, returning []"}},
        {R"({"eventId":"ev1","excerpts":"u1","title":null})", {},
         {"[SafeDecode] APIThreadTimelineEvent — Field \"excerpts\" is not an array, returning []"}},
        {R"({"eventId":"ev1","sourceType":1,"occurredAt":2,"title":3,"excerpts":[]})", {},
         {"[SafeDecode] APIThreadTimelineEvent — Field \"sourceType\" failed to decode as String: ",
          "[SafeDecode] APIThreadTimelineEvent — Field \"occurredAt\" failed to decode as String: ",
          "[SafeDecode] APIThreadTimelineEvent — Field \"title\" failed to decode as String: "}},
        {R"({"eventId":"ev1","excerpts":[{"unitId":"u1"},{"text":"no unit"},{"unitId":"u3","text":4},{"unitId":"u4"}]})",
         {{"u1", std::nullopt}, {"u4", std::nullopt}},
         {"[SafeDecode] APIThreadTimelineEvent — Array[1] in \"excerpts\" failed to decode as Excerpt, skipping",
          "[SafeDecode] APIThreadTimelineEvent — Array[2] in \"excerpts\" failed to decode as Excerpt, skipping"}},
    };
    for (const Case& c : cases) {
        OutputCapture output;
        const auto event = decodeRecord<APIThreadTimelineEvent>(c.text);
        // No row gives these members a usable value, so the same defaults are expected throughout:
        // empty strings for two of them, but no value for occurredAt.
        EXPECT_EQ(event.sourceType, "") << c.text;
        EXPECT_EQ(event.title, "");
        EXPECT_FALSE(event.occurredAt);
        EXPECT_EQ(event.excerpts, c.excerpts);
        const QStringList lines = safeDecodeReports(output);
        // The sizes must agree before the loop uses one index for both lists.
        ASSERT_EQ(lines.size(), c.reportStarts.size()) << c.text;
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(c.reportStarts[i])) << qPrintable(lines[i]);
    }
}

TEST(APIThreadTimelineEventTest, EventIdIsRequired)
{
    OutputCapture output;
    // A null eventId counts as missing, and the valid title does not save the event.
    EXPECT_FALSE(tryDecodeRecord<APIThreadTimelineEvent>(R"({"eventId":null,"title":"T"})"));
    const QStringList lines = safeDecodeReports(output);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("[SafeDecode] APIThreadTimelineEvent — REQUIRED field \"eventId\" failed to decode as String: "));
}

} // namespace
