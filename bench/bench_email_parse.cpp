// Parsing e-mail bodies into documents: a generated newsletter (paragraphs with links and mail
// addresses, emphasis marks, lists, rules, a quoted reply and a mailing footer) at 250 KB and 500 KB,
// for how the parse scales, and at 1 MB against decoding its bytes into UTF-16 and splitting its lines.
// Then mapping highlights onto the displayed blocks of a long body, against one parse of that body.

#include "BenchTiming.h"

#include "email/EmailDetectors.h"
#include "email/EmailParser.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace keldra;
// The machine is shared: the figures count this thread's CPU time, not the wall clock.
constexpr int rounds = 11;
// The baseline takes about a millisecond: more rounds steady its median.
constexpr int baselineRounds = 41;

// Prose of newsletter words, picked by a small linear congruential sequence.
QString prose(int seed, int count)
{
    static const QLatin1String vocabulary[] = {
        QLatin1String("quarterly"), QLatin1String("results"), QLatin1String("our"),     QLatin1String("team"),
        QLatin1String("shipped"),   QLatin1String("a"),       QLatin1String("new"),     QLatin1String("feature"),
        QLatin1String("for"),       QLatin1String("readers"), QLatin1String("across"),  QLatin1String("regions"),
        QLatin1String("with"),      QLatin1String("faster"),  QLatin1String("updates"), QLatin1String("today"),
    };
    QString text;
    unsigned state = unsigned(seed) * 2654435761u + 1;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        if (i > 0)
            text += u' ';
        text += vocabulary[(state >> 16) % 16];
    }
    return text;
}

// One story of the newsletter, wrapped at about 72 columns as mail programs send plain text.
QString story(int i)
{
    QString text;
    text += prose(i, 6).toUpper() + QStringLiteral("\n\n");
    text += prose(i, 9) + QStringLiteral(" *") + prose(i + 1, 2) + QStringLiteral("* and _") + prose(i + 2, 1)
        + QStringLiteral("_ with\n") + prose(i + 3, 10) + QStringLiteral(" https://news.example.com/story/")
        + QString::number(i) + QStringLiteral("?ref=mail.\n") + prose(i + 4, 11) + QStringLiteral(" (www.example.org/p/")
        + QString::number(i) + QStringLiteral(")\n") + prose(i + 5, 7) + QStringLiteral(" desk@example.co.uk or [image: chart ")
        + QString::number(i) + QStringLiteral("]\n\n");
    for (int item = 0; item < 3; ++item)
        text += QStringLiteral("- ") + prose(i + item, 8) + QStringLiteral("\n");
    text += QStringLiteral("\n> ") + prose(i + 6, 10) + QStringLiteral("\n> > ") + prose(i + 7, 9)
        + QStringLiteral("\n\n* * *\n\n");
    return text;
}

QString newsletter(qsizetype units)
{
    const QString footer = QStringLiteral("You are receiving this because you subscribed.\n"
                                          "Unsubscribe: https://news.example.com/u?id=42\n"
                                          "All rights reserved.\n");
    QString text = QStringLiteral("Hello reader,\n\n");
    for (int i = 0; text.size() + footer.size() < units; ++i)
        text += story(i);
    return text + QStringLiteral("\n") + footer;
}

double cpuMillisecondsSince(double startSeconds)
{
    return (bench::threadCpuSeconds() - startSeconds) * 1000.0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double parseMs(const QString& body, std::size_t& blocks)
{
    std::vector<double> times;
    for (int round = 0; round < rounds + 1; ++round) {
        const double start = bench::threadCpuSeconds();
        const EmailDocument document = EmailDocument::parse(body, std::nullopt);
        const double ms = cpuMillisecondsSince(start);
        blocks = document.blocks.size();
        if (round > 0)
            times.push_back(ms);
    }
    return median(times);
}

// The least work of taking a body in: its UTF-8 bytes as they arrive decoded into UTF-16, and its
// lines split.
double baselineMs(const QByteArray& bytes)
{
    std::vector<double> times;
    qsizetype sink = 0;
    for (int round = 0; round < baselineRounds + 1; ++round) {
        const double start = bench::threadCpuSeconds();
        const QString copy = QString::fromUtf8(bytes);
        const std::vector<EmailDetectors::Line> lines = EmailDetectors::lines(copy);
        sink += qsizetype(lines.size()) + copy.size();
        const double ms = cpuMillisecondsSince(start);
        if (round > 0)
            times.push_back(ms);
    }
    return sink > 0 ? median(times) : 0;
}

// A body of at least `count` blocks, made of whole stories.
QString bodyOfBlocks(std::size_t count)
{
    const std::size_t perStory = EmailDocument::parse(story(0), std::nullopt).blocks.size();
    QString text = QStringLiteral("Hello reader,\n\n");
    for (std::size_t i = 0; i * perStory < count; ++i)
        text += story(int(i));
    return text;
}

// Highlights of 20 to 400 units spread over the body, as a reader's marks would lie.
std::vector<EmailRange> highlights(qsizetype units, int count)
{
    std::vector<EmailRange> ranges;
    unsigned state = 7;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        const qsizetype lower = qsizetype((state >> 8) % unsigned(units));
        const qsizetype length = 20 + qsizetype((state >> 4) % 381);
        ranges.push_back({lower, std::min(units, lower + length)});
    }
    return ranges;
}

// Each highlight mapped as the reader does: its stretches of displayed text and the regions it opens.
double mapHighlightsMs(const EmailDocument& document, const std::vector<EmailRange>& ranges)
{
    std::vector<double> times;
    std::size_t sink = 0;
    for (int round = 0; round < baselineRounds + 1; ++round) {
        const double start = bench::threadCpuSeconds();
        for (const EmailRange& range : ranges)
            sink += document.displayRanges(range).size() + document.regionIDs(range).size();
        const double ms = cpuMillisecondsSince(start);
        if (round > 0)
            times.push_back(ms);
    }
    return sink > 0 ? median(times) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString quarter = newsletter(250 * 1024);
    const QString half = newsletter(500 * 1024);
    const QString whole = newsletter(1024 * 1024);

    std::size_t blocks = 0;
    const double quarterMs = parseMs(quarter, blocks);
    const double halfMs = parseMs(half, blocks);
    const double wholeMs = parseMs(whole, blocks);
    const double splitMs = baselineMs(whole.toUtf8());

    std::printf("parse_250k_ms: %.1f\n", quarterMs);
    std::printf("parse_500k_ms: %.1f\n", halfMs);
    std::printf("parse_1m_ms: %.1f\n", wholeMs);
    std::printf("parse_1m_blocks: %zu\n", blocks);
    std::printf("utf16_copy_line_split_1m_ms: %.2f\n", splitMs);
    std::printf("parse_scaling_ratio: %.2f\n", halfMs / quarterMs);
    std::printf("parse_baseline_ratio: %.1f\n", wholeMs / splitMs);

    const QString highlighted = bodyOfBlocks(3000);
    std::size_t highlightedBlocks = 0;
    const double highlightedParseMs = parseMs(highlighted, highlightedBlocks);
    const EmailDocument document = EmailDocument::parse(highlighted, std::nullopt);
    const double mapMs = mapHighlightsMs(document, highlights(document.units.size(), 200));
    std::printf("highlight_map_ms: %.3f\n", mapMs);
    std::printf("highlighted_parse_ms: %.3f\n", highlightedParseMs);
    std::printf("display_ranges_ratio: %.4f\n", mapMs / highlightedParseMs);
    return 0;
}
