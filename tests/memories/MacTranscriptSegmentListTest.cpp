/*
 * Tests the transcript list widget, which filters segments, groups the listed ones into runs by
 * speaker, plays from a segment's start and records which rows are in view. The fixture owns a
 * scripted audio player and the record of visible rows and hands both to each list, so a test can
 * drive the one and read the other. Segments go in through setSegments and are narrowed by
 * setQuery; the results are read from the rows or provoked with synthetic mouse and key events.
 * Tests that depend on geometry must size and show the list first.
 */
#include "ScriptedAudioPlayer.h"

#include "memories/VisibleRows.h"
#include "memories/views/MacTranscriptSegmentList.h"
#include "memories/views/MacTranscriptSegmentRow.h"
#include "ui/Palette.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

#include <gtest/gtest.h>

#include <limits>

namespace keldra {
namespace {

using Availability = MacMemoryAudioPlayer::Availability;

// A missing speaker or time stays unset, which is not the same as an empty word or zero seconds.
// The text is read as UTF-8 because some lines hold accented letters.
TranscriptSegmentDTO transcriptSegment(std::optional<const char*> speaker, std::optional<double> start,
                                       std::optional<double> end, const char* text)
{
    TranscriptSegmentDTO made;
    if (speaker)
        made.speaker = QString::fromLatin1(*speaker);
    made.startSeconds = start;
    made.endSeconds = end;
    made.text = QString::fromUtf8(text);
    return made;
}

// Five segments that cover the cases between them: 1 and 4 have no speaker, 4 has no start either,
// and "budget" stands in 1, 2 and 4 with differing capitals. The last end is 24 seconds, so time
// labels show no hours.
std::vector<TranscriptSegmentDTO> meeting()
{
    return {transcriptSegment("you", 0, 4, "Hello team, shall we begin?"),
            transcriptSegment(std::nullopt, 4, 9, "The budget is fine."),
            transcriptSegment("other", 9, 15, "Café budget numbers look right."),
            transcriptSegment("you", 15, 18, "Next item then."),
            transcriptSegment(std::nullopt, std::nullopt, 24, "Budget again, final.")};
}

// Each listed row as "index:" then its run's speaker (y, o or -), then S where the run starts, E
// where it ends and h where the row shows its heading.
std::string describe(const MacTranscriptSegmentList& list)
{
    std::string text;
    for (const MacTranscriptSegmentRow& row : list.rows()) {
        const TranscriptLineShape& shape = row.shape();
        text += (text.empty() ? "" : " ") + std::to_string(row.index()) + ":";
        // A row with no speaker to go by has no group kind and prints a dash. Such rows carry
        // neither S nor E, as in "1:-h".
        text += !shape.groupKind ? '-' : *shape.groupKind == TranscriptSpeaker::you ? 'y' : 'o';
        text += std::string(shape.isGroupStart ? "S" : "") + (shape.isGroupEnd ? "E" : "") + (shape.showsHeading ? "h" : "");
    }
    return text;
}

// The tests share no list: each makes its own over the fixture's player and record, which outlive
// it.
class TranscriptSegmentListTest : public ::testing::Test {
protected:
    // sendEvent delivers both events before it returns, so a check can follow the click directly.
    void click(MacTranscriptSegmentList& list, const QPoint& at)
    {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // Qt reports the buttons still held after the event, so the release names the left
            // button as its cause but none as held.
            QMouseEvent event(type, QPointF(at), list.mapToGlobal(QPointF(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&list, &event);
        }
    }

    test::ScriptedAudioPlayer audio_;
    VisibleRows visible_;
};

// Segments match by text or speaker word, ignoring case and accents; runs and headings are worked
// out over the listed segments alone, so "you" joins two of the user's lines into one run.
TEST_F(TranscriptSegmentListTest, ListsMatchingSegmentsInRunsOfTheirOwn)
{
    struct Case {
        const char* query;
        std::string rows;
    };
    // A segment without a speaker goes on in the run listed before it: 1 joins 0, and 4 joins 3.
    // With "budget" only 1, 2 and 4 are listed, so 1 has no run to join and 4 joins the run of 2
    // instead. The speaker words searched are not the ones read out: "speaker" finds the segment
    // marked other, and "unknown" the two with no speaker.
    const Case cases[] = {
        {"", "0:ySh 1:yE 2:oSEh 3:ySh 4:yE"},
        {" \n ", "0:ySh 1:yE 2:oSEh 3:ySh 4:yE"},
        {"budget", "1:-h 2:oSh 4:oE"},
        {"CAFE", "2:oSEh"},
        {"speaker", "2:oSEh"},
        {"You", "0:ySh 3:yE"},
        {"unknown", "1:-h 4:-h"},
        {"zzz", ""},
    };
    // One list serves the whole table, so each case also checks that a new query fully replaces
    // the one before.
    MacTranscriptSegmentList list(audio_.player, visible_);
    list.setSegments(meeting());
    for (const Case& c : cases) {
        list.setQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(describe(list), c.rows) << c.query;
        for (std::size_t at = 0; at < list.rows().size(); ++at)
            EXPECT_EQ(list.rows()[at].shape().isFirst, at == 0) << c.query << " the first listed row, whatever its index";
    }
}

TEST_F(TranscriptSegmentListTest, SaysWhenNothingMatchesAQueryAsTyped)
{
    MacTranscriptSegmentList list(audio_.player, visible_);
    list.setQuery(QStringLiteral(" zzz "));
    EXPECT_EQ(list.noMatchText(), std::nullopt) << "an empty transcript says nothing";
    EXPECT_EQ(list.heightForWidth(400), 0);
    // The query set earlier applies to segments that arrive later, so the message appears without
    // another setQuery.
    list.setSegments(meeting());
    EXPECT_EQ(list.noMatchText(), QStringLiteral("No lines match “ zzz ”"));
    EXPECT_GT(list.heightForWidth(400), 32);
    list.setQuery(QStringLiteral("budget"));
    EXPECT_EQ(list.noMatchText(), std::nullopt);
}

TEST_F(TranscriptSegmentListTest, TimeLabelsShowWholeSecondsAndNothingForTimesThatAreNotNumbers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        std::optional<double> start;
        bool hours;
        std::optional<const char*> label;
    };
    // Seconds are cut, not rounded: 59.9 gives 00:59. Without hours the minutes run on past 59, so
    // 4505, which is 75 times 60 plus 5, gives 75:05; with hours 3725.5 is one hour, two minutes
    // and five seconds. Small negative times count as zero. 1e19 is finite but beyond a signed
    // 64-bit integer, and gets no label, like nan and infinity.
    const Case cases[] = {
        {std::nullopt, false, std::nullopt}, {0, false, "00:00"},       {59.9, false, "00:59"},
        {3600, false, "60:00"},              {3725.5, true, "01:02:05"}, {-5, false, "00:00"},
        {7.9, true, "00:00:07"},             {4505, false, "75:05"},
        {-5, true, "00:00:00"},              {nan, false, std::nullopt}, {infinity, true, std::nullopt},
        {-infinity, false, std::nullopt},    {1e19, true, std::nullopt}, {-1e19, false, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QString> expected =
            c.label ? std::optional<QString>(QString::fromLatin1(*c.label)) : std::nullopt;
        // The -1 only stands in for a missing start in the failure message; timeLabel is given the
        // optional itself.
        EXPECT_EQ(MacTranscriptSegmentRow::timeLabel(c.start, c.hours), expected) << c.start.value_or(-1) << c.hours;
    }
}

// Only the last segment's end decides, and an end that is not a number is no hour.
TEST_F(TranscriptSegmentListTest, HoursShowWhenTheLastSegmentEndsAtAnHour)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<std::optional<double>> ends;
        bool hours;
    };
    // Exactly 3600 counts as an hour and 3599.9 does not. An earlier end of 4000 changes nothing,
    // and an empty transcript has no last segment to ask.
    const Case cases[] = {
        {{}, false}, {{10, 3600}, true}, {{10, 3599.9}, false}, {{4000, 10}, false}, {{4000, nan}, false},
        {{4000, std::nullopt}, false},
    };
    MacTranscriptSegmentList list(audio_.player, visible_);
    for (const Case& c : cases) {
        std::vector<TranscriptSegmentDTO> segments;
        for (const std::optional<double>& end : c.ends)
            segments.push_back(transcriptSegment("you", 0, end, "words"));
        list.setSegments(segments);
        EXPECT_EQ(list.showsHours(), c.hours) << c.ends.size();
        // Each row has to carry the list's answer, or time labels within one transcript would
        // differ in form.
        for (const MacTranscriptSegmentRow& row : list.rows())
            EXPECT_EQ(row.showHours(), c.hours);
    }
}

// The play button shows only while the audio is ready and the segment has a start; it plays from
// the segment's start, and stops the segment that plays.
TEST_F(TranscriptSegmentListTest, PlayButtonFollowsThePlayer)
{
    MacTranscriptSegmentList list(audio_.player, visible_);
    list.setSegments(meeting());
    // No layout surrounds the list, so the test gives it the height it asks for at this width.
    // rowRect and the clicks depend on that size.
    list.resize(480, list.heightForWidth(480));
    list.show();
    // The player gets the list's own segments, so that its active index and the rows' indexes mean
    // the same segment.
    audio_.player.setSegments(list.segments());
    // Held by reference, so the checks below read the row as it changes with the player.
    const MacTranscriptSegmentRow& third = list.rows()[2];
    const QRect button = third.playButtonRect(*list.rowRect(2));

    for (const Availability availability : {Availability::idle, Availability::loading, Availability::unavailable}) {
        audio_.driveTo(availability);
        EXPECT_FALSE(third.playButtonEnabled()) << int(availability);
    }
    audio_.driveTo(Availability::ready);
    EXPECT_TRUE(third.playButtonEnabled());
    EXPECT_FALSE(list.rows()[4].playButtonEnabled()) << "no start, nowhere to play from";
    EXPECT_EQ(third.playSymbol(), QStringLiteral("play.circle"));
    EXPECT_EQ(third.playHelp(), QStringLiteral("Play from here"));
    EXPECT_EQ(third.playColor(), Palette::faintInk());

    click(list, button.center());
    test::FakeMediaPlayer& platform = audio_.players.last();
    // The third segment starts at 9 seconds.
    EXPECT_EQ(platform.calls->seeks, std::vector<double>{9});
    EXPECT_EQ(platform.calls->plays, 1);
    EXPECT_EQ(audio_.player.activeSegmentIndex(), 2);
    EXPECT_TRUE(third.isActive());
    EXPECT_EQ(third.playSymbol(), QStringLiteral("stop.circle"));
    EXPECT_EQ(third.playHelp(), QStringLiteral("Stop"));
    EXPECT_EQ(third.playColor(), Palette::accent());

    // 12.5 lies inside the third segment, which runs from 9 to 15, so that segment is still the
    // active one when the next click pauses.
    platform.tick(12.5);
    click(list, button.center());
    EXPECT_EQ(platform.calls->pauses, 1);
    // Pausing does not seek, so the only seek is still the one from the first click.
    EXPECT_EQ(platform.calls->seeks.size(), 1u);
    EXPECT_EQ(third.playSymbol(), QStringLiteral("play.circle"));
    EXPECT_EQ(third.playHelp(), QStringLiteral("Play from here"));
    EXPECT_TRUE(third.isActive()) << "the paused segment stays under the play head";
    EXPECT_EQ(third.playColor(), Palette::accent()) << "the paused line keeps its accent";

    click(list, button.center());
    EXPECT_EQ(platform.calls->seeks, (std::vector<double>{9, 9})) << "from the segment's start, not where it paused";
    EXPECT_EQ(platform.calls->plays, 2);

    // Outside the button a click does nothing.
    click(list, button.center() + QPoint(200, 0));
    EXPECT_EQ(platform.calls->plays, 2);
}

// Dragging across a row's text selects it, within that row only; Copy takes the selection.
TEST_F(TranscriptSegmentListTest, DragSelectsARowsTextForCopy)
{
    MacTranscriptSegmentList list(audio_.player, visible_);
    list.setSegments(meeting());
    list.resize(480, list.heightForWidth(480));
    list.show();
    const QRect row = *list.rowRect(2);
    // This sum has to land just inside the row's text. If the row's layout moves, it must follow.
    const QPoint textStart(row.left() + 24 + MacTranscriptSegmentRow::headingWidth + 1, row.center().y());
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), list.mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&list, &event);
    };
    send(QEvent::MouseButtonPress, textStart, Qt::LeftButton);
    // The pointer ends 200 pixels below the row's middle, well outside it, and the selection must
    // still hold this row's text alone and up to its end.
    send(QEvent::MouseMove, QPoint(row.right() - 12, row.center().y() + 200), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(row.right() - 12, row.center().y() + 200), Qt::NoButton);
    EXPECT_EQ(list.selectedText(), QStringLiteral("Café budget numbers look right."));

    // Sent straight to the list, so the test does not depend on keyboard focus. On macOS Qt's
    // ControlModifier is the Command key.
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(&list, &copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Café budget numbers look right."));

    send(QEvent::MouseButtonPress, QPoint(2, row.center().y()), Qt::LeftButton);
    EXPECT_TRUE(list.selectedText().isEmpty()) << "a click outside the text clears it";
    list.setQuery(QStringLiteral("budget"));
    EXPECT_TRUE(list.selectedText().isEmpty());
}

