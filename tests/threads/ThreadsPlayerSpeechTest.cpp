#include "threads/ThreadsPlayerState.h"

#include "api/catalog/ThreadEndpoints.h"
#include "platform/MediaPlayerLibrary.h"
#include "support/OutputCapture.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keldra;
using devserver::SpeechOutcome;

namespace {

using namespace std::chrono_literals;

// Points the audio clients of this process at another PulseAudio server while alive.
class PulseServerOverride {
public:
    explicit PulseServerOverride(const QByteArray& server)
        : previous_(qgetenv("PULSE_SERVER"))
        , hadPrevious_(qEnvironmentVariableIsSet("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", server);
    }
    ~PulseServerOverride()
    {
        if (hadPrevious_)
            qputenv("PULSE_SERVER", previous_);
        else
            qunsetenv("PULSE_SERVER");
    }

private:
    QByteArray previous_;
    bool hadPrevious_;
};

// A private PulseAudio with one null sink, so playback really runs without a sound card.
class NullSink {
public:
    bool start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty() || !dir_.isValid())
            return false;
        const QString socket = dir_.filePath(QStringLiteral("native"));
        QFile script(dir_.filePath(QStringLiteral("null.pa")));
        if (!script.open(QIODevice::WriteOnly))
            return false;
        script.write(QStringLiteral("load-module module-null-sink sink_name=keldra_null\n"
                                    "load-module module-native-protocol-unix auth-anonymous=1 socket=%1\n"
                                    "set-default-sink keldra_null\n")
                         .arg(socket)
                         .toUtf8());
        script.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        environment.insert(QStringLiteral("HOME"), dir_.path());
        daemon_.setProcessEnvironment(environment);
        daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon_.start(program, {QStringLiteral("-n"), QStringLiteral("-F"), script.fileName(),
                                   QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                                   QStringLiteral("--log-level=error")});
        if (!daemon_.waitForStarted() || !test::waitUntil([&] { return QFile::exists(socket); }, 10s))
            return false;
        server_.emplace(("unix:" + socket).toUtf8());
        return true;
    }

    ~NullSink()
    {
        server_.reset();
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            if (!daemon_.waitForFinished(5000))
                daemon_.kill();
        }
    }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    std::optional<PulseServerOverride> server_;
};

// The platform's player, with what it was last told kept for the test.
class WatchedPlayer final : public MediaPlayer {
public:
    struct Told {
        float rate = 0;
        bool playing = false;
    };

    WatchedPlayer(std::unique_ptr<MediaPlayer> player, std::shared_ptr<Told> told)
        : player_(std::move(player)), told_(std::move(told))
    {
    }

    void play() override
    {
        told_->playing = true;
        player_->play();
    }
    void pause() override
    {
        told_->playing = false;
        player_->pause();
    }
    void seek(double time) override { player_->seek(time); }
    void setDefaultRate(float rate) override
    {
        told_->rate = rate;
        player_->setDefaultRate(rate);
    }
    void setRate(float rate) override
    {
        told_->rate = rate;
        player_->setRate(rate);
    }
    std::optional<ItemError> itemError() const override { return player_->itemError(); }
    void replaceItem(const QUrl& url, Observer observer) override { player_->replaceItem(url, std::move(observer)); }

private:
    std::unique_ptr<MediaPlayer> player_;
    std::shared_ptr<Told> told_;
};

std::shared_ptr<APIClient> unowned(APIClient& client)
{
    return std::shared_ptr<APIClient>(&client, [](APIClient*) {});
}

class ThreadsPlayerSpeechTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sink.start())
            GTEST_SKIP() << "pulseaudio is not installed";
        backend.server().seedDemoShapes();
        state.setApiClient(unowned(backend.client()));
        state.setPollSchedule({20ms, 3});
        state.setPlayerFactory([this, real = MediaPlayerLibrary::installed().factory()](
                                   const QUrl& url, MediaPlayer::Observer observer) {
            return std::make_unique<WatchedPlayer>(real(url, std::move(observer)), told);
        });
    }

    ThreadTrack seeded(const char* id, QString status = QStringLiteral("none"))
    {
        ThreadTrack t;
        t.id = QString::fromLatin1(id);
        t.title = t.id;
        t.summary = QStringLiteral("A spoken summary");
        t.ttsStatus = std::move(status);
        return t;
    }

    // Plays the one track and waits until its speech and item have settled.
    void playAlone(ThreadTrack track)
    {
        state.setTracks({std::move(track)});
        state.play(0);
        ASSERT_TRUE(test::waitUntil([&] {
            return !state.ttsLoadingTrackId() && !state.isBuffering()
                && state.tracks()[0].ttsStatus != QLatin1String("none");
        }));
    }

    size_t speechReads(const char* id)
    {
        return backend.server()
            .requests("GET", std::string("/api/private/mobile/threads/") + id + "/tts")
            .size();
    }

    NullSink sink;
    std::shared_ptr<WatchedPlayer::Told> told = std::make_shared<WatchedPlayer::Told>();
    test::TestBackend backend;
    ThreadsPlayerState state;
};

} // namespace

