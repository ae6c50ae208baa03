// The email text detectors and builders on hostile input: the mark detector over 256 KiB of "*a_"
// noise scattered through prose, against the same detector over prose alone. And the Threads
// offered for saving an email, searched in a local store of 20,000 Threads against one of 2,000.
// And the plain text of Gmail's compose link over one line of HTML whose anchors never close, at N
// and 2N anchors, for how it scales.

#include "BenchTiming.h"

#include "email/EmailDetailViewModel.h"
#include "email/EmailDetectors.h"
#include "email/GmailCompose.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace keldra;

constexpr int markRounds = 7;

QString repeatedTo(const QString& piece, qsizetype units)
{
    QString text;
    while (text.size() < units)
        text += piece;
    return text.left(units);
}

QString proseOf(qsizetype units)
{
    return repeatedTo(QStringLiteral("The quarterly review moved to Friday and the slides follow soon. "), units);
}

// The prose with "*a_" after every third word: marks that open and never close.
QString noiseOf(qsizetype units)
{
    return repeatedTo(QStringLiteral("The quarterly review *a_ moved to Friday *a_ and the slides *a_ follow soon. "), units);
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

std::shared_ptr<AppDatabase> threadStore(const QString& folder, int count)
{
    auto database = std::make_shared<AppDatabase>(folder);
    database->dbQueue()->write([count](SQLite::Database& db) {
        SQLite::Statement insert(db, "INSERT INTO thread (id, subject, summary, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?)");
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            const std::string at = "2025-01-01 10:00:" + std::to_string(10 + i % 50) + "." + std::to_string(100 + i % 900);
            insert.bind(1, "thread-" + n);
            insert.bind(2, "Review of the budget for region " + n);
            insert.bind(3, "Quarterly figures and the launch plan " + n);
            insert.bind(4, at);
            insert.bind(5, at);
            insert.exec();
            insert.reset();
        }
    });
    return database;
}

// A search as the user types it, and the list without a search.
double choicesMs(const std::shared_ptr<AppDatabase>& database)
{
    std::vector<double> times;
    for (int round = 0; round < markRounds + 1; ++round) {
        const double start = bench::threadCpuSeconds();
        std::size_t found = EmailDetailViewModel::threadChoices(database, QString()).size();
        for (const char* query : {"b", "bu", "budget", "budget reg", "budget region 19"})
            found += EmailDetailViewModel::threadChoices(database, QString::fromLatin1(query)).size();
        const double ms = (bench::threadCpuSeconds() - start) * 1000.0;
        if (round > 0 && found > 0)
            times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void threadChoicesScaling()
{
    const auto small = threadStore(QStringLiteral("bench-thread-choices-2000"), 2000);
    const auto large = threadStore(QStringLiteral("bench-thread-choices-20000"), 20000);
    const double smallMs = choicesMs(small);
    const double largeMs = choicesMs(large);
    std::printf("thread_choices_ms_2000: %.2f\n", smallMs);
    std::printf("thread_choices_ms_20000: %.2f\n", largeMs);
    std::printf("thread_choices_scaling: %.2f\n", largeMs / std::max(smallMs, 1e-3));
    small->dbQueue()->close();
    large->dbQueue()->close();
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
    // The stores live in a folder of their own, gone after the run.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    marksNoiseRatio();
    threadChoicesScaling();
    printComposeScaling();
    return 0;
}
