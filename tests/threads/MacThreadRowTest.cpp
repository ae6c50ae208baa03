/*
 * Checks the active and archived thread rows in two ways: by comparing the rectangles and texts a
 * row's layout returns, and by painting rows into images and looking for colours inside those
 * rectangles. The builders below give one fixed track, meeting and state, and a test changes just
 * the fields it is about. The moment, locale and zone travel in the state, so expected times do
 * not follow the machine's settings. Two things are shared between tests: the appearance override,
 * which the fixture sets and clears, and the meetings store, which the test that fills it empties
 * again.
 */
#include "threads/views/MacArchivedThreadRow.h"
#include "threads/views/MacThreadRow.h"
#include "threads/views/ThreadNextMeetingBadge.h"

#include "platform/DateFormatter.h"
#include "support/Screenshot.h"
#include "support/TestClock.h"
#include "threads/ThreadNextMeetingsStore.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

using namespace keldra;

namespace {

// 2026-12-15 14:00:00 UTC.
const Timestamp rowNow = Timestamp{std::chrono::seconds(1'797'343'200)};
// Fixed so that month names, weekday names and the clock style stay the same whatever the system
// locale is.
const QLocale english(QLocale::English, QLocale::UnitedStates);
// The fill of a fresh canvas and the colour inkOutside compares with; both have to use this one
// value, or every untouched pixel would count as ink.
const QColor backdrop(Qt::white);

// The track the tests start from. It leaves the counts, the favourite flag and the headline at
// their defaults, and the title carries Markdown marks so that stripping shows in the results.
ThreadTrack rowTrack()
{
    ThreadTrack track;
    track.id = "T1";
    track.title = "Quarterly **plan** review";
    track.summary = "The plan for the second quarter, with the budget and hiring.";
    track.timestamp = "Today · 3:05 PM";
    track.iconName = "text.bubble";
    track.iconColor = QColor(100, 116, 139);
    track.section = ThreadListSection::action;
    return track;
}

// Starts at 14:25 UTC, 25 minutes after rowNow, so in UTC it falls on the same day and reads as
// "Today".
ThreadNextMeeting standup()
{
    return {"S1", "E1", "google", "primary", "Standup", "2026-12-15T14:25:00Z", std::nullopt, std::nullopt};
}

// Hands the meeting straight to the state without going through the shared store; without one the
// row has no badge.
MacThreadRowState rowState(bool isSelected = false, std::optional<ThreadNextMeeting> meeting = std::nullopt)
{
    return {isSelected, std::move(meeting), rowNow, english, QTimeZone::utc()};
}

// A new QImage holds uninitialised pixels, so the fill has to come before any painting or
// comparison.
QImage canvas(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(backdrop);
    return image;
}

// How many pixels of the image outside the rect differ from the backdrop.
int inkOutside(const QImage& image, const QRect& rect)
{
    // The comparison is exact, so even a faint antialiased pixel beyond the rect adds one.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += !rect.contains(x, y) && image.pixelColor(x, y) != backdrop;
    return count;
}

// The area must lie within the image, since each of its pixels is read. QRect's right and bottom
// are its last column and row, hence the inclusive loops.
bool hasColourNear(const QImage& image, const QRect& area, const QColor& colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Antialiased glyphs may hold few pixels of the pure colour, so a small distance is
            // allowed: the three channel differences together must stay under 40. Being off by 10,
            // 10 and 10 matches, by 20, 20 and 0 does not.
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) < 40)
                return true;
        }
    return false;
}

class MacThreadRowTest : public ::testing::Test {
protected:
    // Pins the light appearance, so that palette colours read by a test and those used while
    // painting agree on any desktop setting.
    void SetUp() override { Appearance::shared().setOverride(false); }
    // Runs after a failed test too, so an override, including the dark one left by the screenshot
    // test, does not reach the next test.
    void TearDown() override { Appearance::shared().setOverride(std::nullopt); }
};

