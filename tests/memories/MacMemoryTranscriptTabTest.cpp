/*
 * Drives a memory's transcript tab through its widgets, its tab state and a scripted audio player,
 * and checks what it shows, copies and scrolls to. Transcripts enter through the view model, the
 * search text through the field or the tab state, and playback through the player; the tab has to
 * follow all three. Checks on visibility need the tab shown first, and checks on scrolling need
 * its layouts settled too. The clipboard, the motion preference and the appearance are shared by
 * the whole process, so tests that override the last two clear the override when they finish.
 */
#include "ScriptedAudioPlayer.h"
#include "WidgetTesting.h"

#include "api/models/MemoryDetailResponse.h"
#include "app/MacTabSession.h"
#include "memories/MemoryDetailViewModel.h"
#include "memories/MemoryTabState.h"
#include "memories/views/MacMemoryTranscriptTab.h"
#include "memories/views/MacTranscriptSegmentList.h"
#include "recording/TranscriptLines.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/MotionPreference.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Availability = MacMemoryAudioPlayer::Availability;

// Each segment lasts four seconds, so a start of 8 ends at 12. The text is read as UTF-8 because
// one line holds an accented letter.
TranscriptSegmentDTO spoken(const char* speaker, double start, const char* text)
{
    TranscriptSegmentDTO segment;
    segment.speaker = QString::fromLatin1(speaker);
    segment.startSeconds = start;
    segment.endSeconds = start + 4;
    segment.text = QString::fromUtf8(text);
    return segment;
}

// Five lines that follow each other without gaps, from 0 to 20 seconds. "budget" occurs in the
// second and the fourth, which is where the two rows expected by the search test come from.
std::vector<TranscriptSegmentDTO> standup()
{
    return {spoken("you", 0, "Morning, shall we go round?"), spoken("other", 4, "The budget review moved to Tuesday."),
            spoken("other", 8, "Marketing needs the notes by Friday."),
            spoken("you", 12, "I'll send the café budget after lunch."), spoken("other", 16, "Sounds good.")};
}

// Four-second segments, each a line or two of speech.
std::vector<TranscriptSegmentDTO> longMeeting(int count)
{
    std::vector<TranscriptSegmentDTO> segments;
    // Segment i covers 4i to 4i + 4 seconds, so the time 4i + 1 always falls inside row i. The
    // scrolling test picks its play head positions this way.
    for (int i = 0; i < count; ++i)
        segments.push_back(spoken(i % 2 ? "other" : "you", i * 4.0, "We went through the launch plan once more."));
    return segments;
}

class MemoryTranscriptTabTest : public ::testing::Test {
protected:
    // The tab is handed the model directly, but copying depends on the one held by the state, as
    // the copy test shows by taking it away. Both must therefore be the same model from the start.
    void SetUp() override { state_.setViewModel(model_); }

    // The word count is passed on as given and not worked out from the segments, so a test that
    // changes the lines has to supply a matching count itself.
    void setTranscript(std::vector<TranscriptSegmentDTO> segments, std::optional<qint64> wordCount = std::nullopt)
    {
        MemoryDetailResponse detail;
        detail.id = QStringLiteral("mem-1");
        detail.transcript = MemoryTranscript{std::move(segments), wordCount};
        model_->setDetail(detail);
    }

    std::unique_ptr<MacMemoryTranscriptTab> makeTab()
    {
        // The tab has no parent, so the returned pointer is its sole owner. Tests keep it in a
        // local variable, which destroys it before the model, state and player it was built with.
        auto tab = std::make_unique<MacMemoryTranscriptTab>(*model_, state_, audio_.player, QStringLiteral("mem-1"), nullptr);
        tab->resize(720, 560);
        return tab;
    }

    // Layout requests climb one level of widgets per turn of the event loop.
    static void settleLayouts()
    {
        // Until the nested layouts have settled, the scroll bar's range and the row positions can
        // be out of date.
        for (int level = 0; level < 4; ++level)
            QApplication::processEvents();
    }

