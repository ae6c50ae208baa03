// Audio pipeline figures.
// allocs_per_callback, mixer_cpu_per_audio_pct: a minute of jittered microphone and system blocks fed
// through the audio mixer as the capture callbacks do: allocations per capture call and the CPU
// time over the audio's length.
// mixer_path_ratio, cpu_per_audio_pct: the same minute through the mixer into the chunk processor,
// as a recording with system audio runs, up to the recording's stop: its wall time over that of
// the processor fed the microphone's blocks directly, and its CPU time over the audio's length;
// the median of a few recordings.
// tap_convert_pct: the microphone tap's conversion of a minute of 48 kHz stereo float capture in
// 4096-frame buffers to 16 kHz mono 16-bit, as the recorder's tap does it: CPU time over the
// audio's length; the median of a few rounds, each with a fresh converter.
// encode_ratio: the time to encode a finished 60 s recording (16 kHz mono,
// 16-bit, a tone under noise so the encoder has work) to .m4a, over the audio's length; the median
// of a few rounds, each on a fresh copy of the WAV.

#include "BenchStats.h"
#include "audio/AudioChunkProcessor.h"
#include "audio/AudioEncoder.h"
#include "audio/AudioMixer.h"
#include "audio/DeliveryCounter.h"
#include "audio/LazyConverter.h"
#include "audio/MixedOutputHandler.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <future>
#include <new>
#include <numbers>
#include <random>
#include <vector>

namespace {

thread_local long benchAllocations = 0;

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct SourceFeed {
    qsizetype blockSamples;
    std::int64_t jitterSamples;
    std::vector<QByteArray> blocks; // made before the run, so feeding allocates nothing of its own
};

SourceFeed makeFeed(qsizetype blockSamples, std::int64_t jitterSamples, double hertz, std::int64_t totalSamples)
{
    SourceFeed feed{blockSamples, jitterSamples, {}};
    for (std::int64_t start = 0; start < totalSamples; start += blockSamples) {
        QByteArray block(blockSamples * 2, Qt::Uninitialized);
        auto* samples = reinterpret_cast<std::int16_t*>(block.data());
        for (qsizetype i = 0; i < blockSamples; ++i)
            samples[i] = std::int16_t(8000 * std::sin(2 * M_PI * hertz * double(start + i) / 16000));
        feed.blocks.push_back(block);
    }
    return feed;
}

} // namespace