// A mark is present only when its count is above zero; zero and negative counts both leave the
// optional empty, and the badge depends on the meeting alone.
TEST_F(MacThreadRowTest, MarksShowOnlyForPositiveCountsAndAMeeting)
{
    // In the third case the row has no memory mark, a draft mark reading "1" and a badge, so the
    // order check has to step over the gap.
    const struct {
        qint64 memories;
        qint64 drafts;
        bool meeting;
    } cases[] = {{0, 0, false}, {1, 0, false}, {0, 1, true}, {3, 2, true}, {-1, -4, false}};
    for (const auto& c : cases) {
        ThreadTrack track = rowTrack();
        track.memoryCount = c.memories;
        track.draftCount = c.drafts;
        const auto meeting = c.meeting ? std::optional(standup()) : std::nullopt;
        // The rect has no height, yet the marks are placed, so a layout can be made before the
        // row's height is known.
        const auto layout = MacThreadRow::layout(QRectF(0, 0, 360, 0), track, rowState(false, meeting));
        SCOPED_TRACE(testing::Message() << c.memories << " memories, " << c.drafts << " drafts");
        EXPECT_EQ(layout.memory.has_value(), c.memories > 0);
        EXPECT_EQ(layout.drafts.has_value(), c.drafts > 0);
        EXPECT_EQ(layout.meeting.has_value(), c.meeting);
        EXPECT_EQ(layout.section.text, "Action owed");
        if (layout.drafts) {
            EXPECT_EQ(layout.drafts->text, QString::number(c.drafts));
        }
        // Marks run left to right and stop before the time.
        qreal right = layout.section.rect.right();
        // The right edge moves on only past marks that exist, which compares each mark with its
        // nearest present neighbour on the left.
        for (const auto& mark : {layout.memory, layout.drafts}) {
            if (mark) {
                EXPECT_GT(mark->rect.left(), right);
                right = mark->rect.right();
            }
        }
        if (layout.meeting) {
            EXPECT_GT(layout.meeting->left(), right);
        }
        EXPECT_LT(std::max(right, layout.meeting ? layout.meeting->right() : right), layout.time.left());
    }
}

// In a narrow list the time gives way to the marks: it keeps to the room they leave, elided when
// it does not fit, and is whole when it does. A meeting always shows, whole while the row has room.
TEST_F(MacThreadRowTest, TheTimeNeverRunsUnderTheMarks)
{
    // The last column tells whether the full timestamp is expected. At 240 "Dec 15" fits beside
    // the section mark alone, while "Today · 7:35 PM" after one memory and two drafts is cut; at
    // 420 the longer "Yesterday" text fits even beside a badge.
    const struct {
        qreal width;
        qint64 memories;
        qint64 drafts;
        bool meeting;
        QString timestamp;
        bool whole;
    } cases[] = {
        {240, 1, 2, false, "Today · 7:35 PM", false},
        {240, 4, 0, false, "Yesterday · 7:32 PM", false},
        {240, 1, 2, true, "Today · 7:35 PM", false},
        {200, 12, 30, true, "Yesterday · 7:32 PM", false},
        {120, 9, 9, false, "Dec 15", false},
        {420, 1, 2, true, "Yesterday · 7:32 PM", true},
        {240, 0, 0, false, "Dec 15", true},
    };
    // Has to be the font the row draws its time in, as the width check at the end of the loop
    // measures the text with it.
    const QFontMetricsF metrics(Fonts::system(11));
    // The badge's natural width, measured once because its meeting, moment and font are the same
    // in every case.
    const qreal badgeWidth =
        ThreadNextMeetingBadge(standup(), rowNow, QTimeZone::utc(), english).width(Fonts::system(10, QFont::Medium));
    for (const auto& c : cases) {
        ThreadTrack track = rowTrack();
        track.memoryCount = c.memories;
        track.draftCount = c.drafts;
        track.timestamp = c.timestamp;
        const QRectF rect(0, 0, c.width, 0);
        const auto layout = MacThreadRow::layout(rect, track, rowState(false, c.meeting ? std::optional(standup()) : std::nullopt));
        SCOPED_TRACE(testing::Message() << c.width << " wide, " << c.timestamp.toStdString() << ", meeting " << c.meeting);
        // Ends up as the right edge of the last mark present: the section, then memory, then
        // drafts, each replacing the one before.
        qreal marksRight = layout.section.rect.right();
        for (const auto& mark : {layout.memory, layout.drafts})
            if (mark)
                marksRight = mark->rect.right();
        ASSERT_EQ(layout.meeting.has_value(), c.meeting) << "the store's meeting always shows";
        if (layout.meeting) {
            // What is left for the badge up to the right edge of the time's rect, after a gap of
            // 6. With marks ending at 150 and that edge at 240 the room is 84, so a 100 wide badge
            // is cut to 84; the floor of 0 covers marks that already fill the line.
            const qreal room = std::max<qreal>(0, layout.time.right() - marksRight - 6);
            EXPECT_DOUBLE_EQ(layout.meeting->width(), std::min(badgeWidth, room)) << "whole while it has room";
            marksRight = layout.meeting->right();
        }
        // When the marks use up the line the time has no text, and the position of its rect then
        // no longer matters.
        if (!layout.timeText.isEmpty()) {
            EXPECT_GT(layout.time.left(), marksRight) << "the time starts after the last mark";
        }
        EXPECT_LE(layout.time.right(), rect.right());
        // The 0.01 absorbs floating point rounding in the measured widths.
        EXPECT_LE(metrics.horizontalAdvance(layout.timeText), layout.time.width() + 0.01) << "its text fits its rect";
        EXPECT_EQ(layout.timeText == c.timestamp, c.whole);
    }
}

