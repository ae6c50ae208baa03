// The email text detectors and builders on hostile input: the mark detector over 256 KiB of "*a_"
// noise scattered through prose, against the same detector over prose alone.

#include "BenchTiming.h"

#include "email/EmailDetectors.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace keldra;

constexpr int markRounds = 7;

QString proseOf(qsizetype units)
{
    const QString sentence = QStringLiteral("The quarterly review moved to Friday and the slides follow soon. ");
    QString text;
    while (text.size() < units)
        text += sentence;
    return text.left(units);
}

// The prose with "*a_" after every third word: marks that open and never close.
QString noiseOf(qsizetype units)
{
    const QString piece = QStringLiteral("The quarterly review *a_ moved to Friday *a_ and the slides *a_ follow soon. ");
    QString text;
    while (text.size() < units)
        text += piece;
    return text.left(units);
}

double marksMs(const QString& text)
{
    std::vector<double> times;
    std::size_t found = 0;
    for (int round = 0; round < markRounds + 1; ++round) {
        const double start = bench::threadCpuSeconds();
        found += EmailDetectors::marks(text).size();
        const double ms = (bench::threadCpuSeconds() - start) * 1000.0;
        if (round > 0)
            times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("marks_found: %zu\n", found / (markRounds + 1));
    return times[times.size() / 2];
}

void marksNoiseRatio()
{
    const qsizetype units = 256 * 1024;
    const double noise = marksMs(noiseOf(units));
    const double prose = marksMs(proseOf(units));
    std::printf("marks_noise_ms: %.2f\n", noise);
    std::printf("marks_prose_ms: %.2f\n", prose);
    std::printf("marks_noise_ratio: %.2f\n", noise / std::max(prose, 1e-3));
}

} // namespace

int main()
{
    marksNoiseRatio();
    return 0;
}
