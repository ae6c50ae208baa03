// Building the text of an email body's view: the blocks of a parsed 200 KiB plain-text email with
// links, emphasis, lists and quoted replies written into a text document, against that document
// taking the same body as plain text; and the build of a 20 KiB email, which must fit a frame.

#include "BenchTiming.h"

#include "email/EmailBodyDocument.h"
#include "email/EmailDocument.h"

#include <QApplication>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace keldra;

constexpr int rounds = 9;

// One reply of a long conversation: a paragraph with a link and marks, a short list, a quote.
QString reply(int i)
{
    const QString n = QString::number(i);
    return QStringLiteral("Thanks for the update on item ") + n
        + QStringLiteral(", the *figures* look right and the _draft_ reads well. Notes are at\n"
                         "https://docs.example.com/notes/")
        + n
        + QStringLiteral(" and the slides follow by Friday, mail ops@example.com with questions.\n\n"
                         "- check the totals\n- move the chart\n- send the summary\n\n"
                         "> On the last call we agreed to ship the review first and the\n"
                         "> budget second, so the order stays as it is.\n\n");
}

QString body(qsizetype units)
{
    QString text = QStringLiteral("Hello team,\n\n");
    for (int i = 0; text.size() < units; ++i)
        text += reply(i);
    return text;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<EmailBodyDocument::Row> allRows(const EmailDocument& document)
{
    std::vector<EmailBodyDocument::Row> rows;
    int number = 0;
    for (const EmailBlock& block : document.blocks)
        rows.push_back({block.id, number++});
    return rows;
}

double buildMs(const EmailDocument& document)
{
    const auto rows = allRows(document);
    std::vector<double> times;
    for (int round = 0; round < rounds + 1; ++round) {
        QTextDocument text;
        const double start = bench::threadCpuSeconds();
        EmailBodyDocument::build(text, document, rows, false, {});
        const double ms = (bench::threadCpuSeconds() - start) * 1000.0;
        if (round > 0)
            times.push_back(ms);
    }
    return median(times);
}

double plainTextMs(const QString& text)
{
    std::vector<double> times;
    for (int round = 0; round < rounds + 1; ++round) {
        QTextDocument document;
        const double start = bench::threadCpuSeconds();
        document.setPlainText(text);
        const double ms = (bench::threadCpuSeconds() - start) * 1000.0;
        if (round > 0)
            times.push_back(ms);
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QString large = body(200 * 1024);
    const EmailDocument parsed = EmailDocument::parse(large, std::nullopt);
    const double built = buildMs(parsed);
    const double plain = plainTextMs(large);
    std::printf("body_blocks_200k: %zu\n", parsed.blocks.size());
    std::printf("body_build_ms_200k: %.2f\n", built);
    std::printf("plain_text_ms_200k: %.2f\n", plain);
    std::printf("body_build_ratio: %.2f\n", built / std::max(plain, 1e-6));
    const EmailDocument small = EmailDocument::parse(body(20 * 1024), std::nullopt);
    std::printf("body_build_ms_20k: %.2f\n", buildMs(small));
    return 0;
}