// Assistive technology reads the listed rows as list items: time, speaker and text.
TEST_F(TranscriptSegmentListTest, ReadsTheListedRowsToAssistiveTechnology)
{
    MacTranscriptSegmentList list(audio_.player, visible_);
    list.setSegments(meeting());
    list.resize(480, list.heightForWidth(480));
    list.show();
    // Qt owns the interfaces it returns here and below, so the test must not delete them.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::List);
    ASSERT_EQ(face->childCount(), 5);
    QAccessibleInterface* third = face->child(2);
    EXPECT_EQ(third->role(), QAccessible::ListItem);
    // The name joins time, speaker and text with spaces, and a part the segment lacks is left out.
    EXPECT_EQ(third->text(QAccessible::Name), QStringLiteral("00:09 Others Café budget numbers look right."));
    // The way back from a child has to agree with child(2): its index, its parent and the child
    // found at a screen position. rect() and childAt both use screen coordinates.
    EXPECT_EQ(face->indexOfChild(third), 2);
    EXPECT_EQ(third->parent(), face);
    EXPECT_EQ(face->childAt(third->rect().center().x(), third->rect().center().y()), third);
    EXPECT_EQ(face->child(4)->text(QAccessible::Name), QStringLiteral("Budget again, final.")) << "no start, no speaker";

    // The query leaves segments 1, 2 and 4. Child 1 is therefore now the segment with index 2, and
    // child 3 is past the end and null.
    list.setQuery(QStringLiteral("budget"));
    ASSERT_EQ(face->childCount(), 3);
    EXPECT_EQ(face->child(1)->text(QAccessible::Name), QStringLiteral("00:09 Others Café budget numbers look right."));
    EXPECT_FALSE(face->child(3));
}

