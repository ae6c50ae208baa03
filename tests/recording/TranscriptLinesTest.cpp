/*
 * Checks how transcript segments become what the reader sees. Speaker labels are turned into
 * groups, groups into a shape for each line, and a shape into a row's colours and heading;
 * copying, timestamps, search and highlighting are tested beside that path. Most tests are tables
 * over plain functions. The last two build real widgets and, like the clipboard check, need a
 * running Qt application; they also override shared display settings, which have to be reset at
 * the end.
 */
#include "core/TextSearch.h"
#include "recording/TranscriptLineStyle.h"
#include "recording/TranscriptLines.h"
#include "recording/views/TranscriptLineRow.h"
#include "support/EqualDigitsChecks.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <limits>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

// Without a speaker the label stays unset, which is not the same as an unknown label. The text is
// read as UTF-8 because some lines carry accents.
TranscriptSegmentDTO segment(std::optional<const char*> speaker, const char* text)
{
    TranscriptSegmentDTO made;
    if (speaker)
        made.speaker = QString::fromLatin1(*speaker);
    made.text = QString::fromUtf8(text);
    return made;
}

// The text is the same in each segment, since grouping depends on the labels alone.
std::vector<TranscriptSegmentDTO> segments(std::initializer_list<std::optional<const char*>> speakers)
{
    std::vector<TranscriptSegmentDTO> made;
    for (const auto& speaker : speakers)
        made.push_back(segment(speaker, "words"));
    return made;
}

// Kinds as letters, "y" you, "o" others, "-" none; starts and ends as "S" and "E" per line.
std::string describe(const TranscriptGroups& groups)
{
    std::string kinds;
    std::string marks;
    for (int i = 0; i < int(groups.kinds.size()); ++i) {
        const auto& kind = groups.kinds[std::size_t(i)];
        kinds += !kind ? '-' : *kind == TranscriptSpeaker::you ? 'y' : 'o';
        // "B" is a line that both starts and ends its group, and "." one that does neither. So
        // you, mic, other, sys, system reads "yyooo SES.E": a group of two lines, then one of
        // three.
        marks += groups.groupStarts.contains(i) ? (groups.groupEnds.contains(i) ? 'B' : 'S')
                                                : (groups.groupEnds.contains(i) ? 'E' : '.');
    }
    return kinds + " " + marks;
}