// A Thread without speech is rendered on request, polled until ready, played to its end on the
// null sink, and the queue then rests on it.
TEST_F(ThreadsPlayerSpeechTest, RendersPollsAndPlaysToTheEnd)
{
    test::OutputCapture output;
    playAlone(seeded("thr-seed-0020"));
    const ThreadTrack& played = state.tracks()[0];
    EXPECT_EQ(played.ttsStatus, "ready");
    ASSERT_TRUE(played.ttsURL);
    ASSERT_TRUE(test::waitUntil([&] { return state.isPlaying(); }));
    ASSERT_NE(state.player(), nullptr);
    EXPECT_EQ(told->rate, 1.0f);
    // A new speed takes effect when playback resumes.
    state.setPlaybackSpeed(PlaybackSpeed::slow);
    state.togglePlayPause();
    EXPECT_FALSE(state.isPlaying());
    EXPECT_FALSE(told->playing);
    state.togglePlayPause();
    EXPECT_TRUE(state.isPlaying());
    EXPECT_TRUE(told->playing);
    EXPECT_EQ(told->rate, 0.75f);
    // Read over HTTP, the length may come after the item is ready.
    EXPECT_TRUE(test::waitUntil([&] { return state.tracks()[0].duration == "0:01"; }));
    EXPECT_EQ(state.tracks()[0].durationSeconds, 1);
    EXPECT_TRUE(test::waitUntil([&] { return !state.isPlaying(); }));
    EXPECT_FALSE(state.isBuffering());
    EXPECT_DOUBLE_EQ(state.progress(), 1.0);
    EXPECT_EQ(state.currentTrackId(), "thr-seed-0020");
    EXPECT_EQ(state.player(), nullptr);
    // The recording's address is the backend's to keep: it is never printed.
    EXPECT_TRUE(output.lines().filter(QStringLiteral("/media/")).isEmpty());
}

// Stopping while a render's poll waits for its next request ends the poll; the loading marker
// keeps its value.
TEST_F(ThreadsPlayerSpeechTest, StopEndsAWaitingPoll)
{
    backend.server().scriptSpeech("thr-seed-0022", SpeechOutcome::endless);
    state.setPollSchedule({300ms, 90});
    state.setTracks({seeded("thr-seed-0022")});
    state.play(0);
    // The render was asked for and the poll now sleeps before its first request.
    ASSERT_TRUE(test::waitUntil([&] { return state.tracks()[0].ttsStatus == QLatin1String("pending"); }));
    state.stop();
    test::runTask(QCoro::sleepFor(900ms));
    EXPECT_EQ(speechReads("thr-seed-0022"), 0u);
    EXPECT_EQ(state.ttsLoadingTrackId(), "thr-seed-0022");
    EXPECT_FALSE(state.currentTrackId());
}

