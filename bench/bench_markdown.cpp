// Cost of styling Markdown into a rich-text document over cmark-gfm's own parse of the same text:
// a generated document of about 1 MB (headings, paragraphs with emphasis, code and links, lists,
// tables and code blocks) is parsed alone and parsed and styled, in alternating rounds.

#include "ui/MarkdownDocumentBuilder.h"
#include "ui/MarkdownSyntaxTree.h"

#include <QApplication>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace keldra;
using Clock = std::chrono::steady_clock;

// An odd count, so the median is a round that was really measured.
constexpr int rounds = 7;
constexpr qsizetype targetBytes = 1024 * 1024;

// Picks words by arithmetic, so the same arguments give the same text in every run. Seed 1 with
// three words takes indexes 7, 10 and 1: "meeting signed review". The step of 3 through 12 entries
// repeats after four words. No space is left at either end, which the emphasis markers in
// section() need to be recognised.
QString words(int seed, int count)
{
    static const char* const vocabulary[] = {"budget", "review", "the", "launch", "customer", "draft",
                                             "follow-up", "meeting", "contract", "timeline", "signed", "next"};
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += u' ';
        text += QLatin1String(vocabulary[(seed * 7 + i * 3) % 12]);
    }
    return text;
}

QString section(int i)
{
    QString text;
    text += QStringLiteral("## ") + words(i, 5) + QStringLiteral("\n\n");
    text += words(i, 30) + QStringLiteral(" **") + words(i + 1, 3) + QStringLiteral("** and *") + words(i + 2, 2)
        + QStringLiteral("* with `code_") + QString::number(i) + QStringLiteral("` and [a link](https://example.com/")
        + QString::number(i) + QStringLiteral(") ~~old~~ ") + words(i + 3, 20) + QStringLiteral("\n\n");
    for (int item = 0; item < 4; ++item)
        text += QStringLiteral("- ") + words(i + item, 8) + QStringLiteral("\n");
    // The leading newline leaves a blank line after the bullets, and the blank line after "second"
    // separates the numbered list from the task list.
    text += QStringLiteral("\n1. first ") + words(i, 4) + QStringLiteral("\n2. second ") + words(i + 1, 4)
        + QStringLiteral("\n\n- [x] done ") + words(i, 3) + QStringLiteral("\n- [ ] open ") + words(i + 4, 3) + QStringLiteral("\n\n");
    // The second row sets left, centred and right alignment. It needs as many cells as the header,
    // or the lines are parsed as a paragraph instead of a table.
    text += QStringLiteral("| Name | Owner | Due |\n|:--|:-:|--:|\n");
    for (int row = 0; row < 4; ++row)
        text += QStringLiteral("| ") + words(i + row, 2) + QStringLiteral(" | ") + words(row, 1) + QStringLiteral(" | ")
            + QString::number(row + 1) + QStringLiteral(" |\n");
    text += QStringLiteral("\n```swift\nlet value = ") + QString::number(i) + QStringLiteral("\nprint(value)\n```\n\n> ")
        + words(i + 5, 12) + QStringLiteral("\n\n");
    return text;
}

QByteArray sample()
{
    QString text = QStringLiteral("# Quarterly plan\n\n");
    // Whole sections are added until the target is reached, so the sample ends slightly above it;
    // main() reports the real size. size() counts UTF-16 units, which equal bytes for this ASCII
    // text.
    for (int i = 0; text.size() < targetBytes; ++i)
        text += section(i);
    return text.toUtf8();
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. Seven values give index 3; an empty
// vector is not allowed.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Has to precede the QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray bytes = sample();
    // The tree takes UTF-8 and the builder a QString, so both forms are made before any timing.
    const QString text = QString::fromUtf8(bytes);
    const MarkdownDocumentBuilder builder(MarkdownStyle::standard(), false);

    std::vector<double> parse;
    std::vector<double> style;
    int blocks = 0;
    for (int round = 0; round < rounds + 1; ++round) {
        // The braces below end the tree's life before the clock is read, so the parse time
        // includes freeing it.
        auto start = Clock::now();
        { const MarkdownSyntaxTree tree(bytes); }
        const double parseMs = millisecondsSince(start);
        // A fresh document each round, made before the clock restarts and destroyed after it is
        // read, so neither step counts as styling.
        QTextDocument document;
        start = Clock::now();
        builder.build(text, document);
        const double styleMs = millisecondsSince(start);
        blocks = document.blockCount();
        if (round == 0)
            continue; // warm-up
        parse.push_back(parseMs);
        style.push_back(styleMs);
    }
    const double parseMs = median(parse);
    const double styleMs = median(style);
    const double megabytes = double(bytes.size()) / (1024.0 * 1024.0);
    std::printf("sample_mb: %.2f\n", megabytes);
    std::printf("document_blocks: %d\n", blocks);
    std::printf("cmark_parse_ms: %.1f\n", parseMs);
    std::printf("markdown_style_ms: %.1f\n", styleMs);
    // 1.05 MB styled in 50 ms, for example, prints 21.0.
    std::printf("markdown_mb_per_s: %.1f\n", megabytes / (styleMs / 1000.0));
    std::printf("markdown_style_ratio: %.2f\n", styleMs / parseMs);
    return 0;
}