// Rows start from a guess and are laid out exactly once the list shows, all of them, a batch per
// turn of the event loop; again after the width changes.
TEST_F(TranscriptSegmentListTest, LaysOutEveryRowAfterShowingAndAfterAResize)
{
    std::vector<TranscriptSegmentDTO> segments;
    // One row in three wraps and the rest do not, so a height guessed from the number of rows
    // cannot equal the exact sum by design.
    for (int i = 0; i < 600; ++i) {
        const char* text = i % 3 ? "Short." : "A much longer line of speech that wraps over more than one line of the "
                                              "transcript card when the card is narrow enough, as it is here.";
        segments.push_back(transcriptSegment(i % 2 ? "you" : "other", i * 5.0, i * 5.0 + 5, text));
    }
    QScrollArea area;
    area.setWidgetResizable(true);
    // The scroll area takes ownership in setWidget, so nothing here deletes the list.
    auto* list = new MacTranscriptSegmentList(audio_.player, visible_);
    list->setSegments(segments);
    area.setWidget(list);
    // Measures the rows at the list's present width each time it is called, so it stays right
    // after the resize.
    const auto exactHeight = [&] {
        int sum = 0;
        for (const MacTranscriptSegmentRow& row : list->rows())
            sum += row.height(list->width());
        return sum;
    };
    // The second, narrower width makes the long lines wrap again, so heights worked out at 640 no
    // longer hold.
    for (const int width : {640, 360}) {
        area.resize(width, 300);
        area.show();
        // Both heights have to reach the exact sum: heightForWidth shows that the rows have been
        // measured, height() that the scroll area has resized the list to match.
        ASSERT_TRUE(test::waitUntil([&] {
            QApplication::processEvents();
            return list->heightForWidth(list->width()) == exactHeight() && list->height() == exactHeight();
        })) << width;
    }
}