// The headline is chosen over the summary by being present, not by having text, and Markdown is
// stripped from the shown text. The layout has a summary rectangle only if something remains, so
// code that reads it must test the optional first.
TEST_F(MacThreadRowTest, SummaryLineComesFromTheHeadlineOrSummaryAfterStripping)
{
    const struct {
        std::optional<QString> headline;
        QString summary;
        QString shown;
    } cases[] = {
        {std::nullopt, "Plan **the** budget", "Plan the budget"},
        {QString("Waiting on Ana"), "Plan the budget", "Waiting on Ana"},
        {QString(""), "Plan the budget", ""}, // a present but empty headline hides the summary
        {std::nullopt, "- ", ""},              // strips to nothing
    };
    for (const auto& c : cases) {
        ThreadTrack track = rowTrack();
        track.statusHeadline = c.headline;
        track.summary = c.summary;
        const auto layout = MacThreadRow::layout(QRectF(0, 0, 360, 0), track, rowState());
        EXPECT_EQ(MacThreadRow::summaryText(track), c.shown) << c.summary.toStdString();
        EXPECT_EQ(layout.summary.has_value(), !c.shown.isEmpty()) << c.summary.toStdString();
        if (!layout.summary) { // the mark line follows the title: the column's 6 plus its own 2
            EXPECT_GE(layout.section.rect.top() - layout.title.bottom(), 8);
        }
    }
}

TEST_F(MacThreadRowTest, LongTextStaysInsideTheRowAndClearOfTheStar)
{
    // Both texts are far too long for 300 pixels, and the star takes away part of the title's
    // width, so this covers eliding one line and capping several.
    ThreadTrack track = rowTrack();
    track.title = QString("An exceedingly long title about everything ").repeated(6);
    track.summary = QString("word ").repeated(200) + QString("x").repeated(400);
    track.isFavorite = true;
    // The height comes from sizeHint for the same width that is painted; a height for another
    // width could differ and make the ink check meaningless. The offset of 10 leaves a margin in
    // which overflow would show.
    const QRect row(10, 10, 300, MacThreadRow::sizeHint(track, rowState(), 300).height());
    const auto layout = MacThreadRow::layout(QRectF(row), track, rowState());

    // U+2026 is the single ellipsis character, not three full stops.
    EXPECT_TRUE(layout.titleText.endsWith(QChar(0x2026)));
    EXPECT_LE(QFontMetricsF(Fonts::system(13, QFont::Medium)).horizontalAdvance(layout.titleText), layout.title.width());
    EXPECT_LT(layout.title.right(), layout.star.left());
    // The summary stops at three lines, and the ellipsis at the end of the last one shows that
    // text was cut.
    EXPECT_EQ(layout.summaryLines.size(), 3);
    EXPECT_TRUE(layout.summaryLines.last().endsWith(QChar(0x2026)));

    // 20 larger than the row each way, which with the row at (10, 10) leaves 10 blank pixels on
    // all four sides.
    QImage image = canvas(row.size() + QSize(20, 20));
    QPainter painter(&image);
    MacThreadRow::paint(painter, row, track, rowState());
    painter.end();
    EXPECT_EQ(inkOutside(image, row), 0);
    // The favourite star is drawn where the click lands.
    const QRect star = MacThreadRow::starHitArea(row, track, rowState());
    EXPECT_TRUE(row.contains(star));
    EXPECT_EQ(star, layout.star.toAlignedRect());
    EXPECT_TRUE(hasColourNear(image, star, Palette::amber()));
    // The strip beside the star, at the same height and ending just before its first column, must
    // hold no amber, so the colour found above comes from the star and not from the title.
    EXPECT_FALSE(hasColourNear(image, QRect(row.left(), star.top(), star.left() - row.left(), star.height()),
                               Palette::amber()));
}