void* operator new(std::size_t size)
{
    ++benchAllocations;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

using namespace keldra;

constexpr std::int64_t feedSeconds = 60;
constexpr std::int64_t feedSamples = feedSeconds * AudioMixer::sampleRate;
constexpr int pathRounds = 5;

// A minute of capture: the microphone in 10 ms blocks jittered by up to 5 ms, system audio in
// 20 ms blocks by 8 ms.
struct CaptureMinute {
    SourceFeed mic = makeFeed(160, 80, 220, feedSamples);
    SourceFeed sys = makeFeed(320, 128, 330, feedSamples);
};

// Appends the minute as the capture callbacks do, each append through call(append), the same
// jitter every time.
template <class Call>
void feedMixer(const CaptureMinute& minute, AudioMixer& mixer, Call call)
{
    std::mt19937 random(14);
    const std::uint64_t base = 1'000'000'000'000;
    auto hostTime = [&](std::int64_t sample, std::int64_t jitter) {
        const std::int64_t offset = std::uniform_int_distribution<std::int64_t>(-jitter, jitter)(random);
        return base + std::uint64_t((sample + (sample == 0 ? 0 : offset)) * 62'500);
    };
    const SourceFeed& mic = minute.mic;
    const SourceFeed& sys = minute.sys;
    std::size_t sysNext = 0;
    for (std::size_t m = 0; m < mic.blocks.size(); ++m) {
        const std::int64_t micStart = std::int64_t(m) * mic.blockSamples;
        const std::uint64_t micTime = hostTime(micStart, mic.jitterSamples);
        call([&] { mixer.appendMic(mic.blocks[m], micTime); });
        for (; sysNext < sys.blocks.size() && std::int64_t(sysNext) * sys.blockSamples <= micStart; ++sysNext) {
            const std::uint64_t sysTime = hostTime(std::int64_t(sysNext) * sys.blockSamples, sys.jitterSamples);
            call([&] { mixer.appendSystem(sys.blocks[sysNext], sysTime); });
        }
        if (m % 100 == 99)
            mixer.stats(); // a second of audio at a time, as capture delivers it
    }
}

// Prints the capture side's figures; non-zero when the run went wrong.
int mixerFigures(const CaptureMinute& minute)
{
    AudioMixer mixer(AudioMixer::machHostTicksPerSecond());
    std::int64_t mixedSamples = 0;
    mixer.setOnMixedAudio([&](const QByteArray& block) { mixedSamples += block.size() / 2; });

    long callbacks = 0;
    long callbackAllocations = 0;
    const double cpuStart = processCpuSeconds();
    feedMixer(minute, mixer, [&](auto append) {
        const long before = benchAllocations;
        append();
        callbackAllocations += benchAllocations - before;
        ++callbacks;
    });
    mixer.flush();
    const double cpuSeconds = processCpuSeconds() - cpuStart;

    if (benchAllocations == 0) {
        std::fprintf(stderr, "bench_audio_pipeline: the allocation counter saw nothing\n");
        return 1;
    }
    if (mixedSamples < feedSamples - 2 * minute.sys.blockSamples || mixer.droppedInputBlocks() != 0) {
        std::fprintf(stderr, "bench_audio_pipeline: the mixer lost audio\n");
        return 1;
    }
    std::printf("allocs_per_callback: %.3f\n", double(callbackAllocations) / double(callbacks));
    std::printf("mixer_cpu_per_audio_pct: %.4f\n", 100.0 * cpuSeconds / double(feedSeconds));
    return 0;
}

struct PathRun {
    double seconds = 0; // wall time from the first block to the recording's stop
    double cpuSeconds = 0;
    std::int64_t writtenBytes = 0;
};

// One recording on the processor, fed by feed(processor, deliveries), up to its stop.
template <class Feed>
PathRun recordThrough(AudioChunkProcessor& processor, const QString& folder, Feed feed)
{
    DeliveryCounter deliveries;
    processor.startRecording(folder);
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = processCpuSeconds();
    feed(processor, deliveries);
    std::promise<AudioChunkProcessor::StopResult> stopped;
    processor.stop(0, [&](AudioChunkProcessor::StopResult result) { stopped.set_value(std::move(result)); });
    const auto result = stopped.get_future().get();
    PathRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    run.cpuSeconds = processCpuSeconds() - cpuStart;
    run.writtenBytes = result.fileURL ? QFileInfo(*result.fileURL).size() - AudioChunkProcessor::wavHeaderSize : 0;
    if (deliveries.count() != 0)
        run.writtenBytes = -1;
    return run;
}

// The recorder's delivery handler without its main-thread hop.
AudioChunkProcessor::ProcessCompletion delivered(DeliveryCounter& deliveries)
{
    return [&deliveries](std::vector<AudioChunkProcessor::AudioChunkPayload>, float) { deliveries.decrement(); };
}

PathRun mixerPathRun(const CaptureMinute& minute, AudioChunkProcessor& processor, const QString& folder)
{
    return recordThrough(processor, folder, [&](AudioChunkProcessor& target, DeliveryCounter& deliveries) {
        AudioMixer mixer(AudioMixer::machHostTicksPerSecond());
        MixedOutputHandler::attach(mixer, target, deliveries, delivered(deliveries));
        feedMixer(minute, mixer, [](auto append) { append(); });
        mixer.flush();
    });
}

PathRun processorAloneRun(const CaptureMinute& minute, AudioChunkProcessor& processor, const QString& folder)
{
    return recordThrough(processor, folder, [&](AudioChunkProcessor& target, DeliveryCounter& deliveries) {
        for (const QByteArray& block : minute.mic.blocks) {
            deliveries.increment();
            target.process(block, delivered(deliveries));
        }
    });
}

// Prints the figures of the whole recording path: the mixer feeding the chunk processor against
// the processor fed directly, each the median of a few recordings.
int pathFigures(const CaptureMinute& minute)
{
    QTemporaryDir folder;
    AudioChunkProcessor processor(1, AudioMixer::sampleRate, 10);
    std::vector<double> ratios;
    std::vector<double> mixedSeconds;
    std::vector<double> aloneSeconds;
    std::vector<double> cpuPercents;
    for (int round = 0; round < pathRounds; ++round) {
        const PathRun mixed = mixerPathRun(minute, processor, folder.path());
        const PathRun alone = processorAloneRun(minute, processor, folder.path());
        if (mixed.writtenBytes < 2 * (feedSamples - 2 * minute.sys.blockSamples) || alone.writtenBytes != 2 * feedSamples) {
            std::fprintf(stderr, "bench_audio_pipeline: a recording lost audio or left deliveries pending\n");
            return 1;
        }
        ratios.push_back(mixed.seconds / alone.seconds);
        mixedSeconds.push_back(mixed.seconds);
        aloneSeconds.push_back(alone.seconds);
        cpuPercents.push_back(100.0 * mixed.cpuSeconds / double(feedSeconds));
    }
    std::printf("mixer_path_s: %.4f\n", bench::percentile(mixedSeconds, 0.5));
    std::printf("processor_alone_s: %.4f\n", bench::percentile(aloneSeconds, 0.5));
    std::printf("mixer_path_ratio: %.3f\n", bench::percentile(ratios, 0.5));
    std::printf("cpu_per_audio_pct: %.4f\n", bench::percentile(cpuPercents, 0.5));
    return 0;
}

} // namespace

namespace encoding {

using Clock = std::chrono::steady_clock;

constexpr int sampleRate = 16000;
constexpr int seconds = 60;
constexpr int rounds = 5;

void appendLE(QByteArray& bytes, auto value)
{
    const auto little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
}

QByteArray recordingWav()
{
    QRandomGenerator noise(7);
    QByteArray data;
    for (int i = 0; i < sampleRate * seconds; ++i) {
        const double tone = 0.3 * std::sin(2 * std::numbers::pi * (200 + i % 4000 / 10) * i / sampleRate);
        const double value = tone + 0.05 * (noise.generateDouble() - 0.5);
        appendLE(data, static_cast<qint16>(value * 32767));
    }
    QByteArray wav("RIFF");
    appendLE(wav, quint32(36 + data.size()));
    wav += "WAVEfmt ";
    appendLE(wav, quint32(16));
    appendLE(wav, quint16(1));
    appendLE(wav, quint16(1));
    appendLE(wav, quint32(sampleRate));
    appendLE(wav, quint32(sampleRate * 2));
    appendLE(wav, quint16(2));
    appendLE(wav, quint16(16));
    wav += "data";
    appendLE(wav, quint32(data.size()));
    return wav + data;
}

double encodeRatio()
{
    const QByteArray wav = recordingWav();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("recording.wav"));
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size())
            return -1;
        file.close();
        const auto start = Clock::now();
        keldra::AudioEncoder::encodeM4ABlocking(QUrl::fromLocalFile(path));
        const std::chrono::duration<double> took = Clock::now() - start;
        ratios.push_back(took.count() / seconds);
    }
    std::printf("encode_s: %.3f\n", keldra::bench::percentile(ratios, 0.5) * seconds);
    std::printf("recording_s: %d\n", seconds);
    return keldra::bench::percentile(ratios, 0.5);
}

} // namespace encoding