    static void type(QWidget& field, const QString& text) { test::typeInto(field, text); }

    template <typename T = QWidget>
    static T& child(QWidget& tab, const char* name)
    {
        return test::namedChild<T>(tab, name);
    }

    MacTabSession session_{"tab", MacSection::memories, QString("mem-1"), true};
    // Refers to an object obtained from the session, so session_ has to be declared first.
    MemoryTabState& state_ = session_.state<MemoryTabState>();
    std::shared_ptr<MemoryDetailViewModel> model_ =
        std::make_shared<MemoryDetailViewModel>(QStringLiteral("mem-1"), nullptr, false);
    test::ScriptedAudioPlayer audio_;
};

// The notice gives way to the spinner while a retranscription runs; an error shows regardless.
TEST_F(MemoryTranscriptTabTest, BannersFollowTheRetranscription)
{
    struct Case {
        bool retranscribing;
        bool notice;
        bool error;
        const char* shown;
    };
    // One letter per banner in the order spinner, notice, error, with a dash for a hidden one.
    // With all three set the result is "R-E": the spinner displaces the notice but not the error.
    const Case cases[] = {
        {false, false, false, "---"}, {true, false, false, "R--"}, {false, true, false, "-N-"},
        {true, true, false, "R--"},  {true, true, true, "R-E"},   {false, false, true, "--E"},
    };
    auto tab = makeTab();
    tab->show();
    for (const Case& c : cases) {
        // All three values are set for each case, so nothing carries over from the case before.
        // The banners are read with no turn of the event loop in between, so they must change at
        // once.
        model_->setIsRetranscribing(c.retranscribing);
        model_->setRetranscribeNotice(c.notice ? std::optional<QString>(QStringLiteral("Rebuilt from the audio.")) : std::nullopt);
        model_->setRetranscribeError(c.error ? std::optional<QString>(QStringLiteral("The audio is gone.")) : std::nullopt);
        std::string shown;
        shown += child(*tab, "memory-transcript-retranscribing").isVisible() ? 'R' : '-';
        shown += child(*tab, "memory-transcript-notice").isVisible() ? 'N' : '-';
        shown += child(*tab, "memory-transcript-error").isVisible() ? 'E' : '-';
        EXPECT_EQ(shown, c.shown) << c.retranscribing << c.notice << c.error;
    }
    // The last case leaves its error set, so the text can still be read here.
    EXPECT_EQ(child<QLabel>(*tab, "memory-transcript-error-text").text(), QStringLiteral("The audio is gone."));
}

// Typing filters at once; the text stays with the tab's state when the tab is built again, and the
// clear button shows for any text, even spaces, which list every line.
TEST_F(MemoryTranscriptTabTest, SearchFiltersKeepsItsTextAndClears)
{
    setTranscript(standup(), 31);
    auto tab = makeTab();
    tab->show();
    auto& clear = child<QAbstractButton>(*tab, "memory-transcript-search-clear");
    EXPECT_FALSE(clear.isVisible());
    type(child(*tab, "memory-transcript-search"), QStringLiteral("budget"));
    EXPECT_EQ(state_.transcriptQuery(), QStringLiteral("budget"));
    EXPECT_EQ(tab->segmentList().rows().size(), 2u);
    EXPECT_TRUE(clear.isVisible());

    // The new tab is built before the old one is destroyed, and clear refers to a button of the
    // old one. From here on widgets must be looked up again.
    tab = makeTab();
    tab->show();
    EXPECT_EQ(child<QLineEdit>(*tab, "memory-transcript-search").text(), QStringLiteral("budget"));
    EXPECT_EQ(tab->segmentList().rows().size(), 2u);
    child<QAbstractButton>(*tab, "memory-transcript-search-clear").click();
    EXPECT_TRUE(state_.transcriptQuery().isEmpty());
    EXPECT_TRUE(child<QLineEdit>(*tab, "memory-transcript-search").text().isEmpty());
    EXPECT_EQ(tab->segmentList().rows().size(), 5u);

    type(child(*tab, "memory-transcript-search"), QStringLiteral("  "));
    EXPECT_TRUE(child<QAbstractButton>(*tab, "memory-transcript-search-clear").isVisible());
    EXPECT_EQ(tab->segmentList().rows().size(), 5u);
}