// Title and summary switch to their accent colours when selected, while the section mark keeps the
// plain accent in both states.
TEST_F(MacThreadRowTest, SelectionRecoloursOnlyTitleAndSummary)
{
    for (const bool selected : {false, true}) {
        const ThreadTrack track = rowTrack();
        const QRect row(0, 0, 360, MacThreadRow::sizeHint(track, rowState(selected), 360).height());
        const auto layout = MacThreadRow::layout(QRectF(row), track, rowState(selected));
        QImage image = canvas(row.size());
        QPainter painter(&image);
        MacThreadRow::paint(painter, row, track, rowState(selected));
        painter.end();
        const QColor title = selected ? Palette::accentText() : Palette::primaryText();
        const QColor summary = selected ? Palette::accentSecondaryText() : Palette::strongSecondaryText();
        EXPECT_TRUE(hasColourNear(image, layout.title.toAlignedRect(), title)) << selected;
        EXPECT_TRUE(hasColourNear(image, layout.summary->toAlignedRect(), summary)) << selected;
        // The same expectation for both values of selected, which is what proves that the mark
        // ignores selection.
        EXPECT_TRUE(hasColourNear(image, layout.section.rect.toAlignedRect(), Palette::accent())) << selected;
    }
}

TEST_F(MacThreadRowTest, SectionMarksDraftLabelsAndMeetingTexts)
{
    EXPECT_EQ(MacThreadRow::sectionMarkText(ThreadListSection::action), "Action owed");
    EXPECT_EQ(MacThreadRow::sectionMarkText(ThreadListSection::other), "Unclear");
    EXPECT_EQ(MacThreadRow::sectionMarkText(ThreadListSection::resolved), "Resolved");
    EXPECT_EQ(MacThreadRow::sectionMarkColor(ThreadListSection::resolved), QColor(0x0D9488));
    EXPECT_EQ(MacThreadRow::draftsLabel(1), "1 draft");
    EXPECT_EQ(MacThreadRow::draftsLabel(2), "2 drafts");

    // The badge tells the start as the meeting label does, in the zone's calendar; the server's own
    // "yyyy-MM-dd HH:mm:ss.SSS" form is a date too, and a start that is none leaves the text empty.
    const QTimeZone tokyo("Asia/Tokyo");
    // Built with the formatter the badge is compared against, so the test fixes the day word and
    // the instant but not how the locale spells 2:25 PM.
    const QString twoTwentyFive = date_formatter::shortTime(rowNow + std::chrono::minutes(25), QTimeZone::utc(), english);
    const ThreadNextMeetingBadge badge(standup(), rowNow, QTimeZone::utc(), english);
    EXPECT_EQ(badge.when(), "Today " + twoTwentyFive);
    EXPECT_EQ(badge.toolTip(), "Standup");
    EXPECT_EQ(badge.accessibleLabel(), "Next meeting Standup, Today " + twoTwentyFive);
    using std::chrono::hours;
    using std::chrono::minutes;
    // Each row pairs a start text with the same instant counted from rowNow. In Tokyo, nine hours
    // ahead, rowNow is 23:00 and the start is 00:30 the next day, hence "Tomorrow". Three days
    // ahead gives the weekday, twenty days ahead the month and day: 20 * 24 + 1 hours from 15
    // December 14:00 is 4 January 15:00.
    const struct {
        QString start;
        QTimeZone zone;
        QString day;
        Timestamp at;
    } starts[] = {
        {"2026-12-15T15:30:00Z", QTimeZone::utc(), "Today ", rowNow + minutes(90)},
        {"2026-12-15T15:30:00Z", tokyo, "Tomorrow ", rowNow + minutes(90)}, // already past midnight there
        {"2027-01-04 15:00:00.000", QTimeZone::utc(), "Jan 4 ", rowNow + hours(20 * 24 + 1)},
        {"2026-12-18 09:30:00", QTimeZone::utc(), "Fri ", rowNow + hours(67) + minutes(30)},
    };
    for (const auto& c : starts) {
        ThreadNextMeeting meeting = standup();
        meeting.start = c.start;
        EXPECT_EQ(ThreadNextMeetingBadge(meeting, rowNow, c.zone, english).when(),
                  c.day + date_formatter::shortTime(c.at, c.zone, english))
            << c.start.toStdString();
    }
    ThreadNextMeeting undated = standup();
    undated.start = "soon";
    EXPECT_EQ(ThreadNextMeetingBadge(undated, rowNow, QTimeZone::utc(), english).when(), "");

    ThreadTrack track = rowTrack();
    track.draftCount = 2;
    // The spoken order is title, summary, section, drafts, meeting, time, joined by commas. The
    // summary keeps its own full stop before the comma, and a mark that is not shown, here memory,
    // is left out.
    EXPECT_EQ(MacThreadRow::accessibleText(track, rowState(false, standup())),
              "Quarterly plan review, The plan for the second quarter, with the budget and hiring., Action owed, "
              "2 drafts, Next meeting Standup, Today " + twoTwentyFive + ", Today · 3:05 PM");
}

