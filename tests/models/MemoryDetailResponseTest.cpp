/*
 * Checks how a memory's detail reply and its nested records are decoded, and how they are written
 * back. MemoryDetailResponse is lenient: apart from the id, a bad member is replaced by a default
 * or dropped, usually with a "[SafeDecode] " line that the tests read through OutputCapture. The
 * nested summary, transcript and calendar records are strict and throw, and the outer record turns
 * that into a default, an absent member or a skipped list element. Tests that rely on the default
 * updatedAt pin the decoding clock first, since that default is the current time.
 */
#include "RecordDecoding.h"

#include "api/models/MemoryDetailResponse.h"
#include "api/models/WireRecord.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// Sets nearly every member the tests know but leaves out recordedAt, so one decode covers both
// filled members and an absent one. The empty actionItems list is deliberate input for telling an
// empty list from a missing one.
const char fullMemory[] = R"({"id":"m1","title":"Weekly review","updatedAt":"2025-01-02T03:04:05.678Z",
    "durationSeconds":1800,"type":"meeting","status":"ready",
    "summary":{"text":"All good","mainPoints":["a"],"actionItems":[],"followUp":["b"],"sentiment":"positive",
               "templateFields":{"owner":"Ana","risks":["late","costly"]}},
    "tags":["team"],"relatedTopics":["hiring"],
    "transcript":{"segments":[{"speaker":"Ana","startSeconds":0,"endSeconds":12.5,"text":"Welcome to the weekly review"}],
                  "wordCount":5},
    "notes":"Bring slides","tasks":[{"id":"t1","tags":[]}],"captureType":"meeting-notes",
    "calendarEvent":{"providerId":"p","calendarId":"c","eventId":"e","source":"auto","title":"Review",
                     "invitees":[{"name":"Ana","isSelf":true}]},
    "calendarSuggestions":[{"providerId":"p","calendarId":"c","eventId":"e2","start":"2025-01-02T03:00:00Z"}]})";

TEST(MemoryDetailResponseTest, DecodesAFullMemory)
{
    OutputCapture output;
    const auto memory = decodeRecord<MemoryDetailResponse>(fullMemory);
    EXPECT_EQ(memory.id, "m1");
    EXPECT_EQ(memory.title, "Weekly review");
    EXPECT_EQ(memory.updatedAt, json::decodeDate("2025-01-02T03:04:05.678Z"));
    EXPECT_EQ(memory.durationSeconds, 1800);
    EXPECT_EQ(memory.type, "meeting");
    EXPECT_EQ(memory.status, "ready");
    EXPECT_EQ(memory.summary.text, "All good");
    // An empty list in the reply stays a present, empty list. An absent optional would not compare
    // equal to an empty vector.
    EXPECT_EQ(memory.summary.actionItems, std::vector<QString>{});
    EXPECT_EQ(memory.summary.templateFields->at("owner"), TemplateFieldValue::string("Ana"));
    EXPECT_EQ(memory.summary.templateFields->at("risks"), TemplateFieldValue::array({"late", "costly"}));
    EXPECT_EQ(memory.tags, std::vector<QString>{"team"});
    EXPECT_EQ(memory.relatedTopics, std::vector<QString>{"hiring"});
    ASSERT_TRUE(memory.transcript && memory.transcript->segments);
    // The id is built as start, end and the first 20 characters of the text: 0 becomes "0.0", 12.5
    // stays "12.5", and "Welcome to the weekly review" is cut to "Welcome to the weekl".
    EXPECT_EQ(memory.transcript->segments->front().id(), "0.0-12.5-Welcome to the weekl");
    EXPECT_EQ(memory.transcript->wordCount, 5);
    EXPECT_EQ(memory.notes, "Bring slides");
    ASSERT_EQ(memory.tasks->size(), 1u);
    EXPECT_EQ(memory.captureType, "meeting-notes");
    ASSERT_TRUE(memory.calendarEvent);
    EXPECT_EQ(memory.calendarEvent->invitees->front(), (MemoryCalendarInvitee{"Ana", std::nullopt, std::nullopt, true}));
    ASSERT_EQ(memory.calendarSuggestions.size(), 1u);
    EXPECT_EQ(memory.calendarSuggestions[0].eventId, "e2");
    EXPECT_FALSE(memory.recordedAt);
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
}