TEST_F(MemoryTranscriptTabTest, WordCountAndCompletionFollowTheTranscript)
{
    auto tab = makeTab();
    tab->show();
    EXPECT_EQ(child<QLabel>(*tab, "memory-transcript-word-count").text(), QStringLiteral("0 words"));
    EXPECT_FALSE(child(*tab, "memory-transcript-complete").isVisible());
    state_.setTranscriptQuery(QStringLiteral("zzz"));
    EXPECT_EQ(tab->segmentList().noMatchText(), std::nullopt) << "an empty transcript says nothing";

    // The query "zzz" is still in force when the transcript arrives, so the list must apply it to
    // the new lines without being asked again.
    setTranscript(standup(), 31);
    EXPECT_EQ(child<QLabel>(*tab, "memory-transcript-word-count").text(), QStringLiteral("31 words"));
    EXPECT_TRUE(child(*tab, "memory-transcript-complete").isVisible()) << "shown below a search without matches";
    EXPECT_EQ(tab->segmentList().noMatchText(), QStringLiteral("No lines match “zzz”"));
}

// The floating ask bar covers the tab's foot: 72 points below the padding when minimised, else 220.
TEST_F(MemoryTranscriptTabTest, LeavesRoomBelowForTheAskBar)
{
    auto tab = makeTab();
    // The margins are read from a tab that is never shown, and through the same layout object
    // before and after the change, so minimising must adjust that layout in place.
    const QLayout& content = *tab->scrollArea().widget()->layout();
    EXPECT_EQ(content.contentsMargins().bottom(), 16 + 220);
    tab->setIsAskAIMinimized(true);
    EXPECT_EQ(content.contentsMargins().bottom(), 16 + 72);
    EXPECT_EQ(content.contentsMargins().top(), 16);
}

TEST_F(MemoryTranscriptTabTest, CopyTakesTheWholeTranscriptWhateverTheSearch)
{
    setTranscript(standup());
    auto tab = makeTab();
    state_.setTranscriptQuery(QStringLiteral("budget"));
    child<QAbstractButton>(*tab, "memory-transcript-copy").click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), speakerLabels(standup()));

    // A marker text tells "nothing copied" apart from the transcript left on the clipboard by the
    // first click.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    state_.setViewModel(nullptr);
    child<QAbstractButton>(*tab, "memory-transcript-copy").click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept")) << "no model, nothing copied";
}

TEST_F(MemoryTranscriptTabTest, PlayerBarShowsWhileTheAudioLoadsOrPlays)
{
    auto tab = makeTab();
    tab->show();
    // The cases run in order on one player, so the bar has to appear on loading, stay for ready
    // and hide again on unavailable.
    for (const auto& [availability, shown] : {std::pair{Availability::idle, false}, std::pair{Availability::loading, true},
                                              std::pair{Availability::ready, true},
                                              std::pair{Availability::unavailable, false}}) {
        // Loading is reached by starting a load and checking the state before the load completes.
        if (availability == Availability::loading) {
            audio_.player.reset();
            audio_.hasLocalFile = true;
            audio_.player.load(QStringLiteral("mem-1"), nullptr, nullptr);
            ASSERT_EQ(audio_.player.availability(), Availability::loading);
        } else {
            audio_.driveTo(availability);
        }
        EXPECT_EQ(tab->findChild<QWidget*>("audio-player-bar")->isVisibleTo(tab.get()), shown) << int(availability);
    }
}

// The player gets the transcript's timings when the tab first shows, and again when they change.
TEST_F(MemoryTranscriptTabTest, PlayerFollowsTheTranscriptsTimings)
{
    setTranscript(standup());
    auto tab = makeTab();
    EXPECT_TRUE(audio_.player.timings().empty());
    tab->show();
    ASSERT_EQ(audio_.player.timings().size(), 5u);
    std::vector<TranscriptSegmentDTO> rebuilt = standup();
    // Only a start time changes while the count stays at five, so comparing the number of segments
    // would not reveal the change.
    rebuilt[1].startSeconds = 5;
    setTranscript(rebuilt);
    EXPECT_EQ(audio_.player.timings()[1].start, 5);
}

