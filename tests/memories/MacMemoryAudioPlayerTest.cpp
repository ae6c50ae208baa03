/*
 * Drives a MacMemoryAudioPlayer through loading, playing, seeking, failure and recovery, with
 * scripted backend answers, fake media players and a clock the test advances. A test queues an
 * answer, starts the load and then plays the media's part by calling ready, tick, fail or end on
 * the newest fake. Answers must be queued before the step that sends the request, be it a load, a
 * play near expiry or a failure. Each reload makes another fake, so players.last() has to be read
 * again once awaitPlayer has returned. What the player did is read from its own state, the calls
 * the fake recorded, the requests the backend saw and the entries of the remote log.
 */
#include "FakeMediaPlayer.h"

#include "api/models/TranscriptSegmentDTO.h"
#include "core/JsonCoder.h"
#include "support/SplitRemoteLog.h"
#include "memories/MacMemoryAudioPlayer.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace keldra {
namespace {

using namespace std::chrono_literals;
using Availability = MacMemoryAudioPlayer::Availability;
using test::FakeMediaPlayer;

constexpr char memoryId[] = "mem-demo-1";
// Contains memoryId. Scripted answers and the request count both go by this exact path, so the two
// constants must change together.
constexpr char audioPath[] = "/api/private/mobile/memories/mem-demo-1/audio";
// The signature is an easily found marker: the log test searches the logged fields for it.
const QString signedAddress = QStringLiteral("https://storage.example/memory-audio/a.m4a?signature=SECRET-SIG");

// Keeps the entries handed to the outside log, with their fields.
class PlaybackLog final : public test::SplitRemoteLog {
public:
    struct Entry {
        QString message;
        QString category;
        QMap<QString, QString> fields;
    };

    // A plain entry gets an empty field map, so tests can walk all entries alike.
    void logged(Level, const QString& message, const QString& category, const std::optional<QString>&) override
    {
        entries.push_back({message, category, {}});
    }
    // Checks the level on the spot: an entry with fields at any level but warning fails the test
    // that is running.
    void fielded(Level level, const QString& message, const QString& category,
        const QMap<QString, QString>& keyValues) override
    {
        EXPECT_EQ(level, Level::warning);
        entries.push_back({message, category, keyValues});
    }
    // Events are dropped, so messages() lists log lines alone and can be compared as a whole.
    void evented(const QString&, const QString&) override {}

    QStringList messages() const
    {
        QStringList all;
        for (const Entry& entry : entries)
            all << entry.message;
        return all;
    }

    std::vector<Entry> entries;
};

// The player is declared last because it is built from the clock and the fakes' factory and its
// lookup reads localFile. It is therefore also the first to be destroyed, while all of these still
// exist.
class MacMemoryAudioPlayerTest : public ::testing::Test {
protected:
    MacMemoryAudioPlayerTest()
        : player({&clock, players.factory(),
              [this](QString, std::shared_ptr<AppDatabase>) -> QCoro::Task<std::optional<QUrl>> {
                  // Read when the lookup runs, not when the player is built, so a test sets
                  // localFile before it loads. Left empty, it sends the player to the backend.
                  const std::optional<QUrl> found = localFile;
                  co_return found;
              }})
    {
        // The log member already exists here, since members are initialised before the
        // constructor's body runs.
        RemoteLog::install(log);
    }
    // The destructor's body runs before the members go, so the log is uninstalled before the
    // player is destroyed.
    ~MacMemoryAudioPlayerTest() override { RemoteLog::install(nullptr); }

    // The backend's next answers for the memory's audio: an address and its expiry.
    void scriptAudio(const QString& url, const std::optional<QString>& expiresAt = std::nullopt, int times = 1)
    {
        // Without an expiry the key is left out altogether, not sent as null.
        json::Json body{{"url", url.toStdString()}, {"contentType", "audio/mp4"}};
        if (expiresAt)
            body["expiresAt"] = expiresAt->toStdString();
        // The server's fault injection also serves good answers: with status 200 the body is
        // simply the reply, and it is used up after the given number of requests.
        devserver::Fault fault;
        fault.status = 200;
        fault.body = body.dump();
        backend.server().failNext("GET", audioPath, fault, times);
    }

    // Counted from the test clock, the one the player was given, so moving that clock brings the
    // expiry nearer without any real waiting.
    QString expiryIn(std::chrono::seconds ahead) const
    {
        return timestamp::formatInternetDateTime(clock.now() + ahead);
    }

