#include "api/catalog/MemoryEndpoints.h"
#include "audio/AudioChunkProcessor.h"
#include "core/Clock.h"
#include "logging/RemoteLog.h"
#include "memories/GStreamerMediaPlayer.h"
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
class ProblemCount final : public RemoteLog {
public:
    void log(Level, const QString&, const QString&, const std::optional<QString>&) override { ++count; }
    void logFields(Level, const QString& message, const QString&, const QMap<QString, QString>&) override
    {
        ++count;
        messages << message;
    }
    void event(const QString&, const QString&) override {}

    int count = 0;
    QStringList messages;
};

// The real platform player on GStreamer plays a memory's recording from the stand-in's signed
// loopback address to its end.
TEST(GStreamerMediaPlayerTest, PlaysTheSignedAddressFromTheStandInToTheEnd)
{
    test::TestBackend backend;
    const auto problems = std::make_shared<ProblemCount>();
    RemoteLog::install(problems);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("take.wav"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(toneWAV());
    file.close();
    const QString memoryId = QStringLiteral("mem-demo-1");
    test::runTask(MemoryEndpoints(backend.client()).uploadMemoryAudio(memoryId, QUrl::fromLocalFile(path),
        MemoryAudioKind::recording));

    MacMemoryAudioPlayer player({&Clock::system(), GStreamerMediaPlayer::factory(),
        [](QString, std::shared_ptr<AppDatabase>) -> QCoro::Task<std::optional<QUrl>> { co_return std::nullopt; }});
    player.load(memoryId, backend.sharedClient(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return player.availability() != MacMemoryAudioPlayer::Availability::loading; },
        std::chrono::seconds(20)));
    ASSERT_EQ(player.availability(), MacMemoryAudioPlayer::Availability::ready);
    // Over HTTP the duration may come after the item is ready.
    EXPECT_TRUE(test::waitUntil([&] { return player.duration() > 0; }));
    EXPECT_NEAR(player.duration(), 1.5, 0.1);

    bool played = false;
    QObject::connect(&player, &MacMemoryAudioPlayer::isPlayingChanged, [&] { played = played || player.isPlaying(); });
    player.play();
    ASSERT_TRUE(test::waitUntil([&] { return played && !player.isPlaying(); }, std::chrono::seconds(20)));
    EXPECT_GT(player.currentTime(), 1.0) << "it played on to the end";
    EXPECT_EQ(player.availability(), MacMemoryAudioPlayer::Availability::ready);
    EXPECT_EQ(problems->count, 0) << "the end is no failure, stall or unexpected pause: "
                                  << problems->messages.join(", ").toStdString();
    RemoteLog::install(nullptr);
}

} // namespace
} // namespace keldra
