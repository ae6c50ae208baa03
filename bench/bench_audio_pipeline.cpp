// Feeds a minute of jittered microphone and system blocks through the audio mixer, as the capture
// callbacks do, and prints what the capture side costs.
#include "audio/AudioMixer.h"

#include <QLoggingCategory>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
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

int main()
{
    using namespace keldra;
    // Standard output carries the figures only.
    QLoggingCategory::setFilterRules(QStringLiteral("keldra.app.info=false"));
    constexpr std::int64_t seconds = 60;
    constexpr std::int64_t totalSamples = seconds * AudioMixer::sampleRate;
    // The microphone in 10 ms blocks jittered by up to 5 ms, system audio in 20 ms blocks by 8 ms.
    const SourceFeed mic = makeFeed(160, 80, 220, totalSamples);
    const SourceFeed sys = makeFeed(320, 128, 330, totalSamples);

    AudioMixer mixer(AudioMixer::machHostTicksPerSecond());
    std::int64_t mixedSamples = 0;
    mixer.setOnMixedAudio([&](const QByteArray& block) { mixedSamples += block.size() / 2; });

    std::mt19937 random(14);
    const std::uint64_t base = 1'000'000'000'000;
    auto hostTime = [&](std::int64_t sample, std::int64_t jitter) {
        const std::int64_t offset = std::uniform_int_distribution<std::int64_t>(-jitter, jitter)(random);
        return base + std::uint64_t((sample + (sample == 0 ? 0 : offset)) * 62'500);
    };

    long callbacks = 0;
    long callbackAllocations = 0;
    const double cpuStart = processCpuSeconds();
    std::size_t sysNext = 0;
    for (std::size_t m = 0; m < mic.blocks.size(); ++m) {
        const std::int64_t micStart = std::int64_t(m) * mic.blockSamples;
        const std::uint64_t micTime = hostTime(micStart, mic.jitterSamples);
        long before = benchAllocations;
        mixer.appendMic(mic.blocks[m], micTime);
        callbackAllocations += benchAllocations - before;
        ++callbacks;
        for (; sysNext < sys.blocks.size() && std::int64_t(sysNext) * sys.blockSamples <= micStart; ++sysNext) {
            const std::uint64_t sysTime = hostTime(std::int64_t(sysNext) * sys.blockSamples, sys.jitterSamples);
            before = benchAllocations;
            mixer.appendSystem(sys.blocks[sysNext], sysTime);
            callbackAllocations += benchAllocations - before;
            ++callbacks;
        }
        if (m % 100 == 99)
            mixer.stats(); // a second of audio at a time, as capture delivers it
    }
    mixer.flush();
    const double cpuSeconds = processCpuSeconds() - cpuStart;

    if (benchAllocations == 0) {
        std::fprintf(stderr, "bench_audio_pipeline: the allocation counter saw nothing\n");
        return 1;
    }
    if (mixedSamples < totalSamples - 2 * sys.blockSamples || mixer.droppedInputBlocks() != 0) {
        std::fprintf(stderr, "bench_audio_pipeline: the mixer lost audio\n");
        return 1;
    }
    std::printf("allocs_per_callback: %.3f\n", double(callbackAllocations) / double(callbacks));
    std::printf("mixer_cpu_per_audio_pct: %.4f\n", 100.0 * cpuSeconds / double(seconds));
    return 0;
}
