// Text work on e-mail over hostile input: the mark detector over 256 KiB of "*a_" noise scattered
// through prose, against the same detector over prose alone; and the plain text of Gmail's compose
// link over one line of HTML whose anchors never close, at N and 2N anchors, for how it scales.

#include "BenchTiming.h"

#include "email/EmailDetectors.h"
#include "email/GmailCompose.h"

#include <QCoreApplication>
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

constexpr int composeRounds = 7;
constexpr int composeAnchors = 4000;

// One line of HTML: every anchor opens and none closes, as a body cut off mid-message can arrive.
QString unclosedAnchors(int count)
{
    QString html = QStringLiteral("<div>");
    for (int i = 0; i < count; ++i)
        html += QStringLiteral("<a href=\"https://example.com/p/%1\">story %1 ").arg(i);
    return html;
}

double plainTextMs(const QString& html)
{
    std::vector<double> times;
    qsizetype sink = 0;
    for (int round = 0; round < composeRounds + 1; ++round) {
        const double start = bench::threadCpuSeconds();
        sink += GmailCompose::plainText(html).size();
        const double ms = (bench::threadCpuSeconds() - start) * 1000.0;
        if (round > 0)
            times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    return sink > 0 ? times[times.size() / 2] : 0;
}

void printComposeScaling()
{
    const double single = plainTextMs(unclosedAnchors(composeAnchors));
    const double doubled = plainTextMs(unclosedAnchors(2 * composeAnchors));
    std::printf("compose_plain_text_ms_n: %.2f\n", single);
    std::printf("compose_plain_text_ms_2n: %.2f\n", doubled);
    std::printf("compose_scaling: %.2f\n", doubled / single);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    marksNoiseRatio();
    printComposeScaling();
    return 0;
}
