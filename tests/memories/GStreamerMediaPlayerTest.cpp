#include "api/catalog/MemoryEndpoints.h"
#include "audio/AudioChunkProcessor.h"
#include "core/Clock.h"
#include "support/SplitRemoteLog.h"
#include "platform/MediaPlayerLibrary.h"
#include "platform/MediaPlayer.h"
#include "memories/MacMemoryAudioPlayer.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace keldra {
namespace {

// 1.5 s of a 440 Hz tone, 16-bit mono at 16 kHz.
QByteArray toneWAV()
{
    constexpr int rate = 16000;
    constexpr int samples = rate * 3 / 2;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        const auto value = static_cast<qint16>(std::lround(8000 * std::sin(2 * M_PI * 440 * i / rate)));
        qToLittleEndian(value, pcm.data() + i * 2);
    }
    return AudioChunkProcessor::wavHeader(1, rate, static_cast<std::uint64_t>(pcm.size())) + pcm;
}

// Counts the problems the player reports.
class ProblemCount final : public test::SplitRemoteLog {
public:
    void logged(Level, const QString&, const QString&, const std::optional<QString>&) override { ++count; }
    void fielded(Level, const QString& message, const QString&, const QMap<QString, QString>&) override
    {
        ++count;
        messages << message;
    }
    void evented(const QString&, const QString&) override {}

    int count = 0;
    QStringList messages;
};

// A memory whose recording the stand-in holds, and a player on GStreamer to play it.
class GStreamerMediaPlayerTest : public ::testing::Test {
protected:
    GStreamerMediaPlayerTest()
    {
        RemoteLog::install(problems);
        const QString path = folder.filePath(QStringLiteral("take.wav"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(toneWAV());
        file.close();
        test::runTask(MemoryEndpoints(backend.client()).uploadMemoryAudio(memoryId, QUrl::fromLocalFile(path),
            MemoryAudioKind::recording));
    }
    ~GStreamerMediaPlayerTest() override { RemoteLog::install(nullptr); }

    // Loads the memory and waits until it is ready or unavailable.
    void load()
    {
        player.load(memoryId, backend.sharedClient(), nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return player.availability() != Availability::loading; },
            std::chrono::seconds(30)));
    }

    // Plays and waits until it played and stopped.
    void playThrough()
    {
        bool played = false;
        QObject::connect(&player, &MacMemoryAudioPlayer::isPlayingChanged, [&] { played = played || player.isPlaying(); });
        player.play();
        ASSERT_TRUE(test::waitUntil([&] { return played && !player.isPlaying(); }, std::chrono::seconds(30)));
    }

    int audioRequests()
    {
        int count = 0;
        for (const auto& request : backend.server().requests())
            count += request.method == "GET" && request.path == "/api/private/mobile/memories/mem-demo-1/audio" ? 1 : 0;
        return count;
    }

    using Availability = MacMemoryAudioPlayer::Availability;
    const QString memoryId = QStringLiteral("mem-demo-1");
    test::TestBackend backend;
    std::shared_ptr<ProblemCount> problems = std::make_shared<ProblemCount>();
    QTemporaryDir folder;
    MacMemoryAudioPlayer player{{&Clock::system(), MediaPlayerLibrary::installed().factory(),
        [](QString, std::shared_ptr<AppDatabase>) -> QCoro::Task<std::optional<QUrl>> { co_return std::nullopt; }}};
};

// The real platform player plays the stand-in's signed loopback address to its end.
TEST_F(GStreamerMediaPlayerTest, PlaysTheSignedAddressFromTheStandInToTheEnd)
{
    load();
    ASSERT_EQ(player.availability(), Availability::ready);
    // Over HTTP the duration may come after the item is ready.
    EXPECT_TRUE(test::waitUntil([&] { return player.duration() > 0; }));
    EXPECT_NEAR(player.duration(), 1.5, 0.1);
    playThrough();
    EXPECT_GT(player.currentTime(), 1.0) << "it played on to the end";
    EXPECT_EQ(player.availability(), Availability::ready);
    EXPECT_EQ(problems->count, 0) << "the end is no failure, stall or unexpected pause: "
                                  << problems->messages.join(", ").toStdString();
}

