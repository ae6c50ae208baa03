// Cost of colouring Python as it is laid out: 10,000 lines set into a laid-out document with the
// code highlighter attached, over the same text set and laid out plain, in alternating rounds.

#include "ui/CodeSyntaxHighlighter.h"
#include "ui/MarkdownStyle.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace keldra;
using Clock = std::chrono::steady_clock;

// Sets the same Python text into a fresh document twice per round, first plain and then with a
// highlighter attached, and prints the median times and their ratio. layOut does both kinds, so
// the only difference between the two timings is the highlighter. One extra round at the start is
// thrown away as warm-up.
constexpr int rounds = 7;
constexpr int lineCount = 10000;

// Ten lines that repeat: definitions, decorators, strings, comments, numbers and a docstring.
QString pythonSample()
{
    // The docstring opens on the third line and closes on the fourth, so colouring must carry its
    // state from one block to the next. pythonSample takes the index modulo 10, so the array must
    // keep ten entries.
    static const char* const lines[] = {
        "@dataclass",
        "class Sale(Base):",
        "    \"\"\"One row of the sales table,",
        "    as the export writes it.\"\"\"",
        "    def total(self, rows: list[dict], rate=1.5e-2) -> float:",
        "        # rows without a price count as zero",
        "        return sum(r.get('price', 0) * (1 + rate) for r in rows if r is not None)",
        "    values = {\"north\": 0x1F, \"south\": 42, \"label\": f\"{name!r} and more\"}",
        "    async def fetch(url): await client.get(url, timeout=30)",
        "",
    };
    QString text;
    for (int i = 0; i < lineCount; ++i) {
        text += QLatin1String(lines[i % 10]);
        text += u'\n';
    }
    return text;
}

double layOut(const QString& text, bool highlighted)
{
    QTextDocument document;
    document.setDefaultFont(monospacedFont(12));
    document.setTextWidth(900);
    // Asking for the layout creates it now, outside the timing, so that the text is set into a
    // document that already has one.
    document.documentLayout();
    std::unique_ptr<CodeSyntaxHighlighter> highlighter;
    // Attached before the text arrives, so colouring happens during the timed part. It is declared
    // after the document and destroyed before it.
    if (highlighted)
        highlighter = std::make_unique<CodeSyntaxHighlighter>(&document, QStringLiteral("python"), QStringLiteral("github"));
    const auto start = Clock::now();
    document.setPlainText(text);
    // Qt lays long documents out lazily; asking for the size makes it finish, so the whole text is
    // timed.
    const QSizeF size = document.size();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Blocks count from zero, so block 1 is the class line, which must carry colour formats. A
    // failure is printed but the time is still returned.
    if (size.isEmpty() || (highlighted && document.findBlockByNumber(1).layout()->formats().isEmpty()))
        std::printf("not laid out or not coloured\n");
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString text = pythonSample();
    std::vector<double> plain;
    std::vector<double> coloured;
    for (int round = 0; round < rounds + 1; ++round) {
        const double plainMs = layOut(text, false);
        const double colouredMs = layOut(text, true);
        if (round == 0)
            continue; // warm-up
        plain.push_back(plainMs);
        coloured.push_back(colouredMs);
    }
    const double plainMs = median(plain);
    const double colouredMs = median(coloured);
    std::printf("python_lines: %d\n", lineCount);
    std::printf("plain_layout_ms: %.1f\n", plainMs);
    std::printf("highlighted_layout_ms: %.1f\n", colouredMs);
    // 1.00 would mean that colouring costs nothing; 1.50 means half as much time again.
    std::printf("highlight_ratio: %.2f\n", colouredMs / plainMs);
    return 0;
}