    int audioRequests()
    {
        int count = 0;
        // && binds tighter than ?:, so this adds 1 when both the method and the path match.
        for (const auto& request : backend.server().requests())
            count += request.method == "GET" && request.path == audioPath ? 1 : 0;
        return count;
    }

    // Loads the memory and waits until its first player is made or the load ended without one.
    void loadMemory()
    {
        // Counted beforehand because a test may load several times, and a player from an earlier
        // round must not end this wait.
        const int before = players.count();
        player.load(QString::fromLatin1(memoryId), backend.sharedClient(), nullptr);
        // Either outcome ends the wait: a new player, while still loading, or a load that gave up.
        // This relies on load() having set the loading state by the time it returns; an idle
        // player would end the wait at once.
        ASSERT_TRUE(test::waitUntil(
            [&] { return players.count() > before || player.availability() != Availability::loading; }));
    }

    // Waits for the player that a reload makes.
    bool awaitPlayer(int count)
    {
        // count is the total made so far, including players already destroyed. Becoming
        // unavailable ends the wait early, and the second comparison then turns that into false
        // instead of leaving the test to time out.
        return test::waitUntil([&] { return players.count() >= count || player.availability() == Availability::unavailable; })
            && players.count() >= count;
    }

    // A memory ready to play from the backend's address, no expiry.
    void loadReady(double duration = 300)
    {
        // The order matters: the answer is queued, the load fetches it and makes the fake, and
        // then the fake's report of a duration makes the player ready.
        scriptAudio(signedAddress);
        loadMemory();
        players.last().ready(duration);
        ASSERT_EQ(player.availability(), Availability::ready);
    }