// A download cut mid-body is resumed with a byte range or reloaded: the recording plays to its end.
TEST_F(GStreamerMediaPlayerTest, ADownloadDroppedMidBodyStillPlaysToTheEnd)
{
    const QUrl address(test::runTask(MemoryEndpoints(backend.client()).memoryAudio(memoryId)).url);
    devserver::Fault drop;
    drop.dropAfterBytes = 20'000;
    backend.server().failNext("GET", address.path().toStdString(), drop);
    load();
    ASSERT_EQ(player.availability(), Availability::ready);
    playThrough();
    EXPECT_GT(player.currentTime(), 1.0);
    EXPECT_EQ(player.availability(), Availability::ready);
    int reads = 0;
    for (const auto& request : backend.server().requests())
        reads += request.method == "GET" && request.path == address.path().toStdString() ? 1 : 0;
    EXPECT_GE(reads, 2) << "the cut download was read again";
}

// Addresses that live less than two minutes are reloaded once before playing, not for ever.
TEST_F(GStreamerMediaPlayerTest, ShortLivedAddressesReloadOnceThenTheMemoryIsUnavailable)
{
    backend.server().setAudioAddressLifetime(std::chrono::seconds(60));
    load();
    ASSERT_EQ(player.availability(), Availability::ready);
    player.play();
    ASSERT_TRUE(test::waitUntil([&] { return player.availability() == Availability::unavailable; },
        std::chrono::seconds(30)));
    EXPECT_EQ(audioRequests(), 2);
    EXPECT_FALSE(player.isPlaying());
}

// Addresses that storage refuses fail as items: two reloads, then the memory is unavailable.
TEST_F(GStreamerMediaPlayerTest, AnAddressStorageRefusesEndsUnavailableAfterTwoReloads)
{
    backend.server().setAudioAddressLifetime(std::chrono::seconds(0));
    player.load(memoryId, backend.sharedClient(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return player.availability() == Availability::unavailable; },
        std::chrono::seconds(30)));
    EXPECT_EQ(audioRequests(), 3);
    EXPECT_EQ(problems->messages, QStringList(3, QStringLiteral("Playback failed: item failed")));
}

// Swapped mid-play or after its end, for the same address too, a player's item plays the new one
// from its start to its end; nothing of the old item, its stop included, reaches either observer.
TEST_F(GStreamerMediaPlayerTest, AReplacedItemPlaysWholeAndTheOldOneIsSilent)
{
    const QUrl address(test::runTask(MemoryEndpoints(backend.client()).memoryAudio(memoryId)).url);
    struct Heard {
        bool ready = false;
        double time = 0;
        int ends = 0;
        int failures = 0;
    };
    const auto observe = [](Heard& heard) {
        MediaPlayer::Observer observer;
        observer.itemStatusChanged = [&heard](MediaPlayer::ItemStatus status, double) {
            heard.ready = heard.ready || status == MediaPlayer::ItemStatus::readyToPlay;
            heard.failures += status == MediaPlayer::ItemStatus::failed ? 1 : 0;
        };
        observer.periodicTime = [&heard](double time) { heard.time = time; };
        observer.playedToEnd = [&heard] { ++heard.ends; };
        observer.failedToPlayToEnd = [&heard] { ++heard.failures; };
        return observer;
    };
    const auto playsWhole = [&](MediaPlayer& platform, Heard& heard) {
        ASSERT_TRUE(test::waitUntil([&] { return heard.ready; }, std::chrono::seconds(30)));
        EXPECT_EQ(heard.ends, 0) << "the old item's stop is not the new one's end";
        platform.play();
        ASSERT_TRUE(test::waitUntil([&] { return heard.ends > 0 || heard.failures > 0; }, std::chrono::seconds(30)));
        EXPECT_EQ(heard.ends, 1);
        EXPECT_EQ(heard.failures, 0);
        EXPECT_GT(heard.time, 1.0) << "it played from the start to the end";
    };
    Heard first;
    Heard second;
    Heard third;
    std::unique_ptr<MediaPlayer> platform = MediaPlayerLibrary::installed().factory()(address, observe(first));
    platform->play();
    ASSERT_TRUE(test::waitUntil([&] { return first.time > 0.3; }, std::chrono::seconds(30)));

    platform->replaceItem(address, observe(second));
    const Heard firstAtSwap = first;
    ASSERT_NO_FATAL_FAILURE(playsWhole(*platform, second));
    EXPECT_EQ(first.ends, firstAtSwap.ends);
    EXPECT_EQ(first.time, firstAtSwap.time);

    platform->replaceItem(address, observe(third));
    ASSERT_NO_FATAL_FAILURE(playsWhole(*platform, third));
    EXPECT_EQ(second.ends, 1);
}

} // namespace
} // namespace keldra
