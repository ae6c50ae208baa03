/*
 * Checks the player's queue rules without any sound: filters and search, speeds, time text,
 * seeking, selection and the choice of playable addresses. Most tests load the same four tracks
 * into a new ThreadsPlayerState that has no API client, so a selection gets no further than its
 * log lines. Resolving a selection happens later on the event loop, which is why the tests that
 * look at it capture the output and wait for a "[TTS]" line.
 */
#include "core/AudioAddress.h"
#include "threads/ThreadsPlayerState.h"

#include "support/OutputCapture.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace keldra;

namespace {

ThreadTrack track(const char* id, const char* title, const char* summary = "", bool favorite = false)
{
    ThreadTrack t;
    t.id = QString::fromLatin1(id);
    t.title = QString::fromUtf8(title);
    t.summary = QString::fromUtf8(summary);
    t.isFavorite = favorite;
    // With "none" and no address, a selected track would need speech rendered first, so no player
    // comes up in these tests.
    t.ttsStatus = QStringLiteral("none");
    return t;
}

QStringList ids(const std::vector<ThreadTrack>& tracks)
{
    QStringList result;
    for (const ThreadTrack& t : tracks)
        result << t.id;
    return result;
}

// The expected results rest on this data: B and C are the favourites, and "budget" stands in A's
// title but only in C's summary.
std::vector<ThreadTrack> queue()
{
    return {track("A", "Q3 budget", "numbers"), track("B", "Hiring", "two roles", true),
        track("C", "Offsite", "venue and budget", true), track("D", "Launch", "press")};
}

} // namespace