TEST(TranscriptLinesTest, LabelsMakeSpeakerGroups)
{
    const std::optional<const char*> none;
    struct Case {
        std::vector<TranscriptSegmentDTO> segments;
        std::string groups;
    };
    // A line without a known label continues the group before it, and belongs to none if no group
    // has begun. Labels are matched with their case: "You" and "MIC" are unknown, so in the fifth
    // case "You" stays with the others' group until "you" opens a new one. An empty transcript
    // leaves just the separating space.
    const Case cases[] = {
        {{}, " "},
        {segments({"you", "mic", "other", "sys", "system"}), "yyooo SES.E"},
        {segments({none, "speaker 2", "you", none, none}), "--yyy ..S.E"},
        {segments({"You", "MIC", "other"}), "--o ..B"},
        {segments({"other", "You", none, "you"}), "oooy S.EB"},
        {segments({"you"}), "y B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(transcriptGroups(c.segments)), c.groups) << c.groups;
}

// Outside a group every line shows its heading; inside, only the group's first does.
TEST(TranscriptLinesTest, LineShapesFollowTheGroups)
{
    const std::optional<const char*> none;
    // The kinds come out as none, you, you, others: the third line has no label and joins the
    // second line's group as its end, so it gets no heading.
    const TranscriptGroups groups = transcriptGroups(segments({none, "you", none, "other"}));
    using Shape = TranscriptLineShape;
    const auto you = TranscriptSpeaker::you;
    const auto others = TranscriptSpeaker::others;
    const Shape expected[] = {
        {true, std::nullopt, false, false, true},
        {false, you, true, false, true},
        {false, you, false, true, false},
        {false, others, true, true, true},
    };
    // The whole shape is compared at once, so a wrong flag on a line fails even when its heading
    // is right.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(transcriptLineShape(i, groups), expected[i]) << i;
}

TEST(TranscriptLinesTest, CopiedTextPrefixesEachGroup)
{
    const std::vector<TranscriptSegmentDTO> lines{segment("you", "Shall we start?"), segment(std::nullopt, "Yes."),
                                                  segment("other", "Go ahead."), segment("sys", "Really.")};
    // The name stands before the first line of a group and is not repeated: "Yes." has no label
    // and "Really." has another label for the same side, so both go without.
    const QString expected = QStringLiteral("You: Shall we start?\n\nYes.\n\nOthers: Go ahead.\n\nReally.");
    EXPECT_EQ(speakerLabels(lines), expected);
    EXPECT_EQ(speakerLabels({}), QString());
    // Copying must put the very same text on the clipboard, which it replaces.
    TranscriptLineRow::copyTranscript(lines);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
}

TEST(TranscriptLinesTest, TimestampsCountWholeSecondsAndNothingBelowZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        bool hours;
        double seconds;
        const char* text;
    };
    // Fractions are cut off, not rounded, so 59.9 gives 00:59. Without hours the minutes run past
    // 59, so 3600 is 60:00. With hours, 3725.5 is 1 × 3600 + 2 × 60 + 5. Values that are not
    // finite have no whole-second form, and converting them to an integer is undefined in C++, so
    // they must be caught and shown as zero.
    const Case cases[] = {
        {false, 59.9, "00:59"}, {false, 3600, "60:00"}, {true, 3600, "01:00:00"}, {false, -5, "00:00"},
        {true, 3725.5, "01:02:05"}, {false, nan, "00:00"}, {true, infinity, "00:00:00"}, {false, -infinity, "00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(transcriptTimestamp(c.hours, c.seconds).toStdString(), c.text) << c.seconds;
}

// Text first, ignoring case and accents, then the speaker word: "You" for "you", "Speaker" for
// "other", "Unknown" for anything else, even labels that name a speaker elsewhere ("mic").
TEST(TranscriptLinesTest, SearchMatchesTextThenSpeakerWord)
{
    const std::vector<TranscriptSegmentDTO> lines{segment("you", "Un café au lait"), segment("other", "The budget"),
                                                  segment("mic", "Coffee later"), segment(std::nullopt, "CAFÉ NOIR")};
    struct Case {
        const char* query;
        std::vector<int> matches;
    };
    // White space around the query is ignored, and a query of nothing else matches every line.
    // "lait the" would need the end of one line and the start of the next, so it finds nothing.
    const Case cases[] = {
        {"   ", {0, 1, 2, 3}}, {"cafe", {0, 3}},    {" Café\n", {0, 3}}, {"SPEAKER", {1}},
        {"unknown", {2, 3}},  {"you", {0}},        {"lait the", {}},    {"budget", {1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(transcriptSegmentMatches(lines, QString::fromUtf8(c.query)), c.matches) << c.query;
}

// Highlights mark every match in the line (accents and case ignored), never one that runs across
// the join between two lines, and nothing for a query that does not occur.
TEST(TranscriptLinesTest, HighlightsMarkEveryMatchWithinTheLine)
{
    struct Case {
        const char* text;
        const char* query;
        std::vector<std::pair<int, int>> marks;
    };
    // Marks are start and length in the original text: the second CAFE begins at 17. Matches do
    // not overlap, so "aa" in "aaaa" gives 0 and 2, not 1.
    const Case cases[] = {
        {"Café first, then CAFE again", "cafe", {{0, 4}, {17, 4}}},
        {"Café first", " cafe ", {{0, 4}}},
        {"plain words", "cafe", {}},
        {"plain words", "  ", {}},
        {"aaaa", "aa", {{0, 2}, {2, 2}}},
        {"end of one line", "line\n\nnext", {}},
    };
    for (const Case& c : cases) {
        const auto highlighted = transcriptHighlightedText(QString::fromUtf8(c.text), TextSearch(QString::fromUtf8(c.query)));
        // The text must come back with its accents and case intact, since the marks are positions
        // in it.
        EXPECT_EQ(highlighted.text, QString::fromUtf8(c.text));
        std::vector<std::pair<int, int>> marks;
        // Each mark must carry both colours, the accent for the letters and the fill behind them.
        for (const QTextLayout::FormatRange& mark : highlighted.formats) {
            marks.emplace_back(mark.start, mark.length);
            EXPECT_EQ(mark.format.foreground().color(), Palette::accent());
            EXPECT_EQ(mark.format.background().color(), Palette::highlightFill());
        }
        EXPECT_EQ(marks, c.marks) << c.text << " / " << c.query;
    }
}

// The row's colours follow its group and activity; the heading shows the time and the chevron of
// the line's own speaker only where it is asked to.
TEST(TranscriptLinesTest, RowsShowTheirShape)
{
    using Shape = TranscriptLineShape;
    const Shape others{false, TranscriptSpeaker::others, true, false, true};
    const Shape you{false, TranscriptSpeaker::you, false, false, false};
    const Shape none{true, std::nullopt, false, false, true};
    EXPECT_EQ(transcriptRowBackground(others, false), Palette::paleFill());
    EXPECT_EQ(transcriptRowBackground(you, false), Palette::quietFill());
    // A line outside any group has no fill of its own, so whatever lies behind the row shows
    // through.
    EXPECT_EQ(transcriptRowBackground(none, false).alpha(), 0);
    // Being active wins over the group, for the background here and for the text colour below.
    EXPECT_EQ(transcriptRowBackground(none, true), Palette::selectedSurface());
    EXPECT_EQ(transcriptLineTextColor(others, false), Palette::strongText());
    EXPECT_EQ(transcriptLineTextColor(you, false), Palette::faintInk());
    EXPECT_EQ(transcriptLineTextColor(none, false), Palette::mutedInk());
    EXPECT_EQ(transcriptLineTextColor(you, true), Palette::accentText());

    TranscriptLineRow heading(others, TranscriptSpeaker::others, QStringLiteral("01:05"), false, 72, nullptr,
                              new QLabel(QStringLiteral("Hello")));
    EXPECT_EQ(heading.findChild<QLabel*>("transcript-line-time")->text(), QStringLiteral("01:05"));
    // The time label must also pass the shared check for digits of equal width.
    test::expectEqualDigitsLabel(*heading.findChild<QLabel*>("transcript-line-time"));
    EXPECT_EQ(heading.findChild<QLabel*>("transcript-line-speaker")->toolTip(), QStringLiteral("Others (system audio)"));
    TranscriptLineRow plain(you, TranscriptSpeaker::you, QStringLiteral("01:09"), false, 72, nullptr,
                            new QLabel(QStringLiteral("Hi")));
    EXPECT_EQ(plain.findChild<QLabel*>("transcript-line-time"), nullptr);
    // The heading column keeps its width of 72 even with nothing in it, so the text of lines with
    // and without a heading starts at the same place.
    EXPECT_EQ(plain.findChild<QWidget*>("transcript-line-heading")->width(), 72);

    // The colours are read straight after setIsActive, with no turn of the event loop in between,
    // so the override must be in place before the first switch. It is shared and is cleared again
    // below.
    MotionPreference::shared().setOverride(true);
    plain.setIsActive(true);
    EXPECT_EQ(plain.shownTextColor(), Palette::accentText());
    EXPECT_EQ(plain.shownBackground(), Palette::selectedSurface());
    // Turning the line inactive must bring back its group's colour, not a general default.
    plain.setIsActive(false);
    EXPECT_EQ(plain.shownTextColor(), Palette::faintInk());
    MotionPreference::shared().setOverride(std::nullopt);
}

// A short transcript of two groups and unlabelled lines, one line active, light and dark.
TEST(TranscriptLinesTest, LightAndDarkScreenshots)
{
    // The five lines read as none, you, you, others, others, so the picture holds a line outside
    // the groups, a group continued by an unlabelled line and one continued by a different label.
    const std::vector<TranscriptSegmentDTO> lines{
        segment(std::nullopt, "(recording starts)"), segment("you", "Thanks for joining, shall we go through the plan?"),
        segment(std::nullopt, "I have three points."), segment("other", "Sure. The launch moved to Tuesday."),
        segment("sys", "Marketing needs the notes by Friday.")};
    const TranscriptGroups groups = transcriptGroups(lines);
    QWidget list;
    auto* column = new QVBoxLayout(&list);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    // Times are 12 seconds apart, and the line with index 3, at 00:36, is the active one.
    for (int i = 0; i < int(lines.size()); ++i) {
        auto* text = new QLabel(lines[std::size_t(i)].text);
        // Otherwise QLabel would guess the format and could read a spoken text as markup.
        text->setTextFormat(Qt::PlainText);
        column->addWidget(new TranscriptLineRow(transcriptLineShape(i, groups), transcriptSpeaker(lines[std::size_t(i)].speaker),
                                                transcriptTimestamp(false, 12.0 * i), i == 3, 72, nullptr, text));
    }
    // Takes up the height left over, so the rows stay together at the top instead of being spread
    // over the 320 pixels.
    column->addStretch(1);
    list.resize(520, 320);
    list.show();
    // The same shown list is used in both passes, so the second picture also exercises a change of
    // appearance on existing rows. The test itself asks just that neither picture is blank.
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EXPECT_FALSE(isBlank(takeScreenshot(list, dark ? "transcript-lines-dark" : "transcript-lines-light")));
    }
    // The appearance is shared too, so without this later tests would run in the dark one.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra::test
