/*
 * Drives a DailyDigestPlayer over fake platform players and checks what user actions, track ends
 * and failures do to its index, playing state and platform calls. A test builds the player on
 * makePlayer(), queues tracks with start(), then speaks for the platform through players.last() by
 * reporting ready, tick, end or fail. A reported end takes effect only when the event loop runs,
 * so tests wait or pump events before they look at the index. The last two tests lay a
 * DailyDigestPlayerSection over the player and look up its widgets by object name.
 */
#include "home/DailyDigestPlayer.h"
#include "home/views/DailyDigestPlayerSection.h"
#include "ui/ProgressSpinner.h"
#include "../memories/FakeMediaPlayer.h"
#include "support/RunTask.h"

#include <QCoroTimer>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>

using namespace keldra;
using namespace keldra::test;

namespace {

// Each track's player is made for its address; the test drives the fake platform players.
class DailyDigestPlayerTest : public ::testing::Test {
protected:
    // The returned factory notes the address before handing over to the fake, so `played` grows
    // only when a platform player is made. An item swapped into a living player shows up in that
    // fake's replacements instead. The lambda holds `this`, so a player must not outlive the
    // fixture.
    MediaPlayerFactory makePlayer()
    {
        return [this](const QUrl& url, MediaPlayer::Observer observer) {
            played.push_back(url);
            return players.factory()(url, std::move(observer));
        };
    }
    // The id fills the first two fields and ends the address, so equal ids give equal addresses
    // and an expectation can call track("one").url again.
    static DailyDigestTrack track(const char* id, std::optional<QString> threadId = std::nullopt)
    {
        return {QString::fromUtf8(id), QString::fromUtf8(id), std::move(threadId),
                QUrl(QStringLiteral("https://audio.example/") + QString::fromUtf8(id)), std::nullopt};
    }
    // Stopping first lets a second queue begin from nothing, so its first track comes through the
    // factory again. ASSERT_TRUE leaves this helper alone when it fails; the calling test goes on.
    void start(DailyDigestPlayer& player, std::vector<DailyDigestTrack> tracks)
    {
        player.stop();
        player.setTracks(std::move(tracks));
        player.setIndex(0);
        player.playCurrent();
        ASSERT_TRUE(player.hasPlatformPlayer());
    }

    std::vector<QUrl> played;
    FakeMediaPlayers players;
};

TEST_F(DailyDigestPlayerTest, PlaysTheQueueInOrderAndEmptiesAtTheEnd)
{
    DailyDigestPlayer player(makePlayer());
    start(player, {track("one"), track("two"), track("three", QStringLiteral("t3"))});
    EXPECT_EQ(played, (std::vector<QUrl>{track("one").url})) << "the player reads the address itself";
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(players.last().calls->plays, 1);

    // Pausing keeps the position; next from paused plays the next track.
    players.last().ready(10);
    // The fake's position reaches progress() through the player's own tick(): 4 of 10 seconds
    // gives 0.4.
    players.last().tick(4);
    player.tick();
    EXPECT_DOUBLE_EQ(player.progress(), 0.4);
    player.togglePlayPause();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(players.last().calls->pauses, 1);
    player.next();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.index(), 1);
    EXPECT_DOUBLE_EQ(player.progress(), 0);
    // The count is 2 because the same fake serves both tracks: one play from start(), one from
    // next(), which also ends the pause.
    EXPECT_EQ(players.last().calls->plays, 2);

    // The end is handled later, from the event loop, so the test waits for the new index instead
    // of reading it at once.
    players.last().end();
    ASSERT_TRUE(waitUntil([&] { return player.index() == 2 && player.hasPlatformPlayer(); }));
    ASSERT_NE(player.current(), nullptr);
    EXPECT_EQ(player.current()->threadId, "t3");
    // One platform player serves the queue; each later track only swaps its item.
    EXPECT_EQ(players.count(), 1);
    // "one" is missing from the replacements because its address came in when the player was made.
    EXPECT_EQ(players.last().calls->replacements, (std::vector<QUrl>{track("two").url, track("three").url}));
    players.last().end();
    ASSERT_TRUE(waitUntil([&] { return player.tracks().empty(); }));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.hasPlatformPlayer());
    EXPECT_FALSE(players.isAlive(0)) << "the stop releases the platform player";
    EXPECT_EQ(player.index(), 0);
}

