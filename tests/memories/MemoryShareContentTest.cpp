/*
 * Checks what is built from a stored transcript record for sharing: a Markdown summary, the
 * transcript as plain text and as WebVTT subtitles, and a link. A table row fills in just the
 * columns it is about; shareRecord turns it into a record, content builds the share texts, and the
 * results are compared as whole strings, blank lines included. The heading, speaker and timestamp
 * helpers are also called directly, so their edge cases need no record.
 */
#include "memories/MemoryShareContent.h"

#include "core/ServerEnvironment.h"
#include "storage/TranscriptRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace keldra {
namespace {

// An unset column and one holding an empty string are different inputs, which is why the fields
// are optional. The name starts as T, so a case that sets nothing still yields the title line # T.
struct ShareRow {
    std::optional<QString> name = QStringLiteral("T");
    std::optional<QString> editedName;
    std::optional<QString> summary;
    std::optional<QString> meeting;
    std::optional<QString> data;
    std::optional<QString> output;
    std::optional<QString> editedOutput;
    std::optional<QString> rawOutput;
};

TranscriptRecord shareRecord(const ShareRow& row, const char* id = "m-1")
{
    TranscriptRecord record;
    record.id = QString::fromUtf8(id);
    record.name = row.name;
    record.editedName = row.editedName;
    record.summary = row.summary;
    record.meeting = row.meeting;
    record.data = row.data;
    record.output = row.output;
    record.editedOutput = row.editedOutput;
    record.rawOutput = row.rawOutput;
    return record;
}

// No newline follows the last part; a caller that expects one ends its list with an empty string,
// as the subtitle cases do.
QString shareLines(std::initializer_list<const char*> parts)
{
    QStringList joined;
    for (const char* part : parts)
        joined << QString::fromUtf8(part);
    return joined.join(u'\n');
}

// Mixes the shapes a section can have. The blank entry between a and b is dropped before
// numbering, so b becomes 2 and not 3; the string under actionItems stays a plain paragraph; the
// number under alpha and the string under sentiment leave no section.
const QString shareQuickMinutes = QStringLiteral(
    R"({"minutes": {"summary": "S", "mainPoints": ["a", " ", "b"], "actionItems": "Call Bo", "zeta": ["z"],)"
    R"( "alpha": 5, "sentiment": "up"}})");
const QString shareQuickDocument = shareLines({"# T", "", "## Summary", "S", "", "## Key Points", "1. a", "2. b", "",
                                     "## Action Items", "Call Bo", "", "## Zeta", "1. z"});

struct ShareSummaryCase {
    const char* name;
    ShareRow row;
    QString expected;
};

TEST(MemoryShareContentTest, SummaryDocumentFollowsTheMinutesAndTheirTemplate)
{
    const QString oneOnOne = QStringLiteral(R"({"minutes": {"blockers": ["x"], "updates": ["y"]}})");
    // A present edited name wins even when empty, and the title line is then a bare #. Summary,
    // key points and action items lead even without a known template, which is why mainPoints
    // precedes Zeta below. Other sections follow the template, so 1-1-notes puts updates before
    // blockers, or else are sorted by key. A string under mainPoints becomes a list of one. The
    // _captureTemplate key steers the order and gets no heading of its own.
    const ShareSummaryCase cases[] = {
        {"title only", {}, QStringLiteral("# T")},
        {"an empty rename wins over the name", {.editedName = QString()}, QStringLiteral("#")},
        {"no name at all", {.name = std::nullopt}, QStringLiteral("# Memory")},
        {"summary column trimmed", {.summary = QStringLiteral("  Recap  ")}, shareLines({"# T", "", "## Summary", "Recap"})},
        {"quick capture order", {.meeting = shareQuickMinutes, .data = QStringLiteral(R"({"captureType": "quick-capture"})")},
         shareQuickDocument},
        {"unknown template sorts everything", {.meeting = shareQuickMinutes, .data = QStringLiteral(R"({"captureType": "standup"})")},
         shareQuickDocument},
        {"template order", {.meeting = oneOnOne, .data = QStringLiteral(R"({"captureType": "1-1-notes"})")},
         shareLines({"# T", "", "## Updates", "1. y", "", "## Blockers", "1. x"})},
        {"no template: sorted", {.meeting = oneOnOne}, shareLines({"# T", "", "## Blockers", "1. x", "", "## Updates", "1. y"})},
        {"data's type wins over the minutes' template",
         {.meeting = QStringLiteral(R"({"minutes": {"_captureTemplate": "1-1-notes", "blockers": ["x"], "updates": ["y"]}})"),
          .data = QStringLiteral(R"({"captureType": "standup"})")},
         shareLines({"# T", "", "## Blockers", "1. x", "", "## Updates", "1. y"})},
        {"the minutes' template without data",
         {.meeting = QStringLiteral(R"({"minutes": {"_captureTemplate": "1-1-notes", "blockers": ["x"], "updates": ["y"]}})")},
         shareLines({"# T", "", "## Updates", "1. y", "", "## Blockers", "1. x"})},
        {"upper case sorts first, keys become headings",
         {.meeting = QStringLiteral(R"({"minutes": {"alpha": "A", "Zeta": ["z"], "next_steps": ["n"], "mainPoints": "One point"}})")},
         shareLines({"# T", "", "## Key Points", "1. One point", "", "## Zeta", "1. z", "", "## Alpha", "A", "", "## Next Steps",
                "1. n"})},
        {"minutes that are a list", {.summary = QStringLiteral("Fallback"), .meeting = QStringLiteral(R"({"minutes": ["x"]})")},
         shareLines({"# T", "", "## Summary", "Fallback"})},
        {"meeting that is not JSON", {.summary = QStringLiteral("Fallback"), .meeting = QStringLiteral("{oops")},
         shareLines({"# T", "", "## Summary", "Fallback"})},
    };
    for (const ShareSummaryCase& each : cases)
        EXPECT_EQ(MacMemoryShareHelper::content(shareRecord(each.row)).summaryMarkdown, each.expected) << each.name;
}

TEST(MemoryShareContentTest, HeadingsAndSpeakerNames)
{
    // A run of separators counts as one gap, so a__b--c gives three words. A capital after another
    // capital starts no word, which keeps ABTest whole, while nextSteps splits between t and S.
    const std::pair<const char*, const char*> headings[] = {
        {"nextSteps", "Next Steps"}, {"open_questions", "Open Questions"}, {"q3-goals", "Q3 Goals"},
        {"ABTest", "ABTest"},        {"a__b--c", "A B C"},                 {"élan", "Élan"},
        // Only an ASCII lower-case letter or digit before an ASCII capital starts a word.
        {"caféAu", "CaféAu"},        {"straßeÖl", "StraßeÖl"},             {"v2Émis", "V2Émis"},
    };
    for (const auto& [key, heading] : headings)
        EXPECT_EQ(MacMemoryShareHelper::headingText(QString::fromUtf8(key)), QString::fromUtf8(heading)) << key;

    // The stored marks are matched with their case: mic becomes You, but Mic is taken as a name.
    // Names get a capital first letter and the rest in lower case, so ANNA turns into Anna.
    const std::pair<std::optional<QString>, const char*> speakers[] = {
        {std::nullopt, ""},          {QStringLiteral("mic"), "You"},   {QStringLiteral("you"), "You"},
        {QStringLiteral("sys"), "Other"}, {QStringLiteral("other"), "Other"}, {QStringLiteral("Mic"), "Mic"},
        {QStringLiteral("speaker 2"), "Speaker 2"}, {QStringLiteral("ANNA"), "Anna"},
    };
    for (const auto& [stored, shown] : speakers)
        EXPECT_EQ(MacMemoryShareHelper::speakerName(stored), QString::fromUtf8(shown)) << stored.value_or(QStringLiteral("<none>")).toStdString();
}

struct ShareTranscriptCase {
    const char* name;
    ShareRow row;
    QString plain;
    QString vtt;
};

TEST(MemoryShareContentTest, TranscriptAsPlainTextAndSubtitles)
{
    // An empty or mixed output gives way to the edited or raw lines, whereas an unreadable edit
    // yields nothing even though raw lines exist. A cue's number is its segment's position, so
    // dropping an empty second text leaves cues 1 and 3. In plain text such a segment keeps its
    // line if it has a speaker and vanishes if it has none. 3725.5 seconds is 1 h 2 min 5.5 s,
    // hence 01:02:05.500.
    const ShareTranscriptCase cases[] = {
        {"edited lines when output is empty",
         {.output = QStringLiteral("[]"), .editedOutput = QStringLiteral(R"(["  hello ", ""])")}, QStringLiteral("hello"),
         shareLines({"WEBVTT", "", "1", "00:00:00.000 --> 00:00:00.000", "hello", ""})},
        {"segments with speakers; an empty text keeps its number",
         {.output = QStringLiteral(R"([{"speaker": "mic", "startSeconds": 0, "endSeconds": 2.5, "text": "Hi"},)"
                                   R"( {"speaker": "sys", "startSeconds": 2.5, "endSeconds": 4, "text": ""},)"
                                   R"( {"speaker": "speaker 2", "startSeconds": 4, "endSeconds": 3725.5, "text": "Yes"}])")},
         shareLines({"You: Hi", "", "Other: ", "", "Speaker 2: Yes"}),
         shareLines({"WEBVTT", "", "1", "00:00:00.000 --> 00:00:02.500", "[You] Hi", "", "3", "00:00:04.000 --> 01:02:05.500",
                "[Speaker 2] Yes", ""})},
        {"times that are not numbers count as 0",
         {.output = QStringLiteral(R"([{"startSeconds": "12", "endSeconds": null, "text": "x"}])")}, QStringLiteral("x"),
         shareLines({"WEBVTT", "", "1", "00:00:00.000 --> 00:00:00.000", "x", ""})},
        {"output mixing objects and strings falls back to the raw lines",
         {.output = QStringLiteral(R"([{"text": "a"}, "b"])"), .rawOutput = QStringLiteral(R"(["raw"])")},
         QStringLiteral("raw"), shareLines({"WEBVTT", "", "1", "00:00:00.000 --> 00:00:00.000", "raw", ""})},
        {"an unreadable edit hides the raw lines",
         {.editedOutput = QStringLiteral("{oops"), .rawOutput = QStringLiteral(R"(["raw"])")}, QString(), QString()},
        {"every text empty", {.output = QStringLiteral(R"([{"text": ""}])")}, QString(), QStringLiteral("WEBVTT\n")},
        // Markup, an arrow and blank lines in what was said cannot end a cue or forge a timing line.
        {"cue text is escaped and keeps no empty line",
         {.output = QStringLiteral(R"([{"speaker": "<v Bob>", "startSeconds": 1, "endSeconds": 2,)"
                                   R"( "text": "a < b & c\n\n00:00:05.000 --> 00:00:09.000\r\n\r\n<b>x</b>"},)"
                                   R"( {"startSeconds": 3, "endSeconds": 4, "text": "\n\n"},)"
                                   R"( {"startSeconds": 5, "endSeconds": 6, "text": "next"}])")},
         QStringLiteral("<v Bob>: a < b & c\n\n00:00:05.000 --> 00:00:09.000\r\n\r\n<b>x</b>\n\nnext"),
         shareLines({"WEBVTT", "", "1", "00:00:01.000 --> 00:00:02.000", "[&lt;v Bob&gt;] a &lt; b &amp; c",
                "00:00:05.000 --&gt; 00:00:09.000", "&lt;b&gt;x&lt;/b&gt;", "", "3", "00:00:05.000 --> 00:00:06.000", "next",
                ""})},
    };
    for (const ShareTranscriptCase& each : cases) {
        const MacMemoryShareHelper::Content built = MacMemoryShareHelper::content(shareRecord(each.row));
        EXPECT_EQ(built.transcriptPlain, each.plain) << each.name;
        // With segments but no text in them the subtitles are a bare WEBVTT header; with no
        // segments at all even the header is missing.
        EXPECT_EQ(built.transcriptVTT, each.vtt) << each.name;
    }
}

TEST(MemoryShareContentTest, SubtitleTimestamps)
{
    // Rounding to whole milliseconds has to come before the split into fields: 0.0625 s is 62.5 ms
    // and gives 063, and 59.9996 s becomes 60000 ms, which carries into the minute. Hours are
    // padded to two digits but may grow longer, so 360000 s prints 100. Negative and NaN input
    // count as zero.
    const std::pair<double, const char*> cases[] = {
        {3725.5, "01:02:05.500"},
        {360000, "100:00:00.000"},
        {-3, "00:00:00.000"},
        {0.0625, "00:00:00.063"},
        {59.9996, "00:01:00.000"},
        {std::nan(""), "00:00:00.000"},
        // Beyond 64-bit milliseconds: the largest time that fits.
        {std::numeric_limits<double>::infinity(), "2562047788015:12:55.807"},
        {1e300, "2562047788015:12:55.807"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(MacMemoryShareHelper::vttTimestamp(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(MemoryShareContentTest, LinkNamesTheMemoryAsOnePathSegment)
{
    const QString base = server_environment::currentBaseURL().toString();
    // The id is percent-encoded as one segment: its slashes become %2F and cannot climb out of
    // /app/docs/. Dots are not encoded, so an id of just .. would remain a parent step; it and an
    // empty id give the plain base address.
    const std::pair<const char*, QString> cases[] = {
        {"abc", base + QStringLiteral("/app/docs/abc")},
        {"a/b?c#d e", base + QStringLiteral("/app/docs/a%2Fb%3Fc%23d%20e")},
        {"../../admin", base + QStringLiteral("/app/docs/..%2F..%2Fadmin")},
        {"..", base},
        {"", base},
    };
    for (const auto& [id, link] : cases) {
        // FullyEncoded keeps escapes such as %20 as they are; the default form of toString would
        // print a space there.
        EXPECT_EQ(MacMemoryShareHelper::content(shareRecord({}, id)).linkURL.toString(QUrl::FullyEncoded), link) << id;
    }
}

} // namespace
} // namespace keldra