TEST(ThreadsPlayerQueueTest, FiltersAndSearchKeepQueueOrder)
{
    struct Case {
        const char* name;
        size_t queueSize;
        QString filter;
        QString search;
        QStringList expected;
    };
    // Filter names match by exact case, and an unknown name shows the whole queue. "Recent" goes
    // by position, not by date: it takes the first three tracks.
    const std::vector<Case> cases{
        {"all", 4, "All", "", {"A", "B", "C", "D"}},
        {"starred", 4, "Starred", "", {"B", "C"}},
        {"starred in lower case shows all", 4, "starred", "", {"A", "B", "C", "D"}},
        {"recent keeps the first three of four", 4, "Recent", "", {"A", "B", "C"}},
        {"recent keeps all of three", 3, "Recent", "", {"A", "B", "C"}},
        {"search over title then summary, trimmed and folded", 4, "All", "  BUDGET\n", {"A", "C"}},
        {"white space filters nothing", 4, "All", " \t ", {"A", "B", "C", "D"}},
        {"search within starred", 4, "Starred", "venue", {"C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadsPlayerState state;
        auto tracks = queue();
        // Cuts from the end, so size 3 leaves A, B and C. A size above 4 would add blank tracks.
        tracks.resize(c.queueSize);
        state.setTracks(tracks);
        state.setActiveFilter(c.filter);
        state.setSearchText(c.search);
        EXPECT_EQ(ids(state.filteredTracks()), c.expected);
    }
}

TEST(ThreadsPlayerQueueTest, SpeedsListedInOrderWithTheirRates)
{
    std::vector<float> rates;
    for (const PlaybackSpeed speed : playback_speed::allCases)
        rates.push_back(playback_speed::rate(speed));
    // The order counts as well as the values: the speed box in ThreadsPlayerControlsTest picks
    // index 3 and expects slow. All four rates are exact in binary, so comparing floats with ==
    // holds.
    EXPECT_EQ(rates, (std::vector<float>{1.0f, 1.25f, 1.5f, 0.75f}));
    EXPECT_EQ(ThreadsPlayerState().playbackSpeed(), PlaybackSpeed::normal);
}

TEST(ThreadsPlayerQueueTest, ElapsedTimeAndSeekClamping)
{
    EXPECT_EQ(playbackTimeText(75), "1:15");
    // Minutes are not carried into hours.
    EXPECT_EQ(playbackTimeText(3600), "60:00");
    EXPECT_EQ(playbackTimeText(0), "0:00");

    ThreadsPlayerState state;
    EXPECT_EQ(state.elapsedText(), "0:00");
    auto tracks = queue();
    tracks[0].durationSeconds = 100;
    state.setTracks(tracks);
    state.play(0);
    // Out-of-range values are clamped to 0 and 1, and NaN ends at 1. The 0.456 must stay last, as
    // the elapsed time below is read from it.
    for (const auto& [asked, expected] : std::vector<std::pair<double, double>>{
             {1.7, 1.0}, {-0.2, 0.0}, {std::numeric_limits<double>::quiet_NaN(), 1.0}, {0.456, 0.456}}) {
        state.seek(asked);
        EXPECT_DOUBLE_EQ(state.progress(), expected);
    }
    // 0.456 of 100 seconds is 45.6, cut down to 45 and not rounded up.
    EXPECT_EQ(state.elapsedText(), "0:45");
    EXPECT_EQ(state.player(), nullptr);
}

TEST(ThreadsPlayerQueueTest, SelectionFollowsTheQueue)
{
    test::OutputCapture output;
    ThreadsPlayerState state;
    // With an empty queue, toggling and playing an index are both ignored.
    state.togglePlayPause();
    EXPECT_FALSE(state.isPlaying());
    state.play(0);
    EXPECT_FALSE(state.currentTrackId());

    state.setTracks(queue());
    state.setActiveFilter(QStringLiteral("Starred"));
    // Two selections in one event: only the second is resolved.
    state.play(0);
    // The index counts within the filtered list: Starred shows B and C, so 1 means C, which is at
    // 2 in the full queue.
    state.play(1);
    EXPECT_EQ(state.currentTrackId(), "C");
    EXPECT_EQ(state.currentIndex(), 2);
    test::waitUntil([&] { return !output.linesStartingWith("[TTS] resolveAndPlay").isEmpty(); });
    // Gives a second resolve line the chance to appear; the comparison below demands exactly one,
    // for C.
    QCoreApplication::processEvents();
    EXPECT_EQ(output.linesStartingWith("[TTS] resolveAndPlay"),
        QStringList{"[TTS] resolveAndPlay id=C ttsStatus='none' hasURL=false"});
    // Without a client no speech is requested.
    EXPECT_TRUE(output.lines().contains("[TTS] triggerTTSAndPoll: apiClient is nil!"));

    // Continuous playback follows the queue, not the filter.
    state.advanceToNextTrack();
    // D is not starred, so going by the filter would have ended at C.
    EXPECT_EQ(state.currentTrackId(), "D");
    // At the end of the queue the last track stays selected, shown as fully played and not
    // playing.
    state.advanceToNextTrack();
    EXPECT_EQ(state.currentTrackId(), "D");
    EXPECT_DOUBLE_EQ(state.progress(), 1.0);
    EXPECT_FALSE(state.isPlaying());

    // A re-ordered queue that still holds the current track keeps it; one without it drops it.
    auto reordered = queue();
    std::reverse(reordered.begin(), reordered.end());
    state.setTracks(reordered);
    EXPECT_EQ(state.currentTrackId(), "D");
    // After the reversal D stands first, so this removes the current track.
    reordered.erase(reordered.begin());
    state.setTracks(reordered);
    EXPECT_FALSE(state.currentTrackId());
    EXPECT_DOUBLE_EQ(state.progress(), 0.0);

    // No track is selected any more, yet a stop still raises the generation by one.
    const qint64 generation = state.selectGeneration();
    state.stop();
    EXPECT_EQ(state.selectGeneration(), generation + 1);
}

TEST(ThreadsPlayerQueueTest, AStatusOtherThanTheKnownOnesIsLoggedAndLeftSilent)
{
    test::OutputCapture output;
    ThreadsPlayerState state;
    auto tracks = queue();
    // Statuses are compared by case: "ready" would be known, "Ready" is not. The track stays
    // selected but gets no player.
    tracks[0].ttsStatus = QStringLiteral("Ready");
    state.setTracks(tracks);
    state.play(0);
    EXPECT_TRUE(test::waitUntil([&] { return output.lines().contains("[TTS] unhandled ttsStatus='Ready'"); }));
    EXPECT_EQ(state.currentTrackId(), "A");
    EXPECT_EQ(state.player(), nullptr);
}

// Only web addresses from the backend may reach the player.
TEST(ThreadsPlayerQueueTest, OnlyHttpAndHttpsAddressesAreTaken)
{
    struct Case {
        const char* url;
        bool taken;
    };
    for (const Case& c : std::vector<Case>{{"http://127.0.0.1:8080/media/a.wav", true},
             {"https://cdn.example.com/a.mp3?sig=1", true}, {"file:///etc/passwd", false},
             {"ftp://example.com/a.wav", false}, {"javascript:alert(1)", false}, {"/media/a.wav", false},
             {"http://", false}, {"not a url at all", false}, {"", false}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(playableAudioAddress(QString::fromLatin1(c.url)).has_value(), c.taken);
    }
    EXPECT_FALSE(playableAudioAddress(std::nullopt));
}