// How each scripted render ends: the speech status, and whether the item is left silent.
TEST_F(ThreadsPlayerSpeechTest, RendersThatDoNotPlayEndQuietly)
{
    struct Case {
        const char* name;
        const char* threadId;
        SpeechOutcome script;
        QString status;
        size_t reads;
    };
    const std::vector<Case> cases{
        {"failed render", "thr-seed-0021", SpeechOutcome::failed, "failed", 1},
        {"endless render gives up after the poll count", "thr-seed-0022", SpeechOutcome::endless, "pending", 3},
        {"missing recording", "thr-seed-0023", SpeechOutcome::missingAudio, "ready", 1},
        {"broken recording", "thr-seed-0024", SpeechOutcome::garbageAudio, "ready", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.server().scriptSpeech(c.threadId, c.script);
        playAlone(seeded(c.threadId));
        EXPECT_EQ(state.tracks()[0].ttsStatus, c.status);
        EXPECT_EQ(speechReads(c.threadId), c.reads);
        EXPECT_FALSE(state.isPlaying());
        EXPECT_FALSE(state.isBuffering());
        EXPECT_EQ(state.currentTrackId(), QString::fromLatin1(c.threadId));
    }
}

// A recording address that is not a web address never reaches the network or the player.
TEST_F(ThreadsPlayerSpeechTest, ANonWebAddressIsRefused)
{
    ThreadTrack track = seeded("thr-seed-0020", QStringLiteral("ready"));
    track.ttsURL = QUrl(QStringLiteral("file:///etc/passwd"));
    backend.server().clearRequests();
    playAlone(track);
    EXPECT_FALSE(state.isPlaying());
    EXPECT_TRUE(backend.server().requests().empty());
}

// The player reads the recording as it arrives: a long one, sent slowly and larger than a whole
// download was allowed to be, plays long before its last bytes are sent.
TEST_F(ThreadsPlayerSpeechTest, ALongRecordingPlaysWhileItDownloads)
{
    backend.server().scriptSpeech("thr-seed-0025", SpeechOutcome::longAudio);
    const std::size_t whole = devserver::longSpeechSeconds * (devserver::speechTone().size() - 44);
    ASSERT_GT(whole, std::size_t{50} << 20);
    state.setTracks({seeded("thr-seed-0025")});
    state.play(0);
    ASSERT_TRUE(test::waitUntil([&] { return state.isPlaying(); }, 30s));
    // The player may start before it has read the length, which it passes on once it has.
    const auto toldLength = [&] { return state.tracks()[0].durationSeconds == devserver::longSpeechSeconds; };
    EXPECT_TRUE(test::waitUntil(toldLength, 30s)) << "told by the header: " << state.tracks()[0].durationSeconds;
    ASSERT_TRUE(test::waitUntil([&] { return state.progress() * devserver::longSpeechSeconds > 1.0; }, 30s));
    EXPECT_TRUE(state.isPlaying());
    EXPECT_LT(backend.server().liveBytesWritten(), whole / 4) << "playing long before the download ends";
}

// When the current recording plays, the next track's address is fetched ahead, and at the end the
// next track starts from it without asking again.
TEST_F(ThreadsPlayerSpeechTest, TheNextTrackIsPrefetchedAndFollowsOn)
{
    const ThreadEndpoints endpoints(backend.client());
    test::runTask(endpoints.requestThreadSpeech(QStringLiteral("thr-seed-0021"), std::nullopt));
    ASSERT_EQ(test::runTask(endpoints.threadSpeech(QStringLiteral("thr-seed-0021"))).status, "ready");
    backend.server().clearRequests();

    state.setTracks({seeded("thr-seed-0020"), seeded("thr-seed-0021", QStringLiteral("ready"))});
    state.play(0);
    ASSERT_TRUE(test::waitUntil([&] { return state.tracks()[1].ttsURL.has_value(); }));
    EXPECT_EQ(speechReads("thr-seed-0021"), 1u);
    ASSERT_TRUE(test::waitUntil([&] { return state.currentTrackId() == "thr-seed-0021" && state.isPlaying(); }));
    EXPECT_EQ(speechReads("thr-seed-0021"), 1u);
}

// Without any audio server the item must still settle, whether the media framework falls back to
// a silent sink or reports an error.
TEST(ThreadsPlayerNoSinkTest, PlaybackWithoutAnAudioServerEndsSanely)
{
    test::OutputCapture output;
    test::TestBackend backend;
    backend.server().seedDemoShapes();
    const PulseServerOverride noServer("unix:/nonexistent/keldra-no-pulse");
    ThreadsPlayerState state;
    state.setApiClient(unowned(backend.client()));
    state.setPollSchedule({20ms, 3});
    ThreadTrack track;
    track.id = QStringLiteral("thr-seed-0020");
    track.ttsStatus = QStringLiteral("none");
    state.setTracks({track});
    state.play(0);
    EXPECT_TRUE(test::waitUntil([&] { return state.tracks()[0].ttsStatus == "ready" && !state.isBuffering(); }));
    // Either the item fails or it plays to its end on a silent sink.
    EXPECT_TRUE(test::waitUntil([&] { return !state.isPlaying(); }));
    EXPECT_FALSE(state.isBuffering());
    // An empty summary is sent as none and logged as nothing before the dots.
    EXPECT_TRUE(output.lines().contains("[TTS] POST triggerTTS id=thr-seed-0020 summary=..."));
    state.stop();
    EXPECT_FALSE(state.isPlaying());
}