// A row counts as visible when at least half of it is inside the scroll area's viewport.
TEST_F(TranscriptSegmentListTest, RecordsRowsAtLeastHalfInView)
{
    std::vector<TranscriptSegmentDTO> segments;
    for (int i = 0; i < 40; ++i)
        segments.push_back(transcriptSegment(i % 2 ? "you" : "other", i * 5.0, i * 5.0 + 5, "A line of speech."));
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* list = new MacTranscriptSegmentList(audio_.player, visible_);
    list->setSegments(segments);
    area.setWidget(list);
    area.resize(480, 200);
    area.show();
    QApplication::processEvents();
    // More than twice the area's 200 pixels, which leaves room to scroll a middle row to the top
    // edge.
    ASSERT_GT(list->height(), 400);
    EXPECT_TRUE(visible_.rows.contains(0));
    EXPECT_FALSE(visible_.rows.contains(39));

    const QRect row = *list->rowRect(20);
    const int viewport = area.viewport()->height();
    // The row's bottom 60 % at the viewport's top, then only 40 %.
    for (const auto& [shown, expected] : {std::pair{0.6, true}, std::pair{0.4, false}}) {
        // QRect::bottom() is the last pixel inside the row, hence the 1. The scroll leaves the
        // given share of the row below the viewport's top: of a row 40 pixels high, 0.6 leaves 24
        // in view, over half, and 0.4 leaves 16, under half. The record is read straight after, so
        // it must be updated while the bar moves.
        area.verticalScrollBar()->setValue(row.bottom() + 1 - int(row.height() * shown));
        EXPECT_EQ(visible_.rows.contains(20), expected) << shown;
        EXPECT_FALSE(visible_.rows.contains(0));
    }
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    EXPECT_TRUE(visible_.rows.contains(39));
    // Rows that have left the view must leave the record too. For a viewport 200 pixels high the
    // bound is 12 of the 40 rows.
    EXPECT_LE(int(visible_.rows.size()), viewport / 20 + 2);
}

} // namespace
} // namespace keldra
