// Cost of attributing a chunk's lines over a whole recording's activity frames: four hours of
// frames (288,000 per source) are attributed for four segments near the end, as the chunk pipeline
// does for every chunk, against one plain pass that compares the two sources frame by frame.

#include "BenchStats.h"

#include "recording/SourceAttribution.h"

#include <QByteArray>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace keldra;
using Clock = std::chrono::steady_clock;

constexpr int rounds = 15;
constexpr int frames = 4 * 3600 * 20;

// Speech in turns: the user, then the others, with quiet frames between.
QByteArray source(int phase)
{
    QByteArray bytes(frames, '\0');
    for (int i = 0; i < frames; ++i) {
        const bool speaking = ((i / 100) % 2) == phase && (i % 7) != 0;
        bytes[i] = static_cast<char>(speaking ? 40 + (i % 20) : 150 + (i % 20));
    }
    return bytes;
}

// One pass over both sources: the frames where the microphone is the louder.
int plainPass(const QByteArray& mic, const QByteArray& sys)
{
    int louder = 0;
    for (int i = 0; i < frames; ++i) {
        const auto m = static_cast<unsigned char>(mic[i]);
        const auto s = static_cast<unsigned char>(sys[i]);
        louder += (m <= 180 && m < s + 28) ? 1 : 0;
    }
    return louder;
}

template <class Work>
double seconds(Work&& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main()
{
    const QByteArray mic = source(0);
    const QByteArray sys = source(1);
    const std::int64_t endMs = std::int64_t(frames) * 50;
    std::vector<SourceAttribution::Unit> units;
    for (int i = 0; i < 4; ++i)
        units.push_back({endMs - 10'000 + i * 2500, endMs - 10'000 + (i + 1) * 2500, true});

    std::vector<double> plain;
    std::vector<double> attributed;
    volatile int sink = 0;
    for (int round = 0; round < rounds; ++round) {
        plain.push_back(seconds([&] { sink = sink + plainPass(mic, sys); }));
        attributed.push_back(seconds([&] {
            const auto speakers = SourceAttribution::attribute(units, mic, sys, 0, false);
            sink = sink + int(speakers.size());
        }));
    }
    const double plainMedian = bench::percentile(plain, 0.5);
    const double attributeMedian = bench::percentile(attributed, 0.5);
    std::printf("plain_pass_ms: %.3f\n", plainMedian * 1000);
    std::printf("attribute_ms: %.3f\n", attributeMedian * 1000);
    std::printf("attribute_ratio: %.2f\n", attributeMedian / plainMedian);
    return 0;
}