namespace tapConversion {

constexpr double captureRate = 48000;
constexpr std::uint32_t captureChannels = 2;
constexpr std::int64_t bufferFrames = 4096;

double percentOfAudio()
{
    const auto buffers = std::int64_t(std::ceil(60 * captureRate / double(bufferFrames)));
    std::vector<float> capture(std::size_t(buffers * bufferFrames * captureChannels));
    std::mt19937 noise(7);
    std::uniform_real_distribution<float> hiss(-0.05f, 0.05f);
    for (std::size_t i = 0; i < capture.size(); ++i)
        capture[i] = float(0.4 * std::sin(2 * std::numbers::pi * 220 * double(i / captureChannels) / captureRate)) + hiss(noise);
    const auto capacity = std::int64_t(std::floor(16000 / captureRate * double(bufferFrames)));
    const double audioSeconds = double(buffers * bufferFrames) / captureRate;
    std::vector<double> percents;
    for (int round = 0; round < 5; ++round) {
        keldra::LazyConverter converter;
        std::int64_t converted = 0;
        const double cpuStart = processCpuSeconds();
        for (std::int64_t buffer = 0; buffer < buffers; ++buffer) {
            QByteArray pcm;
            const float* samples = capture.data() + buffer * bufferFrames * captureChannels;
            if (converter.convert({samples, bufferFrames, captureChannels, captureRate, 0}, capacity, pcm))
                converted += pcm.size() / 2;
        }
        const double cpuSeconds = processCpuSeconds() - cpuStart;
        if (converted < std::int64_t(audioSeconds * 16000) - 1000)
            return -1;
        percents.push_back(100.0 * cpuSeconds / audioSeconds);
    }
    return keldra::bench::percentile(percents, 0.5);
}

} // namespace tapConversion

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Standard output carries the figures only.
    QLoggingCategory::setFilterRules(QStringLiteral("keldra.audio.info=false"));
    const CaptureMinute minute;
    if (const int failed = mixerFigures(minute))
        return failed;
    if (const int failed = pathFigures(minute))
        return failed;
    const double tapConvert = tapConversion::percentOfAudio();
    if (tapConvert < 0) {
        std::fprintf(stderr, "bench_audio_pipeline: the tap conversion lost audio\n");
        return 1;
    }
    std::printf("tap_convert_pct: %.4f\n", tapConvert);
    std::printf("encode_ratio: %.4f\n", encoding::encodeRatio());
    return 0;
}
