#include "audio/AudioChunkProcessor.h"
#include "audio/AudioMixer.h"
#include "audio/DeliveryCounter.h"
#include "audio/MixedOutputHandler.h"
#include "support/OutputCapture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <mutex>

namespace keldra {
namespace {

constexpr std::int64_t sampleRate = AudioMixer::sampleRate;

// A ramp that wraps, so that a block lost, repeated, reordered or overwritten shows in the file.
std::int16_t rampAt(std::int64_t sample)
{
    return std::int16_t(sample * 7 % 20000 - 10000);
}

QByteArray rampBlock(std::int64_t first, std::int64_t count)
{
    QByteArray block(qsizetype(count) * 2, Qt::Uninitialized);
    auto* samples = reinterpret_cast<std::int16_t*>(block.data());
    for (std::int64_t i = 0; i < count; ++i)
        samples[i] = rampAt(first + i);
    return block;
}

// One sample at 16 kHz is 62 500 ns of host time.
std::uint64_t hostAt(std::int64_t sample)
{
    return 5'000'000'000'000 + std::uint64_t(sample) * 62'500;
}

struct Delivery {
    std::int64_t pendingWhenDelivered;
    std::vector<std::int64_t> chunkIndexes;
};

// The recorder's mixer path from the mixer's input to the processor's file, with a delivery
// handler that, like the recorder's, lowers the counter once a block's result is in.
struct MixerPath {
    MixerPath()
    {
        processor.startRecording(folder.path());
        handler = MixedOutputHandler::attach(mixer, processor, deliveries,
            [this](std::vector<AudioChunkProcessor::AudioChunkPayload> chunks, float) {
                Delivery delivery{deliveries.count(), {}};
                for (const auto& chunk : chunks)
                    delivery.chunkIndexes.push_back(chunk.index);
                {
                    std::lock_guard lock(mutex);
                    delivered.push_back(std::move(delivery));
                }
                deliveries.decrement();
            });
    }

    // Flushes the mixer, then stops the processor behind every block the flush handed on.
    AudioChunkProcessor::StopResult stop()
    {
        mixer.flush();
        std::promise<AudioChunkProcessor::StopResult> result;
        processor.stop(0, [&](AudioChunkProcessor::StopResult stopped) { result.set_value(std::move(stopped)); });
        return result.get_future().get();
    }

    QTemporaryDir folder;
    AudioChunkProcessor processor{1, sampleRate, 10};
    DeliveryCounter deliveries;
    AudioMixer mixer{AudioMixer::machHostTicksPerSecond()};
    std::shared_ptr<MixedOutputHandler> handler;
    std::mutex mutex;
    std::vector<Delivery> delivered;
};

TEST(MixedOutputHandlerTest, EveryMixedBlockReachesTheRecordingOnceAndInOrder)
{
    test::OutputCapture output;
    MixerPath path;
    // 12 s of the same ramp from both sources, so the mix is the ramp itself: the microphone in
    // 10 ms blocks, system audio in 20 ms blocks.
    constexpr std::int64_t total = 12 * sampleRate;
    for (std::int64_t at = 0; at < total; at += 160) {
        path.mixer.appendMic(rampBlock(at, 160), hostAt(at));
        if (at % 320 == 0)
            path.mixer.appendSystem(rampBlock(at, 320), hostAt(at));
        if (at % sampleRate == 0)
            path.mixer.stats(); // a second at a time, as capture delivers it
    }
    const auto result = path.stop();

    ASSERT_TRUE(result.fileURL);
    QFile file(*result.fileURL);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pcm = file.readAll().mid(AudioChunkProcessor::wavHeaderSize);
    EXPECT_EQ(pcm, rampBlock(0, total));

    ASSERT_EQ(result.finalChunks.size(), 1u);
    EXPECT_EQ(result.finalChunks[0].index, 1);
    std::vector<std::int64_t> cutIndexes;
    for (const Delivery& delivery : path.delivered) {
        EXPECT_GE(delivery.pendingWhenDelivered, 1) << "a block must be counted before it is handed on";
        cutIndexes.insert(cutIndexes.end(), delivery.chunkIndexes.begin(), delivery.chunkIndexes.end());
    }
    EXPECT_EQ(cutIndexes, std::vector<std::int64_t>{0});
    EXPECT_EQ(std::int64_t(path.delivered.size()), path.handler->mixedOutputs());
    EXPECT_EQ(path.deliveries.count(), 0);
    EXPECT_EQ(output.linesStartingWith(QStringLiteral("[AudioRecorder] First mixed audio output: ")).size(), 1);
}

TEST(MixedOutputHandlerTest, AMicrophoneAloneReachesTheRecordingUnchanged)
{
    // The capturer failed to start: the mixer passes the microphone through, half a second
    // behind, and the flush at stop hands on the rest.
    MixerPath path;
    constexpr std::int64_t total = 3 * sampleRate;
    for (std::int64_t at = 0; at < total; at += 160)
        path.mixer.appendMic(rampBlock(at, 160), hostAt(at));
    const auto result = path.stop();

    QFile file(*result.fileURL);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().mid(AudioChunkProcessor::wavHeaderSize), rampBlock(0, total));
    EXPECT_EQ(path.deliveries.count(), 0);
}

} // namespace
} // namespace keldra