// Follows the real path of a state: the meeting is looked up in the shared store by the track's
// id, and the moment is read from the clock that is passed in.
TEST_F(MacThreadRowTest, StateTakesTheMeetingFromTheSharedStore)
{
    const test::TestClock clock{rowNow};
    // Only T1 has an entry, so the same call for T2 must find nothing.
    ThreadNextMeetingsStore::shared().setMeetings({{"T1", standup()}});
    ThreadTrack other = rowTrack();
    other.id = "T2";
    const MacThreadRowState withMeeting = MacThreadRowState::of(rowTrack(), true, clock);
    EXPECT_EQ(withMeeting.nextMeeting, standup());
    EXPECT_TRUE(withMeeting.isSelected);
    EXPECT_EQ(withMeeting.now, rowNow);
    EXPECT_EQ(MacThreadRowState::of(other, false, clock).nextMeeting, std::nullopt);
    // The store outlives the test, so a meeting left in it would reach later tests that build a
    // state from it. The checks above are EXPECTs, which do not return early, so this line runs
    // even if one fails.
    ThreadNextMeetingsStore::shared().setMeetings({});
}

// Unlike the active row, which drops a summary that strips to nothing, this one decides by the raw
// text: "- " still gets its summary area. A subject made of spaces is kept as it is, with no
// fallback title.
TEST_F(MacThreadRowTest, ArchivedRowShowsSubjectSummaryAndDateByItsOwnRules)
{
    const MacArchivedThreadRowState state{false, QTimeZone::utc(), english};
    const struct {
        QString subject;
        QString summary;
        std::optional<Timestamp> deletedAt;
        QString shownSubject;
        bool hasSummary;
        QString archived;
    } cases[] = {
        {"", "", std::nullopt, "Untitled Thread", false, ""},
        {"   ", "Notes", rowNow, "   ", true, "Archived Dec 15, 2026"},
        {"**Launch**", "- ", std::nullopt, "Launch", true, ""}, // blank but present: tested before stripping
    };
    for (const auto& c : cases) {
        const ArchivedThreadItem item{"A1", c.subject, c.summary, 0, c.deletedAt};
        const auto layout = MacArchivedThreadRow::layout(QRectF(0, 0, 300, 0), item, state);
        SCOPED_TRACE(c.subject.toStdString());
        EXPECT_EQ(layout.subjectText, c.shownSubject);
        EXPECT_EQ(layout.summary.has_value(), c.hasSummary);
        // The date line exists only for an item with a deletion time, and its day is taken in the
        // state's zone.
        EXPECT_EQ(layout.archived.has_value(), !c.archived.isEmpty());
        EXPECT_EQ(layout.archivedText, c.archived);
        if (layout.summary) { // always two lines high
            EXPECT_GE(layout.summary->height(), 2 * QFontMetricsF(Fonts::system(12)).lineSpacing() - 0.01);
        }
    }
}

