// Text work on e-mail: converting a written e-mail into the plain text of Gmail's compose link, over
// one line of HTML whose anchors are never closed, at N and 2N anchors, for how it scales.

#include "BenchTiming.h"

#include "email/GmailCompose.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace keldra;
// The machine is shared: the figures count this thread's CPU time, not the wall clock.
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
    printComposeScaling();
    return 0;
}