TEST(MemoryDetailResponseTest, OnlyIdTakesTheDefaultsWithThreeListReports)
{
    const TestClock clock;
    // Replaces the time source used while decoding for as long as this object lives, so the
    // default updatedAt can be compared exactly. It is declared after the clock and is therefore
    // destroyed before it.
    const wire_record::DecodingClockOverride pinned(clock);
    OutputCapture output;
    const auto memory = decodeRecord<MemoryDetailResponse>(R"({"id":"m1"})");
    EXPECT_EQ(memory.title, "");
    EXPECT_EQ(memory.type, "unknown");
    EXPECT_EQ(memory.status, "unknown");
    EXPECT_EQ(memory.updatedAt, clock.now());
    EXPECT_EQ(memory.summary, MemorySummary{});
    EXPECT_TRUE(memory.tags.empty() && memory.calendarSuggestions.empty());
    // Although tasks is optional, a missing key gives a present, empty list, which is why it is
    // written back as "tasks":[] below.
    ASSERT_TRUE(memory.tasks);
    EXPECT_TRUE(memory.tasks->empty());
    // These members simply stay empty when absent. None of them adds a report, so the expected
    // lines below name just the three lists.
    EXPECT_FALSE(memory.durationSeconds || memory.relatedTopics || memory.transcript || memory.notes
                 || memory.captureType || memory.calendarEvent);
    // The order of the reports follows the order in which the members are decoded, so reordering
    // the reads in the decoder would break this comparison.
    EXPECT_EQ(safeDecodeReports(output),
              (QStringList{"[SafeDecode] MemoryDetailResponse — Field \"tags\" is not an array, returning []",
                           "[SafeDecode] MemoryDetailResponse — Field \"tasks\" is not an array, returning []",
                           "[SafeDecode] MemoryDetailResponse — Field \"calendarSuggestions\" is not an array, returning []"}));

    // A date is written as a number of seconds since the reference date, not as the ISO text it
    // may be read from. The expected digits are produced by the same serializer, so number
    // formatting cannot cause a mismatch.
    const QByteArray seconds = json::serialize(json::Json(timestamp::secondsSinceReferenceDate(clock.now())));
    EXPECT_EQ(encodeRecord(memory), R"({"id":"m1","title":"","updatedAt":)" + seconds
                                        + R"(,"type":"unknown","status":"unknown","summary":{},"tags":[],"tasks":[],)"
                                          R"("calendarSuggestions":[]})");
}

TEST(MemoryDetailResponseTest, BadMembersAreReportedAndReplaced)
{
    struct Case {
        const char* members;
        const char* report; // empty when the member is dropped silently
    };
    // Each entry adds one bad member to an otherwise valid memory. A fault deep inside a strict
    // record costs the whole record: a text in mainPoints resets the entire summary, and one
    // segment without text drops the transcript. The value 90.5 is refused as an Int instead of
    // being rounded. A bad relatedTopics disappears without a report.
    const Case cases[] = {
        {R"("title":7)", "Field \"title\" failed to decode as String: "},
        {R"("updatedAt":"2025-01-02")",
         "Field \"updatedAt\" failed to decode as Date: dataCorrupted at \"updatedAt\": Cannot decode date: 2025-01-02"},
        {R"("durationSeconds":"90")", "Field \"durationSeconds\" failed to decode as Int: "},
        {R"("durationSeconds":90.5)", "Field \"durationSeconds\" failed to decode as Int: "},
        {R"("type":[])", "Field \"type\" failed to decode as String: "},
        {R"("summary":{"mainPoints":"one"})", "Field \"summary\" failed to decode as MemorySummary: "},
        {R"("summary":{"templateFields":[]})", "Field \"summary\" failed to decode as MemorySummary: "},
        {R"("transcript":{"segments":[{"speaker":"Ana"}]})", "Field \"transcript\" failed to decode as MemoryTranscript: "},
        {R"("notes":false)", "Field \"notes\" failed to decode as String: "},
        {R"("calendarEvent":{"providerId":"p","calendarId":"c","eventId":"e"})",
         "Field \"calendarEvent\" failed to decode as MemoryCalendarEventInfo: "},
        {R"("relatedTopics":["a",1])", ""},
        {R"("relatedTopics":"a")", ""},
    };
    const TestClock clock;
    const wire_record::DecodingClockOverride pinned(clock);
    for (const Case& c : cases) {
        // A fresh capture for each case keeps the reports of earlier cases out of the count below.
        OutputCapture output;
        // The three lists are supplied because leaving them out would add a report for each and
        // hide the single line under test.
        const QByteArray text =
            QByteArray(R"({"id":"m1","tags":[],"tasks":[],"calendarSuggestions":[],)") + c.members + "}";
        const auto memory = decodeRecord<MemoryDetailResponse>(text.constData());
        // The whole set of defaults is checked for each case, so this also shows that one bad
        // member does not disturb its neighbours.
        EXPECT_EQ(memory.title, "");
        EXPECT_EQ(memory.updatedAt, clock.now());
        EXPECT_EQ(memory.type, "unknown");
        EXPECT_EQ(memory.summary, MemorySummary{});
        EXPECT_FALSE(memory.durationSeconds || memory.transcript || memory.notes || memory.calendarEvent
                     || memory.relatedTopics);
        const QStringList lines = safeDecodeReports(output);
        if (*c.report == 0) {
            EXPECT_TRUE(lines.isEmpty()) << c.members;
            continue;
        }
        ASSERT_EQ(lines.size(), 1) << c.members;
        // Just the start is compared, because several cases leave out the detail that follows the
        // type name.
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[SafeDecode] MemoryDetailResponse — ") + c.report))
            << lines[0].toStdString();
    }
}

