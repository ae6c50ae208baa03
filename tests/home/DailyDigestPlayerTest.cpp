#include "home/DailyDigestPlayer.h"
#include "../memories/FakeMediaPlayer.h"
#include "support/RunTask.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>

using namespace keldra;
using namespace keldra::test;

namespace {

// Serves each track's bytes from a table; an address not in it fails like a refused fetch. A fetch
// may be held back until the test lets it go.
class DailyDigestPlayerTest : public ::testing::Test {
protected:
    DailyDigestPlayer::Fetch fetch()
    {
        return [this](QUrl url) -> QCoro::Task<std::optional<QByteArray>> {
            fetched.push_back(url);
            while (held.contains(url))
                co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            const auto found = audio.find(url);
            ++answered;
            co_return found == audio.end() ? std::nullopt : std::optional(found->second);
        };
    }
    MemoryMediaPlayerFactory makePlayer()
    {
        return [this](QByteArray bytes, MediaPlayer::Observer observer) {
            played.push_back(bytes);
            return players.factory()(QUrl(), std::move(observer));
        };
    }
    static DailyDigestTrack track(const char* id, std::optional<QString> threadId = std::nullopt)
    {
        return {QString::fromUtf8(id), QString::fromUtf8(id), std::move(threadId),
                QUrl(QStringLiteral("https://audio.example/") + QString::fromUtf8(id)), std::nullopt};
    }
    void start(DailyDigestPlayer& player, std::vector<DailyDigestTrack> tracks)
    {
        for (const auto& t : tracks)
            audio.emplace(t.url, t.id.toUtf8());
        player.stop();
        player.setTracks(std::move(tracks));
        player.setIndex(0);
        player.playCurrent();
        waitUntil([&] { return player.hasPlatformPlayer(); });
    }

    std::map<QUrl, QByteArray> audio;
    std::set<QUrl> held;
    std::vector<QUrl> fetched;
    std::size_t answered = 0;
    std::vector<QByteArray> played;
    FakeMediaPlayers players;
};

TEST_F(DailyDigestPlayerTest, PlaysTheQueueInOrderFromMemoryAndEmptiesAtTheEnd)
{
    DailyDigestPlayer player(fetch(), makePlayer());
    start(player, {track("one"), track("two"), track("three", QStringLiteral("t3"))});
    EXPECT_EQ(played, (std::vector<QByteArray>{"one"})) << "the bytes reach the player, no address";
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(players.last().calls->plays, 1);

    // Pausing keeps the position; next from paused plays the next track.
    players.last().ready(10);
    players.last().tick(4);
    player.tick();
    EXPECT_DOUBLE_EQ(player.progress(), 0.4);
    player.togglePlayPause();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(players.last().calls->pauses, 1);
    player.next();
    ASSERT_TRUE(waitUntil([&] { return played.size() == 2 && player.hasPlatformPlayer(); }));
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.index(), 1);
    EXPECT_DOUBLE_EQ(player.progress(), 0);

    players.last().end();
    ASSERT_TRUE(waitUntil([&] { return player.index() == 2 && player.hasPlatformPlayer(); }));
    ASSERT_NE(player.current(), nullptr);
    EXPECT_EQ(player.current()->threadId, "t3");
    players.last().end();
    ASSERT_TRUE(waitUntil([&] { return player.tracks().empty(); }));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.hasPlatformPlayer());
    EXPECT_EQ(player.index(), 0);
}

// The pause button works before the audio is in: the track then arrives paused, and resuming plays it.
TEST_F(DailyDigestPlayerTest, PausingWhileATrackDownloadsStartsItPaused)
{
    DailyDigestPlayer player(fetch(), makePlayer());
    const DailyDigestTrack slow = track("slow");
    audio.emplace(slow.url, "slow");
    held.insert(slow.url);
    player.setTracks({slow});
    player.playCurrent();
    ASSERT_TRUE(waitUntil([&] { return fetched.size() == 1; }));
    player.togglePlayPause();
    EXPECT_FALSE(player.isPlaying());
    held.clear();
    ASSERT_TRUE(waitUntil([&] { return player.hasPlatformPlayer(); }));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(players.last().calls->plays, 0);
    player.togglePlayPause();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(players.last().calls->plays, 1);

    // With nothing queued there is nothing to pause.
    player.stop();
    player.togglePlayPause();
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(DailyDigestPlayerTest, StaleFetchesAndEndsOfEarlierTracksAreDropped)
{
    DailyDigestPlayer player(fetch(), makePlayer());
    const DailyDigestTrack slow = track("slow");
    audio.emplace(slow.url, "slow");
    held.insert(slow.url);
    player.setTracks({slow});
    player.playCurrent();
    ASSERT_TRUE(waitUntil([&] { return fetched.size() == 1; }));
    // The user starts another queue before the first track's audio came.
    start(player, {track("fresh")});
    held.clear();
    ASSERT_TRUE(waitUntil([&] { return answered == 2; })) << "the slow fetch came back late";
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(played, (std::vector<QByteArray>{"fresh"}));

    // A track whose audio cannot be had never advances.
    DailyDigestPlayer dead(fetch(), makePlayer());
    dead.setTracks({track("gone"), track("after")});
    dead.playCurrent();
    ASSERT_TRUE(waitUntil([&] { return fetched.size() == 3; }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(dead.isPlaying());
    EXPECT_EQ(dead.index(), 0);
    EXPECT_EQ(DailyDigestPlayer::timeText(dead.durationSeconds()), "0:00");
}

TEST_F(DailyDigestPlayerTest, SeeksWithinKnownDurationsAndCountsNaNAsZero)
{
    DailyDigestPlayer player(fetch(), makePlayer());
    start(player, {track("one")});
    player.seek(0.5);
    EXPECT_TRUE(players.last().calls->seeks.empty()) << "the duration is not known yet";

    const double nan = std::numeric_limits<double>::quiet_NaN();
    players.last().ready(nan);
    players.last().tick(nan);
    player.tick();
    EXPECT_EQ(player.durationSeconds(), 0);
    EXPECT_EQ(player.currentSeconds(), 0);
    EXPECT_EQ(player.progress(), 0);

    players.last().ready(3725.4);
    player.tick();
    for (const auto& [fraction, time] : std::vector<std::pair<double, double>>{{0.5, 1862.7}, {-1, 0}, {2, 3725.4}, {nan, 0}}) {
        player.seek(fraction);
        EXPECT_DOUBLE_EQ(players.last().calls->seeks.back(), time) << fraction;
    }
    const std::pair<double, const char*> texts[] = {{3725.4, "62:05"}, {0.4, "0:00"}, {75.4, "1:15"}, {59.5, "1:00"},
                                                   {nan, "0:00"}, {-3, "0:00"}};
    for (const auto& [seconds, text] : texts)
        EXPECT_EQ(DailyDigestPlayer::timeText(seconds), text) << seconds;
}

} // namespace