// Playback scrolls the active row into view only while playing, and only when it is not already
// at least half visible.
TEST_F(MemoryTranscriptTabTest, ScrollsToFollowPlaybackOnlyWhilePlaying)
{
    // The bar is read straight after each tick, so a scroll has to land at once for the checks to
    // see it.
    MotionPreference::shared().setOverride(true);
    setTranscript(longMeeting(200));
    auto tab = makeTab();
    tab->show();
    settleLayouts();
    audio_.driveTo(Availability::ready, 800);
    QScrollBar& bar = *tab->scrollArea().verticalScrollBar();
    // If all rows fitted, the bar would stay at 0 and the checks below would prove nothing.
    ASSERT_GT(bar.maximum(), 0);

    // 601 seconds lies in row 150, which covers 600 to 604. The active row moves even though the
    // view does not.
    audio_.player.seek(150 * 4 + 1);
    EXPECT_EQ(audio_.player.activeSegmentIndex(), 150);
    EXPECT_EQ(bar.value(), 0) << "a paused play head never scrolls";

    audio_.player.play(0);
    EXPECT_EQ(bar.value(), 0) << "the first row is in view";
    // The time now comes from the underlying player as playback progress: 481 seconds, in row 120,
    // far below the view.
    audio_.players.last().tick(120 * 4 + 1);
    EXPECT_EQ(audio_.player.activeSegmentIndex(), 120);
    EXPECT_GT(bar.value(), 0);
    EXPECT_TRUE(tab->visibleSegmentRows().rows.contains(120));
    const int following = bar.value();
    audio_.players.last().tick(121 * 4 + 1);
    EXPECT_EQ(bar.value(), following) << "the next row is already in view";

    state_.setTranscriptQuery(QStringLiteral("nothing like it"));
    settleLayouts();
    // Filtering out every row can itself move the bar, so a new baseline is taken after the
    // layouts settle.
    const int filtered = bar.value();
    // 41 seconds is in row 10. The index counts lines of the whole transcript, so it still
    // advances while the search hides them all.
    audio_.players.last().tick(10 * 4 + 1);
    EXPECT_EQ(audio_.player.activeSegmentIndex(), 10);
    EXPECT_EQ(bar.value(), filtered) << "a filtered-out row is not scrolled to";
    MotionPreference::shared().setOverride(std::nullopt);
}

TEST_F(MemoryTranscriptTabTest, LightAndDarkScreenshots)
{
    std::vector<TranscriptSegmentDTO> segments = standup();
    // A line starting at one hour puts a much longer time in the pictures than the standup's
    // seconds.
    segments.push_back(spoken("you", 3600, "And that's the hour: thanks, everyone."));
    setTranscript(segments, 38);
    model_->setRetranscribeNotice(QStringLiteral("The transcript was rebuilt from the recording."));
    auto tab = makeTab();
    tab->resize(720, 720);
    tab->show();
    audio_.driveTo(Availability::ready, 3700);
    audio_.player.play(2);
    // Narrows the list to two rows and back to all six, so the pictures show a list that has been
    // filtered and restored.
    state_.setTranscriptQuery(QStringLiteral("budget"));
    state_.setTranscriptQuery({});
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        settleLayouts();
        EXPECT_FALSE(test::isBlank(test::takeScreenshot(*tab, dark ? "memory-transcript-dark" : "memory-transcript-light")));
    }
    state_.setTranscriptQuery(QStringLiteral("budget"));
    // The loop ends in dark, so light has to be set again for the search picture.
    Appearance::shared().setOverride(false);
    settleLayouts();
    EXPECT_FALSE(test::isBlank(test::takeScreenshot(*tab, "memory-transcript-search-light")));
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
