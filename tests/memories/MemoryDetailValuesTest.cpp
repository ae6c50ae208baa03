// The memory detail built from a local row, and the values the screen derives from it.

#include "memories/MemoryDetailViewModel.h"

#include "api/APIError.h"
#include "core/JsonCoder.h"
#include "storage/TranscriptRecord.h"
#include "support/TestClock.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace keldra {
namespace {

using Segments = std::vector<TranscriptSegmentDTO>;

// The smallest row the tests build on: no transcript, meeting, summary, status or duration. Each
// case adds just the columns it is about, and the name is the title that remains when nothing
// better is given.
TranscriptRecord baseRow()
{
    TranscriptRecord row;
    row.id = QStringLiteral("mem-1");
    row.name = QStringLiteral("Weekly sync");
    row.createdAt = QStringLiteral("2026-03-03 16:30:00");
    row.updatedAt = QStringLiteral("2026-03-03 16:30:00");
    return row;
}

// Caption lines as the edited and raw columns hold them: the text of a JSON array of strings, so
// two lines a and b become ["a","b"].
QString lines(std::initializer_list<const char*> texts)
{
    json::Json array = json::Json::array();
    for (const char* text : texts)
        array.push_back(text);
    return QString::fromStdString(array.dump());
}

// An absent speaker marks a segment read from a caption line, while segments read from output
// objects carry a speaker even if it is "unknown".
TranscriptSegmentDTO segment(std::optional<QString> speaker, std::optional<double> start, std::optional<double> end,
                             QString text)
{
    return {std::move(speaker), start, end, std::move(text)};
}

// One table entry: change edits a fresh base row before the detail is built, and check looks at
// the result. The name goes into the trace, so a failure says which entry it came from.
struct DetailCase {
    const char* name;
    std::function<void(TranscriptRecord&)> change;
    std::function<void(const MemoryDetailResponse&)> check;
};

TEST(MemoryDetailFromRowTest, BuildsEachFieldFromTheRowsColumns)
{
    // The first four entries walk the order of transcript sources: output, then edited lines, then
    // raw lines.
    const DetailCase cases[] = {
        {"segments come from output's objects",
         [](TranscriptRecord& row) {
             // The speaker "mic" is turned into "you". The edited line below runs from second 5 to
             // 6, so it would show in the result if it were used.
             row.output = QStringLiteral(R"([{"speaker":"mic","startSeconds":1,"endSeconds":2,"text":"Hi"}])");
             row.editedOutput = lines({"[00:00:05.000 --> 00:00:06.000] ignored"});
         },
         [](const MemoryDetailResponse& detail) {
             EXPECT_EQ(*detail.transcript->segments, Segments{segment("you", 1.0, 2.0, "Hi")});
         }},
        {"an empty output array falls to the edited lines",
         [](TranscriptRecord& row) {
             // The array is readable but holds no objects, so the next source is tried. The
             // caption gives start 1 and end 2 and no speaker.
             row.output = QStringLiteral("[]");
             row.editedOutput = lines({"[00:00:01.000 --> 00:00:02.000] Edited"});
         },
         [](const MemoryDetailResponse& detail) {
             EXPECT_EQ(*detail.transcript->segments, Segments{segment(std::nullopt, 1.0, 2.0, "Edited")});
         }},
        {"unreadable edited lines never fall to the raw ones",
         [](TranscriptRecord& row) {
             // A present edited column settles the choice even when it cannot be parsed. The
             // result is then an empty list of segments, not an absent one, and the raw line stays
             // unused.
             row.editedOutput = QStringLiteral("{not json");
             row.rawOutput = lines({"[00:00:01.000 --> 00:00:02.000] Raw"});
         },
         [](const MemoryDetailResponse& detail) { EXPECT_TRUE(detail.transcript->segments->empty()); }},
        {"raw lines when nothing else",
         [](TranscriptRecord& row) { row.rawOutput = lines({"[00:00:01.000 --> 00:00:02.000] Raw"}); },
         [](const MemoryDetailResponse& detail) {
             EXPECT_EQ(*detail.transcript->segments, Segments{segment(std::nullopt, 1.0, 2.0, "Raw")});
         }},
        {"words are runs of non-space across segments",
         [](TranscriptRecord& row) {
             // Two words and one word make 3. The run of four spaces separates only once, so
             // splitting at every single space and counting the empty pieces would give too many.
             row.output = QStringLiteral(R"([{"text":"two    words"},{"text":" one"}])");
         },
         [](const MemoryDetailResponse& detail) { EXPECT_EQ(detail.transcript->wordCount, 3); }},
        {"no meeting: the row's summary and empty lists",
         [](TranscriptRecord& row) { row.summary = QStringLiteral("Plain summary"); },
         [](const MemoryDetailResponse& detail) {
             // Without minutes the lists come out empty, whereas sentiment and template fields
             // come out absent.
             EXPECT_EQ(detail.summary.text, QStringLiteral("Plain summary"));
             EXPECT_EQ(detail.summary.mainPoints, std::vector<QString>{});
             EXPECT_EQ(detail.summary.actionItems, std::vector<QString>{});
             EXPECT_EQ(detail.summary.sentiment, std::nullopt);
             EXPECT_EQ(detail.summary.templateFields, std::nullopt);
             EXPECT_EQ(detail.relatedTopics, std::vector<QString>{});
         }},
        {"minutes give summary, lists, topics, sentiment, template fields and title",
         [](TranscriptRecord& row) {
             // Both this column and the minutes carry a summary, which shows that the minutes win.
             row.summary = QStringLiteral("Column summary");
             // "risks" has no field of its own in the detail, so it lands among the template
             // fields. The number in "followUp" is not a string and is dropped.
             row.meeting = QStringLiteral(
                 R"({"minutes":{"title":"Minutes title","summary":"From minutes","mainPoints":["A","B"],)"
                 R"("actionItems":["Do it"],"followUp":[1],"relatedTopics":["Pricing"],"sentiment":"positive",)"
                 R"("risks":["Late"]}})");
         },
         [](const MemoryDetailResponse& detail) {
             EXPECT_EQ(detail.title, QStringLiteral("Minutes title"));
             EXPECT_EQ(detail.summary.text, QStringLiteral("From minutes"));
             EXPECT_EQ(detail.summary.mainPoints, (std::vector<QString>{"A", "B"}));
             EXPECT_EQ(detail.summary.actionItems, std::vector<QString>{"Do it"});
             // Dropping the one entry that is not a string leaves an empty list and does not fail
             // the rest of the minutes.
             EXPECT_EQ(detail.summary.followUp, std::vector<QString>{});
             EXPECT_EQ(detail.summary.sentiment, QStringLiteral("positive"));
             EXPECT_EQ(detail.relatedTopics, std::vector<QString>{"Pricing"});
             // The check returns from the lambda when the fields are absent, so the next line
             // never dereferences an empty optional.
             ASSERT_TRUE(detail.summary.templateFields);
             EXPECT_TRUE(detail.summary.templateFields->contains(QStringLiteral("risks")));
         }},
        {"the user's rename wins over the minutes and the name",
         [](TranscriptRecord& row) {
             // Title order is edited name, then minutes title, then name. All three are present
             // here, as the base row brings the last.
             row.editedName = QStringLiteral("Renamed");
             row.meeting = QStringLiteral(R"({"minutes":{"title":"Minutes title"}})");
         },
         [](const MemoryDetailResponse& detail) { EXPECT_EQ(detail.title, QStringLiteral("Renamed")); }},
        {"no status reads unknown; no capture type stays none",
         [](TranscriptRecord&) {},
         [](const MemoryDetailResponse& detail) {
             // A missing status is replaced by a word, but a missing capture type stays absent and
             // just makes the type fall to "meeting".
             EXPECT_EQ(detail.status, QStringLiteral("unknown"));
             EXPECT_EQ(detail.captureType, std::nullopt);
             EXPECT_EQ(detail.type, QStringLiteral("meeting"));
         }},
        {"capture type from data when the column has none",
         [](TranscriptRecord& row) { row.data = QStringLiteral(R"({"captureType":"text-note"})"); },
         [](const MemoryDetailResponse& detail) {
             // The data column is JSON and is read when the row's own column is empty. The capture
             // type keeps its spelling "text-note", while the type derived from it is "textNote".
             EXPECT_EQ(detail.captureType, QStringLiteral("text-note"));
             EXPECT_EQ(detail.type, QStringLiteral("textNote"));
         }},
        {"a NaN duration has no whole seconds",
         [](TranscriptRecord& row) { row.duration = std::numeric_limits<double>::quiet_NaN(); },
         [](const MemoryDetailResponse& detail) { EXPECT_EQ(detail.durationSeconds, std::nullopt); }},
        {"an out-of-range duration has no whole seconds",
         [](TranscriptRecord& row) { row.duration = 1e300; },
         [](const MemoryDetailResponse& detail) { EXPECT_EQ(detail.durationSeconds, std::nullopt); }},
        {"a duration is cut toward zero; dates are read",
         [](TranscriptRecord& row) {
             // 125.9 becomes 125, where rounding would give 126.
             row.duration = 125.9;
             row.date = QStringLiteral("2026-03-03T16:30:00Z");
         },
         [](const MemoryDetailResponse& detail) {
             EXPECT_EQ(detail.durationSeconds, 125);
             EXPECT_TRUE(detail.recordedAt);
         }},
    };
    // A fixed time, so that no result depends on when the tests run.
    const Timestamp now{std::chrono::seconds(1'000)};
    for (const DetailCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every entry starts from a fresh row; columns set by one would otherwise leak into the
        // next.
        TranscriptRecord row = baseRow();
        c.change(row);
        c.check(MemoryDetailViewModel::makeDetail(row, now));
    }
}

TEST(MemoryDetailFromRowTest, ReadsParticipantsAndCaptureSelectionLeniently)
{
    // Of five entries two remain: the empty string, the tab and the number 3 are dropped.
    // Blankness is only tested for, not trimmed away, so the first name keeps its outer spaces.
    EXPECT_EQ(MemoryDetailViewModel::attendeeNames(QStringLiteral(R"({"attendees":[" Ann ","", "\t",3,"Bo"]})")),
              (QStringList{" Ann ", "Bo"}));
    // A string in place of the array, or text that is not JSON, gives no names and no error.
    EXPECT_TRUE(MemoryDetailViewModel::attendeeNames(QStringLiteral(R"({"attendees":"Ann"})")).isEmpty());
    EXPECT_TRUE(MemoryDetailViewModel::attendeeNames(QStringLiteral("not json")).isEmpty());

    TranscriptRecord row = baseRow();
    // With neither the column nor the data set, the selection equals a default one.
    EXPECT_EQ(MemoryDetailViewModel::captureSelection(row), CaptureSelection());
    row.data = QStringLiteral(R"({"captureType":"standup"})");
    EXPECT_EQ(MemoryDetailViewModel::captureSelection(row).captureType, QStringLiteral("standup"));
    // The data still says "standup" here, so the column is seen to win over it.
    row.captureType = QStringLiteral("one-on-one");
    EXPECT_EQ(MemoryDetailViewModel::captureSelection(row).captureType, QStringLiteral("one-on-one"));
}

TEST(MemoryDetailFromRowTest, PresentableRowsCarryTranscriptOrMinutesOrTheCurrentDetailVersion)
{
    TranscriptRecord row = baseRow();
    // A row with just names and dates has nothing to show yet.
    EXPECT_FALSE(MemoryDetailViewModel::isPresentable(row));
    row.detailVersion = QStringLiteral("v-from-server");
    EXPECT_FALSE(MemoryDetailViewModel::isPresentable(row)) << "heavy columns missing for that version";
    row.userNotes = QStringLiteral("notes");
    EXPECT_FALSE(MemoryDetailViewModel::isPresentable(row)) << "another version of the heavy columns";
    // An empty object is enough: the column has to be present, not filled. The user's notes count
    // as a heavy key below, yet did not make the row presentable by themselves.
    row.meeting = QStringLiteral("{}");
    EXPECT_TRUE(MemoryDetailViewModel::isPresentable(row));
    EXPECT_EQ(MemoryDetailViewModel::heavyKeys(row), (std::set<QString>{"meeting", "userNotes"}));
}

// ---- Transcript lines -----------------------------------------------------------------------------

TEST(MemoryTranscriptLinesTest, ReadsStructuredSegments)
{
    // "mic" and "sys" are the stored speaker names and become "you" and "other". "you" is not a
    // stored name, so it reads as "unknown", as a missing speaker does. The end "2" is a string,
    // not a number, and is left absent; a missing or numeric text becomes empty.
    struct Case {
        const char* object;
        TranscriptSegmentDTO expected;
    } const cases[] = {
        {R"({"speaker":"sys","startSeconds":3,"text":"Yes"})", segment("other", 3.0, std::nullopt, "Yes")},
        {R"({"speaker":"mic","startSeconds":1.5,"endSeconds":"2"})", segment("you", 1.5, std::nullopt, "")},
        {R"({"speaker":"you","text":7})", segment("unknown", std::nullopt, std::nullopt, "")},
        {R"({})", segment("unknown", std::nullopt, std::nullopt, "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        EXPECT_EQ(MemoryDetailViewModel::transcriptSegment(json::Json::parse(c.object)), c.expected);
    }
}

TEST(MemoryTranscriptLinesTest, MatchesCaptionLinesAndMergesShortGaps)
{
    // The gap between the first two lines is 4.0 - 2.5 = 1.5 seconds, so they merge into 1.0 to
    // 5.0 with one space between the texts. The next gap is 7.0 - 5.0 = 2 seconds and begins a new
    // segment. Spaces around the arrow and after the bracket are optional, and outer whitespace is
    // trimmed from the text.
    EXPECT_EQ(MemoryDetailViewModel::parseRawLines({
                  "[00:00:01.000 --> 00:00:02.500] Hello",
                  "[00:00:04.000 --> 00:00:05.000]there",
                  "[00:00:07.000-->00:00:08.000]  Next\t",
              }),
              (Segments{segment(std::nullopt, 1.0, 5.0, "Hello there"), segment(std::nullopt, 7.0, 8.0, "Next")}));
    // Each line breaks one rule: two hour digits, some text after the bracket, nothing before the
    // bracket, and a caption at all. Such lines are dropped instead of being kept without times.
    EXPECT_TRUE(MemoryDetailViewModel::parseRawLines({
                    "[0:00:01.000 --> 00:00:02.000] one hour digit",
                    "[00:00:01.000 --> 00:00:02.000]    ",
                    "x [00:00:01.000 --> 00:00:02.000] text before the bracket",
                    "no caption at all",
                })
                    .empty());
}

TEST(MemoryTranscriptLinesTest, ReadsTimestampsOfThreePieces)
{
    // 1 * 3600 + 2 * 60 + 3.5 = 3723.5.
    EXPECT_DOUBLE_EQ(MemoryDetailViewModel::parseTimestamp(QStringLiteral("01:02:03.500")), 3723.5);
    // A piece that is not a number counts as 0, which leaves 1 * 60 + 2 = 62.
    EXPECT_DOUBLE_EQ(MemoryDetailViewModel::parseTimestamp(QStringLiteral("xx:01:02")), 62);
    // Two pieces are not read as minutes and seconds; the result is 0.
    EXPECT_DOUBLE_EQ(MemoryDetailViewModel::parseTimestamp(QStringLiteral("01:02")), 0);
    // Empty pieces between colons are skipped, so three remain: 3600 + 120 + 3 = 3723.
    EXPECT_DOUBLE_EQ(MemoryDetailViewModel::parseTimestamp(QStringLiteral("::01::02::03")), 3723);
}

// A model showing a detail with the given segments and summary sentiment.
class MemoryDetailShownTest : public ::testing::Test {
protected:
    // Starts from a detail built out of the base row, which brings the transcript object that the
    // segments are then put into. A second call replaces the whole detail, so a sentiment from an
    // earlier call does not stay.
    void show(Segments segments, std::optional<QString> sentiment = std::nullopt)
    {
        MemoryDetailResponse detail = MemoryDetailViewModel::makeDetail(baseRow(), clock.now());
        detail.transcript->segments = std::move(segments);
        detail.summary.sentiment = std::move(sentiment);
        model.setDetail(std::move(detail));
    }

    // Declared before the model, which is constructed with it, and therefore destroyed after it.
    test::TestClock clock;
    MemoryDetailViewModel model{QStringLiteral("mem-1"), nullptr, false, clock};
};

TEST_F(MemoryDetailShownTest, BreaksTheTranscriptDownBySpeaker)
{
    using Shares = std::vector<MemoryDetailViewModel::SpeakerShare>;
    EXPECT_TRUE(model.speakerBreakdown().empty());

    // Three of the four segments are "you", which makes 75 percent, and the stored speakers appear
    // under their display labels.
    show({segment("you", 0, 1, "a"), segment("other", 1, 2, "b"), segment("you", 2, 3, "c"), segment("you", 3, 4, "d")});
    EXPECT_EQ(model.speakerBreakdown(), (Shares{{"You", 75}, {"Speaker", 25}}));

    // 299 of 300 is 99.67 percent and shows as 99, not 100. The single segment is 0.33 percent and
    // shows as 1, not 0, so a speaker who said little is still listed.
    Segments many(299, segment("other", 0, 1, "x"));
    many.push_back(segment("you", 0, 1, "y"));
    show(many);
    EXPECT_EQ(model.speakerBreakdown(), (Shares{{"Speaker", 99}, {"You", 1}}));

    // Caption lines carry no speaker, and such segments are counted together under "Unknown".
    show(MemoryDetailViewModel::parseRawLines({"[00:00:01.000 --> 00:00:02.000] Line"}));
    EXPECT_EQ(model.speakerBreakdown(), (Shares{{"Unknown", 100}}));
}

TEST_F(MemoryDetailShownTest, JoinsTheTranscriptKeepingInnerSpaces)
{
    // Outer spaces go and one space joins the segments, but the double space inside the first text
    // stays. Collapsing all whitespace would change what was transcribed.
    show({segment("you", 0, 1, "  one  two"), segment("other", 1, 2, "three  ")});
    EXPECT_EQ(model.transcriptText(), QStringLiteral("one  two three"));
}

TEST_F(MemoryDetailShownTest, DerivesTheToneFromTheSentiment)
{
    // The sentiment is matched without regard to case, so "Positive" and "negative" are both
    // recognised. An unrecognised one such as "MIXED" keeps its own spelling as the label but
    // takes the neutral tone and score. An empty text is treated like an absent one.
    struct Case {
        std::optional<QString> sentiment;
        char32_t tone;
        const char* label;
        const char* toneLabel;
        double score;
    } const cases[] = {
        {"Positive", U'\U0001F60A', "Positive", "Upbeat & engaged", 0.8},
        {"negative", U'\U0001F61E', "Negative", "Concerned & critical", 0.3},
        {"MIXED", U'\U0001F610', "MIXED", "Calm & focused", 0.5},
        {"", U'\U0001F610', "Neutral", "Calm & focused", 0.5},
        {std::nullopt, U'\U0001F610', "Neutral", "Calm & focused", 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentiment.value_or("<none>").toStdString());
        show({}, c.sentiment);
        // These emoji take two UTF-16 units each, so the expected value is kept as one char32_t
        // and converted as a single code point.
        EXPECT_EQ(model.tone(), QString::fromUcs4(&c.tone, 1));
        EXPECT_EQ(model.sentimentLabel(), QString::fromUtf8(c.label));
        EXPECT_EQ(model.toneLabel(), QString::fromUtf8(c.toneLabel));
        EXPECT_DOUBLE_EQ(model.toneScore(), c.score);
    }
}

TEST(MemoryDetailErrorTextTest, AFailedRequestReadsAsTheSentenceForItsKind)
{
    // A server error shows the server's message if there is one and the general sentence if not.
    // The status 500 is the same in both, so the message alone makes the difference. An exception
    // that is not an APIError shows its own text.
    struct Case {
        std::exception_ptr error;
        const char* sentence;
    } const cases[] = {
        {std::make_exception_ptr(APIError::serverError(500, QStringLiteral("Quota reached"), std::nullopt)),
         "Quota reached"},
        {std::make_exception_ptr(APIError::serverError(500, std::nullopt, std::nullopt)),
         "Something went wrong. Please try again."},
        {std::make_exception_ptr(APIError::networkError(nullptr)),
         "Unable to connect. Check your internet connection and try again."},
        {std::make_exception_ptr(APIError::decodingError(nullptr)), "Received an unexpected response. Please try again."},
        {std::make_exception_ptr(APIError::unauthorized()), "Session expired. Please sign in again."},
        {std::make_exception_ptr(APIError::timeout()), "The request timed out. Please try again."},
        {std::make_exception_ptr(std::runtime_error("disk full")), "disk full"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemoryDetailViewModel::userMessage(c.error), QString::fromUtf8(c.sentence));
}

// ---- Display values --------------------------------------------------------------------------------

// In New York, in English, with the clock on 2026-03-10 at noon there.
class MemoryDetailDisplayTest : public MemoryDetailShownTest {
protected:
    // Sets the time zone and the locale for the whole process, since the displayed day, month name
    // and clock style depend on them. The clock is set last and fixes which day counts as today.
    void SetUp() override
    {
        qputenv("TZ", "America/New_York");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        clock.set(newYork(QDate(2026, 3, 10), QTime(12, 0)));
    }

    // Both settings are process-wide and would otherwise carry over into tests that run later.
    void TearDown() override
    {
        qunsetenv("TZ");
        QLocale::setDefault(QLocale::system());
    }

    // The zone is named here, so the instant does not depend on the process's local zone.
    static Timestamp newYork(QDate day, QTime time)
    {
        return timestamp::fromQDateTime(QDateTime(day, time, QTimeZone("America/New_York")));
    }

    // Takes the whole path from row to detail, unlike show(), which puts segments and sentiment
    // into a finished detail.
    void showRow(const std::function<void(TranscriptRecord&)>& change)
    {
        TranscriptRecord row = baseRow();
        change(row);
        model.setDetail(MemoryDetailViewModel::makeDetail(row, clock.now()));
    }
};

TEST_F(MemoryDetailDisplayTest, DateLineSaysTodayOrTheDayWithTheTime)
{
    // Neither a shell nor a detail has given a date yet, and the line is then empty.
    EXPECT_EQ(model.dateLine(), QString());
    model.primeShell(std::nullopt, newYork(QDate(2026, 3, 10), QTime(9, 5)), std::nullopt);
    EXPECT_EQ(model.dateLine().toStdU16String(), u"Today, 9:05 AM");
    // A date in another year is written without the year, so the text for 2025 reads like one for
    // 2026.
    model.primeShell(std::nullopt, newYork(QDate(2025, 3, 3), QTime(16, 30)), std::nullopt);
    EXPECT_EQ(model.dateLine().toStdU16String(), u"Mar 3, 4:30 PM");

    // The recording's own date comes before the list's.
    showRow([](TranscriptRecord& row) { row.date = QStringLiteral("2026-03-03T21:30:00Z"); });
    // 21:30 UTC is 16:30 in New York: the offset is still five hours on 3 March, as daylight time
    // begins on 8 March in 2026.
    EXPECT_EQ(model.dateLine().toStdU16String(), u"Mar 3, 4:30 PM");
}

TEST_F(MemoryDetailDisplayTest, DurationInMinutesAndSeconds)
{
    EXPECT_EQ(model.durationText(), QStringLiteral("--:--"));
    // Minutes are written even when there are none.
    model.primeShell(std::nullopt, std::nullopt, 59);
    EXPECT_EQ(model.durationText(), QStringLiteral("0 min 59 sec"));
    // 125 seconds are 2 * 60 + 5. The detail's duration takes precedence over the shell's 59.
    showRow([](TranscriptRecord& row) { row.duration = 125; });
    EXPECT_EQ(model.durationText(), QStringLiteral("2 min 5 sec"));
    // Infinity gives no whole seconds, so the detail has no duration. The 59 is still in the shell
    // because setting a detail directly did not overwrite it.
    showRow([](TranscriptRecord& row) { row.duration = std::numeric_limits<double>::infinity(); });
    EXPECT_EQ(model.durationText(), QStringLiteral("0 min 59 sec")) << "the shell's duration stands in";
}

TEST_F(MemoryDetailDisplayTest, GivenTitleHoldsUntilTheDetailsTitleChanges)
{
    showRow([](TranscriptRecord&) {});
    model.setGivenTitle(QStringLiteral("Named by the backend"));
    // The detail is replaced, but its title is still the one that was there when the title was
    // given. Comparing titles, not details, is what keeps the given one.
    showRow([](TranscriptRecord& row) { row.duration = 3; });
    EXPECT_EQ(model.displayTitle(), QStringLiteral("Named by the backend"));
    // A different title from the row drops the given one altogether, rather than just hiding it.
    showRow([](TranscriptRecord& row) { row.name = QStringLiteral("Another"); });
    EXPECT_EQ(model.givenTitle(), std::nullopt);
    EXPECT_EQ(model.displayTitle(), QStringLiteral("Another"));
}

TEST_F(MemoryDetailDisplayTest, CopyTextLeavesOutWhatIsEmptyOrUntitled)
{
    // Parts are trimmed and joined by a blank line, main points become dashed lines, and an empty
    // part leaves no gap. A text note copies title and notes without its summary, and its
    // placeholder title is recognised in capitals too and left out.
    struct Case {
        const char* name;
        std::function<void(TranscriptRecord&)> change;
        const char* notes;
        const char* expected;
    } const cases[] = {
        {"recording with everything",
         [](TranscriptRecord& row) {
             row.meeting = QStringLiteral(R"({"minutes":{"summary":" The gist ","mainPoints":["One","Two"]}})");
         },
         " my notes ", "Weekly sync\n\nThe gist\n\n- One\n- Two\n\nmy notes"},
        {"recording with title only", [](TranscriptRecord&) {}, "", "Weekly sync"},
        {"untitled text note copies its notes",
         [](TranscriptRecord& row) {
             row.name = QStringLiteral("UNTITLED NOTE");
             row.captureType = QStringLiteral("text-note");
             row.summary = QStringLiteral("not copied");
         },
         "Body", "Body"},
        {"titled text note",
         [](TranscriptRecord& row) {
             row.name = QStringLiteral("Ideas");
             row.captureType = QStringLiteral("text-note");
         },
         "Body", "Ideas\n\nBody"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showRow(c.change);
        // Set for every entry, also when empty, since the model is shared and would keep the notes
        // of the entry before.
        model.setNotesText(QString::fromUtf8(c.notes));
        EXPECT_EQ(model.copyText(), QString::fromUtf8(c.expected));
    }
}

TEST_F(MemoryDetailDisplayTest, TemplateSectionsPutKnownKeysFirstAndDropEmptyOnes)
{
    using Sections = std::vector<MemoryDetailViewModel::TemplateSection>;
    // No detail yet, so there are no sections.
    EXPECT_TRUE(model.templateSections().empty());
    // Gives the model a detail, which the next line dereferences and copies.
    showRow([](TranscriptRecord&) {});
    MemoryDetailResponse detail = *model.detail();
    // The map sorts its keys, so "alpha" comes before "risks" here. The sections turn that round
    // because "risks" is a known key; the others follow in key order. "zebraCrossing" is split at
    // its capital for the heading, and the empty text and the empty list give no section.
    detail.summary.templateFields = std::map<QString, TemplateFieldValue>{
        {"alpha", TemplateFieldValue::string("First")},
        {"risks", TemplateFieldValue::array({"Late", "Costly"})},
        {"zebraCrossing", TemplateFieldValue::array({"Z"})},
        {"blank", TemplateFieldValue::string("")},
        {"decisions", TemplateFieldValue::array({})},
    };
    model.setDetail(detail);
    EXPECT_EQ(model.templateSections(), (Sections{{"Risks", {"Late", "Costly"}},
                                                  {"Alpha", {"First"}},
                                                  {"Zebra Crossing", {"Z"}}}));
}

TEST_F(MemoryDetailDisplayTest, CountsAndTopicsWithoutADetailAreEmpty)
{
    // The model is as constructed: every getter has to cope with an absent detail.
    EXPECT_EQ(model.wordCount(), 0);
    EXPECT_TRUE(model.relatedTopics().empty());
    EXPECT_TRUE(model.transcriptSegments().empty());
    EXPECT_EQ(model.transcriptText(), QString());
}

} // namespace
} // namespace keldra