TEST(MemoryDetailResponseTest, ListsSkipBadElements)
{
    OutputCapture output;
    // Two kinds of damage are mixed here. Task t1 has a mistyped title, which is reported but
    // leaves the task usable, while the second task lacks its id and cannot be built. The result
    // is therefore t1 and t3, with t3 moving up to index 1.
    const auto memory = decodeRecord<MemoryDetailResponse>(R"({"id":"m1","tags":["a",1,"b"],
        "tasks":[{"id":"t1","tags":[],"title":5},{"title":"no id"},{"id":"t3","tags":[]}],
        "calendarSuggestions":[{"providerId":"p","calendarId":"c","eventId":"e","start":"s"},{"eventId":"e2"}]})");
    EXPECT_EQ(memory.tags, (std::vector<QString>{"a", "b"}));
    ASSERT_EQ(memory.tasks->size(), 2u);
    EXPECT_EQ(memory.tasks->at(1).id, "t3");
    EXPECT_EQ(memory.calendarSuggestions.size(), 1u);

    // Tasks up to the first failing one report twice: once in the one-pass attempt, once in the walk.
    const QStringList lines = safeDecodeReports(output);
    // The seven lines are one for tags, two from the one-pass attempt at tasks (t1's title, then
    // the missing id), the same two again from the walk, one for the skipped task and one for the
    // skipped suggestion. Task t3 adds none.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], "[SafeDecode] MemoryDetailResponse — Array[1] in \"tags\" failed to decode as String, skipping");
    EXPECT_TRUE(lines[1].startsWith("[SafeDecode] APITaskItem — Field \"title\" failed to decode as String: "));
    EXPECT_TRUE(lines[2].startsWith("[SafeDecode] APITaskItem — REQUIRED field \"id\" failed to decode as String: "));
    EXPECT_EQ(lines[3], lines[1]);
    EXPECT_EQ(lines[4], lines[2]);
    EXPECT_EQ(lines[5], "[SafeDecode] MemoryDetailResponse — Array[1] in \"tasks\" failed to decode as APITaskItem, skipping");
    EXPECT_EQ(lines[6], "[SafeDecode] MemoryDetailResponse — Array[1] in \"calendarSuggestions\" failed to decode as "
                        "MemoryCalendarSuggestion, skipping");
}

TEST(MemoryDetailResponseTest, OnlyTheIdFailsTheMemory)
{
    OutputCapture output;
    // The mistyped tags would add a report of its own if it were reached. Seeing just the id's
    // line shows that decoding stops at the id, so the id has to be read first.
    EXPECT_FALSE(tryDecodeRecord<MemoryDetailResponse>(R"({"title":"x","tags":"nope"})"));
    const QStringList lines = safeDecodeReports(output);
    ASSERT_EQ(lines.size(), 1) << "nothing after the id is read";
    EXPECT_TRUE(lines[0].startsWith("[SafeDecode] MemoryDetailResponse — REQUIRED field \"id\" failed to decode as String: "));
}

TEST(MemorySummaryTest, TemplateFieldsNeverFailAndRoundTrip)
{
    OutputCapture output;
    const auto summary = decodeRecord<MemorySummary>(
        R"({"templateFields":{"a":"text","b":["x","y"],"c":3,"d":true,"e":["x",1],"f":null,"g":{"k":"v"}}})");
    const auto& fields = *summary.templateFields;
    EXPECT_EQ(fields.at("a"), TemplateFieldValue::string("text"));
    EXPECT_EQ(fields.at("b"), TemplateFieldValue::array({"x", "y"}));
    // Anything other than a string or a list made up of strings becomes an empty string. The list
    // ["x",1] is replaced as a whole and does not keep its "x".
    for (const char* key : {"c", "d", "e", "f", "g"})
        EXPECT_EQ(fields.at(key), TemplateFieldValue::string("")) << key;
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
    // Writing back is lossy for replaced values: the number 3 read under "c" returns as "", not as
    // 3. The keys themselves survive.
    EXPECT_EQ(encodeRecord(summary),
              R"({"templateFields":{"a":"text","b":["x","y"],"c":"","d":"","e":"","f":"","g":""}})");

    EXPECT_EQ(encodeRecord(decodeRecord<MemorySummary>("{}")), "{}");
    const char full[] = R"({"text":"t","mainPoints":["m"],"actionItems":["a"],"followUp":[],"sentiment":"s",)"
                        R"("templateFields":{"k":["v"]}})";
    // Exact text equality works because the input already uses the encoder's member order and
    // spacing. The empty followUp list must also be kept, not dropped as if unset.
    EXPECT_EQ(encodeRecord(decodeRecord<MemorySummary>(full)), full);
}