// The list's decoration around a row: padding 12, its background, radius 10, the outline.
void paintDecorated(QPainter& painter, const QRect& frame, bool selected)
{
    // The half pixel inset puts the centre of the 1 wide outline on pixel centres, so it fills
    // whole pixels instead of blurring over two.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, selected ? Palette::selectedSurface() : Palette::panelBackground());
    // A selected frame is told by its fill alone and gets no outline.
    if (!selected) {
        painter.setPen(QPen(Palette::shared()[26].current(), 1));
        painter.drawPath(shape);
    }
}

// Stacks four active rows and one archived row into one picture for each appearance.
TEST_F(MacThreadRowTest, Screenshots)
{
    constexpr int width = 360;
    constexpr int padding = 12;
    for (const bool dark : {false, true}) {
        // Set before any palette colour is read, since the background, frames and rows are all
        // painted under it.
        Appearance::shared().setOverride(dark);
        ThreadTrack favourite = rowTrack();
        favourite.isFavorite = true;
        favourite.memoryCount = 4;
        favourite.draftCount = 1;
        ThreadTrack selected = rowTrack();
        selected.section = ThreadListSection::resolved;
        selected.statusHeadline = QString("Resolved: the budget is signed off.");
        ThreadTrack withMeeting = rowTrack();
        withMeeting.section = ThreadListSection::other;
        withMeeting.draftCount = 3;
        const std::vector<std::pair<ThreadTrack, MacThreadRowState>> rows{
            {rowTrack(), rowState()},
            {favourite, rowState()},
            {selected, rowState(true)},
            {withMeeting, rowState(false, standup())},
        };
        const ArchivedThreadItem archived{"A1", "Old launch plan", "Moved to the archive after the launch.", 3,
                                          rowNow};
        const MacArchivedThreadRowState archivedState{false, QTimeZone::utc(), english};

        // Starts with the top margin of 8, then each row adds its height, padding above and below
        // and a gap of 8: a row 60 high adds 92. The painting loop below has to advance by the
        // same sum, or the last row would run off the image.
        int height = 8;
        for (const auto& [track, state] : rows)
            height += MacThreadRow::sizeHint(track, state, width - 2 * padding).height() + 2 * padding + 8;
        height += MacArchivedThreadRow::sizeHint(archived, archivedState, width - 2 * padding).height() + 2 * padding + 8;

        QImage image(QSize(width + 16, height), QImage::Format_ARGB32_Premultiplied);
        image.fill(Palette::panelBackground());
        QPainter painter(&image);
        int top = 8;
        for (const auto& [track, state] : rows) {
            // Measured with the same state and inner width, 360 - 24 = 336, as in the height sum.
            const int rowHeight = MacThreadRow::sizeHint(track, state, width - 2 * padding).height();
            paintDecorated(painter, QRect(8, top, width, rowHeight + 2 * padding), state.isSelected);
            MacThreadRow::paint(painter, QRect(8 + padding, top + padding, width - 2 * padding, rowHeight), track, state);
            top += rowHeight + 2 * padding + 8;
        }
        const int archivedHeight = MacArchivedThreadRow::sizeHint(archived, archivedState, width - 2 * padding).height();
        paintDecorated(painter, QRect(8, top, width, archivedHeight + 2 * padding), false);
        MacArchivedThreadRow::paint(painter, QRect(8 + padding, top + padding, width - 2 * padding, archivedHeight),
                                    archived, archivedState);
        // Painting has to be finished before the image is examined and saved.
        painter.end();
        EXPECT_FALSE(test::isBlank(image));
        EXPECT_FALSE(test::saveScreenshot(image, dark ? "thread-rows-dark" : "thread-rows-light").isEmpty());
    }
}

} // namespace