// The pause button works before the item is ready, and the track stays paused until resumed.
TEST_F(DailyDigestPlayerTest, PausingBeforeTheItemIsReadyKeepsItPaused)
{
    DailyDigestPlayer player(makePlayer());
    start(player, {track("slow")});
    EXPECT_EQ(players.last().calls->plays, 1);
    player.togglePlayPause();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(players.last().calls->pauses, 1);
    // Readiness that arrives during a pause must not start playback. The count of 2 further down
    // proves it: one play from start(), one from the resume, none from ready().
    players.last().ready(10);
    EXPECT_FALSE(player.isPlaying());
    player.togglePlayPause();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(players.last().calls->plays, 2);

    // With nothing queued there is nothing to pause.
    player.stop();
    player.togglePlayPause();
    EXPECT_FALSE(player.isPlaying());
}

// A track that cannot play keeps both the index and the playing state, so the queue does not run
// through its tracks when audio fails.
TEST_F(DailyDigestPlayerTest, EndsOfEarlierTracksAndUnplayableTracksDoNotAdvance)
{
    DailyDigestPlayer player(makePlayer());
    start(player, {track("first"), track("second")});
    // The first queue's item ends, and the user starts another queue before the end is handled.
    players.last().end();
    start(player, {track("fresh"), track("later")});
    // That nothing happens cannot be waited for, so a fixed number of rounds gives the queued end
    // its chance to be delivered.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(player.index(), 0);
    EXPECT_EQ(played.back(), track("fresh").url);

    // A track whose audio cannot be had never advances, nor does one no player may open.
    players.last().fail();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.index(), 0);
    EXPECT_EQ(DailyDigestPlayer::timeText(player.durationSeconds()), "0:00");
    DailyDigestTrack local = track("local");
    local.url = QUrl(QStringLiteral("file:///etc/passwd"));
    const std::size_t madeBefore = played.size();
    // start() asserts a platform player and so cannot be used for this queue. The stop releases
    // the earlier player, so a new one would have to pass through the factory and show in
    // `played`.
    player.stop();
    player.setTracks({local, track("after")});
    player.playCurrent();
    EXPECT_EQ(played.size(), madeBefore) << "a file: address never reaches a player";
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.index(), 0);

    // Nor after a track the player held: it then holds nothing, and the earlier item is silent.
    start(player, {track("before"), local});
    // Taken before next(), so equal counts show that the swap to an empty address was not followed
    // by a play.
    const int playsBefore = players.last().calls->plays;
    player.next();
    EXPECT_EQ(players.last().calls->replacements, std::vector<QUrl>{QUrl()});
    EXPECT_EQ(players.last().calls->plays, playsBefore);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.index(), 1);
}

TEST_F(DailyDigestPlayerTest, SeeksWithinKnownDurationsAndCountsNaNAsZero)
{
    DailyDigestPlayer player(makePlayer());
    start(player, {track("one")});
    player.seek(0.5);
    EXPECT_TRUE(players.last().calls->seeks.empty()) << "the duration is not known yet";

    // Comparisons with NaN are false, so it can slip through range checks and spoil later sums;
    // the player has to report plain zeros for it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    players.last().ready(nan);
    players.last().tick(nan);
    player.tick();
    EXPECT_EQ(player.durationSeconds(), 0);
    EXPECT_EQ(player.currentSeconds(), 0);
    EXPECT_EQ(player.progress(), 0);

    // A later ready() with a real duration makes the same item seekable.
    players.last().ready(3725.4);
    player.tick();
    // The fraction is held to 0 to 1 and multiplied by the duration: 0.5 of 3725.4 is 1862.7, -1
    // goes to the start, 2 to the full 3725.4, and NaN to the start.
    for (const auto& [fraction, time] : std::vector<std::pair<double, double>>{{0.5, 1862.7}, {-1, 0}, {2, 3725.4}, {nan, 0}}) {
        player.seek(fraction);
        EXPECT_DOUBLE_EQ(players.last().calls->seeks.back(), time) << fraction;
    }
    // Seconds are rounded before they are split: 59.5 becomes 60 and reads "1:00", while 75.4
    // becomes 75 and reads "1:15". Minutes run on past 59, so 3725 seconds read "62:05".
    const std::pair<double, const char*> texts[] = {{3725.4, "62:05"}, {0.4, "0:00"}, {75.4, "1:15"}, {59.5, "1:00"},
                                                   {nan, "0:00"}, {-3, "0:00"}};
    for (const auto& [seconds, text] : texts)
        EXPECT_EQ(DailyDigestPlayer::timeText(seconds), text) << seconds;
}