    test::TestBackend backend;
    test::TestClock clock;
    test::FakeMediaPlayers players;
    std::optional<QUrl> localFile;
    std::shared_ptr<PlaybackLog> log = std::make_shared<PlaybackLog>();
    MacMemoryAudioPlayer player;
};

TEST_F(MacMemoryAudioPlayerTest, LocalRecordingPlaysWithoutExpiryAndAFailureRecoversFromTheBackend)
{
    localFile = QUrl::fromLocalFile(QStringLiteral("/home/user/Recordings/recording-1.m4a"));
    // The lookup's file is used directly: a player is made with no request to the backend. It
    // still counts as loading until the media itself reports ready.
    loadMemory();
    ASSERT_EQ(players.count(), 1);
    EXPECT_EQ(players.last().url, *localFile);
    EXPECT_EQ(audioRequests(), 0);
    EXPECT_EQ(player.availability(), Availability::loading);
    players.last().ready(300);
    EXPECT_EQ(player.availability(), Availability::ready);
    EXPECT_EQ(player.duration(), 300);
    EXPECT_EQ(player.urlExpiry(), std::nullopt);

    player.play();
    EXPECT_TRUE(player.isPlaying());
    // 42 s is the position that has to survive the failure.
    players.last().tick(42);
    scriptAudio(signedAddress);
    players.last().failToPlayToEnd();
    EXPECT_EQ(player.availability(), Availability::loading);
    ASSERT_TRUE(awaitPlayer(2));
    EXPECT_EQ(players.last().url, QUrl(signedAddress));
    // The failed player is released once its successor is made.
    EXPECT_FALSE(players.isAlive(0));
    players.last().ready(300);
    // The new player gets one seek to 42 and one play, because the old one was playing when it
    // failed.
    EXPECT_EQ(players.last().calls->seeks, std::vector<double>{42});
    EXPECT_EQ(players.last().calls->plays, 1);
    EXPECT_TRUE(player.isPlaying());
}

TEST_F(MacMemoryAudioPlayerTest, ALookupAnswerThatIsNoLocalFileFallsBackToTheBackend)
{
    // The lookup did give an answer here, but its scheme is not a local file's, so it is passed
    // over and the one request goes to the backend.
    localFile = QUrl(QStringLiteral("https://elsewhere.example/recording.m4a"));
    scriptAudio(signedAddress);
    loadMemory();
    EXPECT_EQ(audioRequests(), 1);
    EXPECT_EQ(players.last().url, QUrl(signedAddress));
}

TEST_F(MacMemoryAudioPlayerTest, ExpiryParsesWithAndWithoutFractionalSeconds)
{
    const QString whole = expiryIn(600s);
    QString fractional = whole;
    // Turns an ending of 00Z into 00.250Z, a quarter of a second later than the whole time.
    fractional.replace(QLatin1Char('Z'), QStringLiteral(".250Z"));
    struct Row {
        const char* name;
        std::optional<QString> text;
        std::optional<Timestamp> expected;
    };
    const Row rows[] = {
        {"whole seconds", whole, clock.now() + 600s},
        {"fractional seconds", fractional, clock.now() + 600s + 250ms},
        {"unreadable", QStringLiteral("tomorrow"), std::nullopt},
        {"absent", std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Needed between rows: the memory is still loading from the row before, and loading it
        // again in that state does nothing.
        player.reset();
        scriptAudio(signedAddress, row.text);
        loadMemory();
        // An unreadable expiry is treated like an absent one. The address is still used, with no
        // expiry known.
        EXPECT_EQ(player.urlExpiry(), row.expected);
    }
}

TEST_F(MacMemoryAudioPlayerTest, AnAddressExpiringWithin120SecondsReloadsOnceThenIsUnavailable)
{
    // Expiry is weighed against 120 s when play is asked for: 130 s ahead is enough, and the play
    // goes straight to the media.
    scriptAudio(signedAddress, expiryIn(130s));
    loadMemory();
    players.last().ready(300);
    player.play();
    EXPECT_EQ(players.last().calls->plays, 1) << "130 s ahead plays at once";
    player.pause();

    clock.advance(30s); // 100 s left
    players.last().tick(12);
    // The replacement has just 100 s as well, so the reload does not help.
    scriptAudio(signedAddress, expiryIn(100s));
    player.play();
    EXPECT_EQ(player.availability(), Availability::loading);
    ASSERT_TRUE(awaitPlayer(2));
    EXPECT_EQ(audioRequests(), 2);
    // The fresh address expires as soon: it is played no further, and not reloaded again.
    players.last().ready(300);
    // The expiry is checked again when the new player is ready. Having reloaded once for it, the
    // player gives up, which keeps a backend that hands out short-lived addresses from causing an
    // endless loop.
    EXPECT_EQ(player.availability(), Availability::unavailable);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(players.last().calls->plays, 0);
    player.play();
    // Gives a request that play() might wrongly have started the chance to go out before it is
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(audioRequests(), 2);
}

TEST_F(MacMemoryAudioPlayerTest, AnExpiryReloadPlaysFromThePositionWhenTheNewAddressLasts)
{
    // An address with under 120 s left is still accepted by the load; the reload comes with
    // play().
    scriptAudio(signedAddress, expiryIn(100s));
    loadMemory();
    players.last().ready(300);
    players.last().tick(12);
    scriptAudio(signedAddress, expiryIn(3600s));
    player.play();
    ASSERT_TRUE(awaitPlayer(2));
    players.last().ready(300);
    EXPECT_EQ(player.availability(), Availability::ready);
    // The position was 12 s, though nothing had played yet. The play that was asked for is carried
    // out once the new player is ready.
    EXPECT_EQ(players.last().calls->seeks, std::vector<double>{12});
    EXPECT_EQ(players.last().calls->plays, 1);
}

// The first load and a reload alike: an address that does not parse, or that we do not play,
// leaves the memory unavailable instead of loading for ever.
TEST_F(MacMemoryAudioPlayerTest, OnlyHttpsOrLoopbackAddressesPlay)
{
    struct Row {
        const char* url;
        bool plays;
    };
    // Plain http passes for the loopback hosts alone, in their IPv4, IPv6 and named forms. A host
    // that merely is reachable by http does not, nor do other schemes, a malformed address or an
    // empty one.
    const Row rows[] = {
        {"https://storage.example/a.m4a?sig=1", true},
        {"http://127.0.0.1:9/a.m4a", true},
        {"http://[::1]:9/a.m4a", true},
        {"http://localhost:9/a.m4a", true},
        {"http://storage.example/a.m4a", false},
        {"file:///home/user/.ssh/id_rsa", false},
        {"ftp://storage.example/a.m4a", false},
        {"https://[broken", false},
        {"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        player.reset();
        const int before = players.count();
        scriptAudio(QString::fromLatin1(row.url));
        loadMemory();
        // A refused address must not even reach the media: no player is made. An accepted one
        // leaves the memory loading, since this fake is never reported ready.
        EXPECT_EQ(players.count() > before, row.plays);
        EXPECT_EQ(player.availability(), row.plays ? Availability::loading : Availability::unavailable);
    }

    player.reset();
    loadReady();
    players.last().tick(5);
    // The recovery's answer passes through the same check as the first load's.
    scriptAudio(QStringLiteral("file:///etc/passwd"));
    players.last().fail();
    EXPECT_TRUE(test::waitUntil([&] { return player.availability() == Availability::unavailable; }));
    // Four players from the accepted rows and one from loadReady(); the refused reload adds none.
    EXPECT_EQ(players.count(), 5);
}

TEST_F(MacMemoryAudioPlayerTest, ABackendErrorMakesItUnavailableAndALaterLoadTriesAgain)
{
    devserver::Fault fault;
    fault.status = 500;
    backend.server().failNext("GET", audioPath, fault);
    loadMemory();
    EXPECT_EQ(player.availability(), Availability::unavailable);
    EXPECT_EQ(players.count(), 0);

    scriptAudio(signedAddress);
    // No reset is needed here: a memory that became unavailable can be loaded again by the same
    // id, unlike one that is still loading.
    loadMemory();
    EXPECT_EQ(players.count(), 1);
    const int requests = audioRequests();
    player.load(QString::fromLatin1(memoryId), backend.sharedClient(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(audioRequests(), requests) << "loading the memory already loading does nothing";
}

TEST_F(MacMemoryAudioPlayerTest, TwoRecoveriesThenUnavailableUnlessPlayingStayedHealthy)
{
    loadReady();
    // More answers than the test should use. A third recovery would find one waiting, so it is the
    // player's own limit that stops it and not a lack of replies.
    scriptAudio(signedAddress, std::nullopt, 10);
    player.play();
    players.last().fail();
    ASSERT_TRUE(awaitPlayer(2));
    players.last().ready(300);
    // An item that fails and one that cannot play to its end draw on the same count of recoveries.
    players.last().failToPlayToEnd();
    ASSERT_TRUE(awaitPlayer(3));
    players.last().ready(300);
    EXPECT_EQ(player.recoveryAttempts(), 2);
    players.last().failToPlayToEnd();
    // Read without waiting: the third failure gives up at once. The three requests are the first
    // load and two recoveries.
    EXPECT_EQ(player.availability(), Availability::unavailable);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(audioRequests(), 3);

    // More than 10 s of playing after a recovery starts the count again.
    player.reset();
    loadReady();
    player.play();
    players.last().fail();
    // The count is read after fail() but before the backend's answer can arrive, as that takes a
    // turn of the event loop. The new player is therefore not yet included.
    ASSERT_TRUE(awaitPlayer(players.count() + 1));
    players.last().ready(300);
    EXPECT_EQ(player.recoveryAttempts(), 1);
    // The limit is strict. At exactly 10 s the attempt still counts; one second later, at 11 s,
    // the next tick clears it.
    clock.advance(10s);
    players.last().tick(20);
    EXPECT_EQ(player.recoveryAttempts(), 1) << "10 s is not more than 10 s";
    clock.advance(1s);
    players.last().tick(21);
    EXPECT_EQ(player.recoveryAttempts(), 0);
}

TEST_F(MacMemoryAudioPlayerTest, AFailureWhilePausedReloadsWithoutPlaying)
{
    loadReady();
    player.play();
    players.last().tick(30);
    player.pause();
    scriptAudio(signedAddress);
    players.last().fail();
    ASSERT_TRUE(awaitPlayer(2));
    players.last().ready(300);
    EXPECT_EQ(player.availability(), Availability::ready);
    // The position is restored as it is after a failure during play, but the pause is kept too:
    // the new player is sought to 30 and not started.
    EXPECT_EQ(players.last().calls->seeks, std::vector<double>{30});
    EXPECT_EQ(players.last().calls->plays, 0);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(MacMemoryAudioPlayerTest, ProblemsGoToTheRemoteLogWithoutTheAddress)
{
    loadReady();
    player.play();
    players.last().tick(12.34);
    players.last().stall();
    // Every stall is logged, but the second report of the same unexpected pause is not, which
    // makes four messages in all with the failure.
    players.last().stall();
    players.last().report(MediaPlayer::TimeControlStatus::paused);
    players.last().report(MediaPlayer::TimeControlStatus::paused);
    player.pause(); // asked for: not reported
    scriptAudio(signedAddress);
    players.last().fail();
    EXPECT_EQ(log->messages(), (QStringList{"Playback stalled", "Playback stalled", "Playback paused unexpectedly",
                                   "Playback failed: item failed"}));
    const PlaybackLog::Entry& failure = log->entries.back();
    EXPECT_EQ(failure.category, "Playback");
    EXPECT_EQ(failure.fields.value("memoryId"), memoryId);
    // Times are written with one decimal: 12.34 becomes 12.3 and 300 becomes 300.0.
    EXPECT_EQ(failure.fields.value("time"), "12.3");
    EXPECT_EQ(failure.fields.value("duration"), "300.0");
    // The failure is logged before the recovery it leads to is counted.
    EXPECT_EQ(failure.fields.value("recoveryAttempts"), "0");
    EXPECT_EQ(failure.fields.value("errorDomain"), "QMediaPlayer");
    EXPECT_EQ(failure.fields.value("errorCode"), "2");
    for (const auto& entry : log->entries) {
        for (const QString& value : entry.fields)
            EXPECT_FALSE(value.contains(QLatin1String("SECRET-SIG")));
    }
    // The failure above has started a reload; it is seen through before the test ends.
    ASSERT_TRUE(awaitPlayer(2));
}

TEST_F(MacMemoryAudioPlayerTest, TheActiveSegmentFollowsTheTime)
{
    loadReady(20);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The second value is the start and the third the end. The list is out of order on purpose:
    // index keeps the place in the list as given, so sorting by start gives 1, 2, 0, and c at
    // place 2 would be 2's neighbour only in the given order.
    player.setSegments({{std::nullopt, 12, std::nullopt, "d"}, {std::nullopt, 0, 4, "a"},
        {std::nullopt, 8, std::nullopt, "b"}, {std::nullopt, std::nullopt, std::nullopt, "c"}});
    // Positions 0..3 as given; sorted by start, the one without a start left out.
    ASSERT_EQ(player.timings().size(), 3u);
    EXPECT_EQ(player.timings()[0].index, 1);
    EXPECT_EQ(player.timings()[2].index, 0);
    player.setSegments({{std::nullopt, 0, 4, "a"}, {std::nullopt, 8, std::nullopt, "b"},
        {std::nullopt, std::nullopt, std::nullopt, "c"}, {std::nullopt, 12, std::nullopt, "d"}});
    // Segment a ends at 4 but is held a little longer: 4.5 still gives 0, 5.6 gives none. A
    // segment without an end lasts until the next start, so 11.9 gives 1 and 12 gives 3. The NaN
    // row must follow one that gave 0, since it shows that the earlier value stays.
    const std::pair<double, std::optional<int>> rows[] = {
        {4.5, 0}, {5.6, std::nullopt}, {7.9, std::nullopt}, {8.5, 1}, {11.9, 1}, {12, 3}, {20, 3}, {0, 0},
        {nan, 0}, {-3, 0},
    };
    for (const auto& [time, index] : rows) {
        SCOPED_TRACE(time);
        players.last().tick(time);
        EXPECT_EQ(player.activeSegmentIndex(), index);
    }
    EXPECT_EQ(player.currentTime(), 0) << "a NaN tick is ignored, a negative one counts as 0";

    player.setSegments({{std::nullopt, 5, 6, "late"}});
    // The time is still 0 and no tick has come, so setting the segments works out the active one
    // again by itself.
    EXPECT_EQ(player.activeSegmentIndex(), std::nullopt) << "before the first start";
}

TEST_F(MacMemoryAudioPlayerTest, PlayFromASegmentSeeksAndPlaysOrPausesTheOnePlaying)
{
    loadReady(20);
    player.setSegments({{std::nullopt, 0, 4, "a"}, {std::nullopt, 8, std::nullopt, "b"},
        {std::nullopt, std::nullopt, std::nullopt, "c"}});
    FakeMediaPlayer& item = players.last();
    // The argument is the place in the list as given; segment 1 starts at 8.
    player.play(1);
    EXPECT_EQ(item.calls->seeks, std::vector<double>{8});
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.activeSegmentIndex(), 1);
    player.play(1);
    EXPECT_FALSE(player.isPlaying());
    // After the pause the segment is started from its beginning again, with a second seek to 8,
    // and not simply resumed.
    player.play(1);
    EXPECT_EQ(item.calls->seeks, (std::vector<double>{8, 8}));
    EXPECT_TRUE(player.isPlaying());
    // Place 2 has no start and place 7 does not exist; neither may seek.
    player.play(2);
    player.play(7);
    EXPECT_EQ(item.calls->seeks.size(), 2u) << "no timing, nothing happens";
}

TEST_F(MacMemoryAudioPlayerTest, SeeksAndRatesAreClamped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    player.seek(500);
    EXPECT_EQ(player.currentTime(), 500) << "no duration yet: not clamped above";
    loadReady(300);
    // Finite times are held between 0 and the duration. Infinity is not treated as a very large
    // time: like NaN it lands on 0, not on 300.
    const std::pair<double, double> seeks[] = {{-5, 0}, {500, 300}, {nan, 0}, {inf, 0}, {-inf, 0}, {42.5, 42.5}};
    for (const auto& [asked, landed] : seeks) {
        SCOPED_TRACE(asked);
        player.seek(asked);
        EXPECT_EQ(player.currentTime(), landed);
        EXPECT_EQ(players.last().calls->seeks.back(), landed);
    }

    // The order matters: NaN, infinity, zero and negative rates are refused and leave the 1.5 from
    // the first row. A huge but finite rate is accepted and cut to 16.
    const std::pair<double, double> rates[] = {{1.5, 1.5}, {nan, 1.5}, {inf, 1.5}, {0, 1.5}, {-2, 1.5}, {1e300, 16}, {0.75, 0.75}};
    for (const auto& [asked, kept] : rates) {
        SCOPED_TRACE(asked);
        player.setPlaybackRate(asked);
        EXPECT_EQ(player.playbackRate(), kept);
        // The fake records a float, so the expected value is narrowed the same way before
        // comparing.
        EXPECT_EQ(players.last().calls->defaultRate, float(kept));
    }
    EXPECT_TRUE(players.last().calls->rates.empty()) << "paused: only the default rate changes";
    player.play();
    player.setPlaybackRate(2);
    // While playing, a new rate goes to the media at once. Starting to play set none by itself, so
    // this is the one entry.
    EXPECT_EQ(players.last().calls->rates, std::vector<float>{2});
}

TEST_F(MacMemoryAudioPlayerTest, TheEndKeepsThePositionAndPlayingAtTheEndRestarts)
{
    loadReady(300);
    player.play();
    players.last().tick(300);
    players.last().end();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.currentTime(), 300);
    // Reaching the end counts as a pause that was asked for, the kind that is not logged as
    // unexpected.
    EXPECT_TRUE(player.pauseWasRequested());

    // How near the end counts as being at it lies between 0.04 and 0.06 s: from 299.96 play starts
    // again at 0, from 299.94 it goes on from there.
    const std::pair<double, bool> rows[] = {{300 - 0.04, true}, {300 - 0.06, false}};
    for (const auto& [at, restarts] : rows) {
        SCOPED_TRACE(at);
        players.last().calls->seeks.clear();
        player.seek(at);
        player.play();
        EXPECT_EQ(player.currentTime(), restarts ? 0 : at);
        player.pause();
    }
}

TEST_F(MacMemoryAudioPlayerTest, ResetForgetsTheMemoryButKeepsTimingsAndRate)
{
    loadReady(20);
    player.setSegments({{std::nullopt, 0, 4, "a"}});
    player.setPlaybackRate(1.25);
    players.last().tick(2);
    ASSERT_EQ(player.activeSegmentIndex(), 0);
    player.reset();
    EXPECT_EQ(player.availability(), Availability::idle);
    EXPECT_EQ(player.duration(), 0);
    EXPECT_EQ(player.currentTime(), 0);
    // The segment's timing is kept and covers 0, but with no memory loaded nothing is active.
    EXPECT_EQ(player.activeSegmentIndex(), std::nullopt);
    EXPECT_EQ(player.timings().size(), 1u);
    EXPECT_EQ(player.playbackRate(), 1.25);
    EXPECT_FALSE(players.isAlive(0));
    // With no memory there is nothing to play, and asking must not make a player.
    player.play();
    EXPECT_EQ(players.count(), 1);

    // A reply that arrives after a reset is dropped.
    devserver::Fault slow;
    // Long enough for the reset to come first. The answer is a valid one and would make a second
    // player if it were not dropped.
    slow.delay = 200ms;
    slow.status = 200;
    slow.body = json::Json{{"url", signedAddress.toStdString()}}.dump();
    backend.server().failNext("GET", audioPath, slow);
    player.load(QString::fromLatin1(memoryId), backend.sharedClient(), nullptr);
    player.reset();
    // The condition is never true, so this simply keeps waiting for 500 ms, well past the reply's
    // 200 ms.
    test::waitUntil([] { return false; }, 500ms); // the slow reply arrives meanwhile
    EXPECT_EQ(players.count(), 1);
    EXPECT_EQ(player.availability(), Availability::idle);
}

} // namespace
} // namespace keldra