TEST(TranscriptSegmentDTOTest, IdentityAndStrictDecoding)
{
    struct Case {
        TranscriptSegmentDTO segment;
        const char* id;
    };
    // Missing times count as 0.0, whole numbers keep a ".0", and small values use an exponent of
    // at least two digits, as in 1e-05. The last case shows that the 20-character limit counts
    // graphemes: the thumbs-up with its skin tone counts as one, so the two emoji and " two
    // graphemes the" make exactly 20.
    const Case cases[] = {
        {{std::nullopt, std::nullopt, std::nullopt, "Hello"}, "0.0-0.0-Hello"},
        {{std::nullopt, 0.0, 12.5, "Welcome to the weekly review"}, "0.0-12.5-Welcome to the weekl"},
        {{std::nullopt, 61.0, 1e-5, ""}, "61.0-1e-05-"},
        {{std::nullopt, 3.25, 100000.0, "😀👍🏽 two graphemes then text that runs on"}, "3.25-100000.0-😀👍🏽 two graphemes the"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.segment.id(), QString::fromUtf8(c.id));

    // The text is the one member a segment cannot lack, and a numeric string is not converted to a
    // time.
    EXPECT_FALSE(tryDecodeRecord<TranscriptSegmentDTO>(R"({"speaker":"Ana"})"));
    EXPECT_FALSE(tryDecodeRecord<TranscriptSegmentDTO>(R"({"text":"x","startSeconds":"1"})"));
    const char full[] = R"({"speaker":"Ana","startSeconds":1.5,"endSeconds":2.0,"text":"Hi"})";
    EXPECT_EQ(encodeRecord(decodeRecord<TranscriptSegmentDTO>(full)), full);
    // A null speaker is read as absent, so the key is left out on writing instead of coming back
    // as null.
    EXPECT_EQ(encodeRecord(decodeRecord<TranscriptSegmentDTO>(R"({"text":"Hi","speaker":null})")), R"({"text":"Hi"})");
    EXPECT_EQ(encodeRecord(decodeRecord<MemoryTranscript>(R"({"wordCount":3})")), R"({"wordCount":3})");
}

TEST(MemoryCalendarEventInfoTest, StrictBothWays)
{
    const char full[] = R"({"providerId":"p","calendarId":"c","eventId":"e","source":"user","title":"T",)"
                        R"("scheduledStart":"s","scheduledEnd":"f","url":"https://x","invitees":[)"
                        R"({"name":"A","email":"a@x","rsvp":"yes","isSelf":false}]})";
    EXPECT_EQ(encodeRecord(decodeRecord<MemoryCalendarEventInfo>(full)), full);
    // An event needs its source in addition to the three ids, whereas a suggestion with the same
    // ids decodes without one.
    EXPECT_FALSE(tryDecodeRecord<MemoryCalendarEventInfo>(R"({"providerId":"p","calendarId":"c","eventId":"e"})"));
    // The invitee lacks isSelf. The invitee list does not skip bad elements, so this one entry
    // fails the whole event.
    EXPECT_FALSE(tryDecodeRecord<MemoryCalendarEventInfo>(
        R"({"providerId":"p","calendarId":"c","eventId":"e","source":"user","invitees":[{"name":"A"}]})"));
    const char suggestion[] = R"({"providerId":"p","calendarId":"c","eventId":"e","seriesId":"s","title":"T","start":"x"})";
    EXPECT_EQ(encodeRecord(decodeRecord<MemoryCalendarSuggestion>(suggestion)), suggestion);
    // The start of a suggestion is plain text, which is why "x" round-trips above while a number
    // is refused.
    EXPECT_FALSE(tryDecodeRecord<MemoryCalendarSuggestion>(R"({"providerId":"p","calendarId":"c","eventId":"e","start":1})"));
}

} // namespace
