// Cost of TeX maths in an answer: an answer with 50 formulas, inline and display, shown the first
// time (the typesetter starts, every formula is typeset and the text written again) and shown again
// (every picture kept), against the same answer with each formula's TeX as plain words (the
// reference). Showing is building the view, laying it out at a column's width and painting it.

#include "BenchStats.h"
#include "ui/MarkdownText.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace keldra;
using Clock = std::chrono::steady_clock;

constexpr int formulas = 50;
constexpr int rounds = 9;
constexpr int columnWidth = 640;

const char* const sampleTeX[] = {"x^2 + y^2 = r^2", "\\frac{a}{b}", "\\sum_{i=1}^{n} i = \\frac{n(n+1)}{2}",
    "\\int_0^1 x\\,dx", "e^{i\\pi} + 1 = 0", "\\sqrt{2}", "\\alpha_k \\beta^{k}", "\\lim_{n\\to\\infty} a_n"};

QString answer(bool withMaths, int variant)
{
    QString text = QStringLiteral("Here is the working, step by step.\n\n");
    for (int i = 0; i < formulas; ++i) {
        const QString tex = QString::fromLatin1(sampleTeX[i % 8]) + QStringLiteral(" + %1").arg(variant * 100 + i);
        const QString shown = withMaths ? (i % 5 == 4 ? QStringLiteral("$$%1$$").arg(tex) : u'$' + tex + u'$') : tex;
        text += QStringLiteral("Step %1 gives %2 so the next follows.").arg(i).arg(shown);
        text += i % 5 == 4 ? QStringLiteral("\n\n") : QStringLiteral(" ");
    }
    return text;
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void show(MarkdownText& view)
{
    view.resize(columnWidth, view.heightForWidth(columnWidth));
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    view.render(&painter);
}

int drawn(const MarkdownText& view)
{
    return int(view.document()->toPlainText().count(QChar::ObjectReplacementCharacter));
}

// From the view's making until every formula is drawn.
double firstShowMs(int variant)
{
    const auto start = Clock::now();
    MarkdownText view(MarkdownText::Inputs{answer(true, variant)});
    show(view);
    const QDeadlineTimer deadline(std::chrono::minutes(2));
    while (drawn(view) < formulas && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    show(view);
    return millisecondsSince(start);
}

double showMs(const QString& markdown)
{
    const auto start = Clock::now();
    MarkdownText view(MarkdownText::Inputs{markdown});
    show(view);
    return millisecondsSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The first answer pays for the typesetter's start; the later ones for their formulas alone.
    const double startedMs = firstShowMs(0);
    std::vector<double> first;
    for (int round = 1; round <= 3; ++round)
        first.push_back(firstShowMs(round));
    const QString maths = answer(true, 1);
    const QString plain = answer(false, 1);
    std::vector<double> cached;
    std::vector<double> reference;
    showMs(maths);
    showMs(plain);
    for (int round = 0; round < rounds; ++round) {
        cached.push_back(showMs(maths));
        reference.push_back(showMs(plain));
    }
    const double cachedMs = bench::percentile(cached, 0.5);
    const double referenceMs = bench::percentile(reference, 0.5);
    std::printf("formulas: %d\n", formulas);
    std::printf("maths_first_answer_ms: %.1f\n", startedMs);
    std::printf("maths_first_show_ms: %.1f\n", bench::percentile(first, 0.5));
    std::printf("maths_cached_show_ms: %.2f\n", cachedMs);
    std::printf("plain_show_ms: %.2f\n", referenceMs);
    std::printf("maths_cached_ratio: %.2f\n", cachedMs / referenceMs);
    return 0;
}