// While the queue is gathered the play button holds a white spinner, not a symbol; on the last track
// the next button is its symbol at 0.4.
TEST_F(DailyDigestPlayerTest, TheSectionSpinsWhilePreparingAndFadesNextOnTheLastTrack)
{
    DailyDigestPlayer player(makePlayer());
    DailyDigestPlayerSection section(player, [] {}, [](const QString&, const QString&) {});
    section.resize(400, 120);
    section.show();
    auto* play = section.findChild<QPushButton*>(QStringLiteral("digest-play"));
    auto* spinner = section.findChild<ProgressSpinner*>(QStringLiteral("digest-play-spinner"));
    ASSERT_TRUE(play && spinner);
    // The third value is what changes between the two setValues() calls: true shows the spinner
    // and disables the button, false brings the symbol back.
    section.setValues({QStringLiteral("Listen to today's Threads"), true, true, std::nullopt});
    EXPECT_TRUE(spinner->isVisibleTo(&section));
    EXPECT_EQ(spinner->tint(), QColor(Qt::white));
    EXPECT_TRUE(play->icon().isNull()) << "no symbol stands in for the spinner";
    EXPECT_FALSE(play->isEnabled());
    section.setValues({QStringLiteral("Listen to today's Threads"), true, false, std::nullopt});
    EXPECT_FALSE(spinner->isVisibleTo(&section));
    EXPECT_FALSE(play->icon().isNull());

    start(player, {track("one"), track("two")});
    auto* next = section.findChild<QPushButton*>(QStringLiteral("digest-next"));
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->isEnabled());
    // No setValues() follows, so the section has to take the new index from the player itself.
    player.setIndex(1);
    EXPECT_FALSE(next->isEnabled());
    // The strongest alpha stands for the symbol's opacity, whatever its shape and softened edges.
    const auto strongestAlpha = [](const QPixmap& pixmap) {
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        int alpha = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                alpha = std::max(alpha, qAlpha(image.pixel(x, y)));
        return alpha;
    };
    // Measured against the normal symbol, not a fixed value: a strongest alpha of 255 asks for 102
    // when disabled, and the 2 allows for rounding.
    const int shown = strongestAlpha(next->icon().pixmap(QSize(14, 14), 1.0, QIcon::Normal));
    EXPECT_NEAR(strongestAlpha(next->icon().pixmap(QSize(14, 14), 1.0, QIcon::Disabled)), 0.4 * shown, 2);
}

// Under the card, the Thread link or else the note: each starts 4 points in; the link's arrow
// follows its title 4 points on.
TEST_F(DailyDigestPlayerTest, TheThreadLinkOrTheNoteShowsUnderTheCardFourPointsIn)
{
    DailyDigestPlayer player(makePlayer());
    DailyDigestPlayerSection section(player, [] {}, [](const QString&, const QString&) {});
    section.resize(400, 160);
    section.setValues({QStringLiteral("Listen to today's Threads"), true, false, QStringLiteral("Briefings only")});
    section.show();
    // Gives the left edge of the widget's contents in the section's coordinates, so inner margins
    // count. A missing or hidden widget gives nullopt, which cannot equal an inset.
    const auto leading = [&section](const char* name) {
        const auto* widget = section.findChild<QWidget*>(QString::fromLatin1(name));
        return widget && widget->isVisibleTo(&section) ? std::optional(widget->mapTo(&section, widget->contentsRect().topLeft()).x())
                                                     : std::nullopt;
    };
    // The note is set for both cases, so the first one shows that the link takes its place when
    // the track has a Thread.
    const struct {
        const char* what;
        std::optional<QString> threadId;
        std::optional<int> link;
        std::optional<int> note;
    } cases[] = {{"a track with a Thread", QStringLiteral("t1"), 4, std::nullopt}, {"a track without", std::nullopt, std::nullopt, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(player, {track("one", c.threadId)});
        // Layout changes arrive as posted events; positions read before this could be stale.
        QCoreApplication::processEvents();
        EXPECT_EQ(leading("digest-open-thread-title"), c.link);
        EXPECT_EQ(leading("digest-note"), c.note);
    }
    start(player, {track("one", QStringLiteral("t1"))});
    QCoreApplication::processEvents();
    const auto* title = section.findChild<QLabel*>(QStringLiteral("digest-open-thread-title"));
    const auto* arrow = section.findChild<QLabel*>(QStringLiteral("digest-open-thread-arrow"));
    ASSERT_TRUE(title && arrow);
    EXPECT_EQ(title->text(), "Open this Thread");
    // QRect::right() is the last column inside the rectangle, hence the extra 1: a title from 4 to
    // 103 with the arrow at 108 leaves 4 free columns.
    EXPECT_EQ(arrow->x() - title->geometry().right() - 1, 4);
    EXPECT_EQ(section.findChild<QPushButton*>(QStringLiteral("digest-open-thread"))->accessibleName(), "Open this Thread");
}

} // namespace
