// The memories list over the account's "transcript" table, seeded with 2,000 and then 10,000 rows
// whose summaries are 2 to 5 KB:
//   emission_ratio   one observed emission (commit to applied list: rows, conversion to items)
//                    over a bare SELECT of the same rows; the larger of the two sizes
//   apply_ms         the main thread's CPU time for one emission at 2,000 rows
//   keystroke_ratio  filtering 5,000 items for a search text over copying them
//   search_ratio     the shared search over 5,000 transcript segments over a case-insensitive
//                    QString::contains of the same query
//   live_append_ratio  appending the last 100 of 5,000 live transcript lines to the recording
//                    screen's list over appending the first 100 (LiveAppendBench.cpp)
// Each figure is one function called from main.

#include "BareSelect.h"
#include "BenchStats.h"
#include "BenchTask.h"
#include "BenchTiming.h"
#include "LiveAppendBench.h"

#include "core/TextSearch.h"
#include "memories/MemoriesViewModel.h"
#include "memories/views/MacMemoriesListView.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace keldra;
using bench::secondsSince;
using bench::SteadyClock;
using bench::threadCpuSeconds;

constexpr int smallRowCount = 2000;
constexpr int largeRowCount = 10000;
constexpr int emissionRuns = 11;
constexpr int filterItemCount = 5000;
constexpr int segmentCount = 5000;
constexpr int filterRuns = 21;

// Summary text of 2 to 5 KB, in Markdown as the backend writes it.
std::string summaryText(int i)
{
    std::string text = "## Summary of meeting " + std::to_string(i) + "\n- Decided the budget for quarter "
                       + std::to_string(i % 4 + 1) + "\n";
    const std::size_t size = 2048 + std::size_t(i * 37 % 3072);
    while (text.size() < size)
        text += "The team reviewed the roadmap and agreed on the next steps for the launch. ";
    text.resize(size);
    return text;
}

std::string dateText(int i)
{
    char text[40];
    std::snprintf(text, sizeof text, "2025-%02d-%02d %02d:%02d:00", 1 + i % 12, 1 + i % 28, i % 24, i % 60);
    return text;
}

// As shape sync writes the rows: one transaction, every row in full.
void seedTranscripts(DatabasePool& pool, int from, int to)
{
    pool.write([&](SQLite::Database& db) {
        SQLite::Statement insert(db, "INSERT INTO transcript (id, name, date, summary, duration, fileExists, isDeleted, "
                                     "isFavorite, captureType, createdAt, updatedAt, deletedAt) "
                                     "VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?)");
        static const char* captureTypes[] = {"meeting-notes", "1-1-notes", "standup", "text-note"};
        for (int i = from; i < to; ++i) {
            const std::string date = dateText(i);
            insert.bind(1, "memory-" + std::to_string(i));
            insert.bind(2, "Meeting " + std::to_string(i));
            insert.bind(3, date);
            insert.bind(4, summaryText(i));
            insert.bind(5, 60.0 * (i % 90));
            insert.bind(6, i % 50 == 0);
            insert.bind(7, i % 7 == 0);
            insert.bind(8, captureTypes[i % 4]);
            insert.bind(9, date);
            insert.bind(10, date);
            if (i % 40 == 0)
                insert.bind(11, date);
            else
                insert.bind(11);
            insert.exec();
            insert.reset();
        }
    });
}

double bareSelectSeconds(const QString& path)
{
    return bench::bareSelectSeconds(path, R"(SELECT * FROM "transcript" ORDER BY "date" DESC)", emissionRuns);
}

void waitForMemories(MemoriesViewModel& model)
{
    bench::waitForQueued(model, &MemoriesViewModel::memoriesChanged);
}

struct Emission {
    double seconds;
    double mainCpuSeconds;
};

// One renamed row per run, from its commit's return to the applied list.
Emission observedEmission(DatabasePool& pool, MemoriesViewModel& model)
{
    std::vector<double> seconds;
    std::vector<double> cpu;
    for (int run = 0; run < emissionRuns; ++run) {
        pool.write([run](SQLite::Database& db) {
            db.exec("UPDATE transcript SET name = 'Renamed " + std::to_string(run) + "' WHERE id = 'memory-17'");
        });
        const auto start = SteadyClock::now();
        const double cpuStart = threadCpuSeconds();
        waitForMemories(model);
        seconds.push_back(secondsSince(start));
        cpu.push_back(threadCpuSeconds() - cpuStart);
    }
    return {bench::percentile(seconds, 0.5), bench::percentile(cpu, 0.5)};
}

std::vector<MemoryItem> filterItems(const std::vector<MemoryItem>& memories)
{
    std::vector<MemoryItem> items;
    for (int i = 0; i < filterItemCount; ++i)
        items.push_back(memories[std::size_t(i) % memories.size()]);
    return items;
}

// One keystroke's filtering over plainly copying the same items.
double keystrokeRatio(const std::vector<MemoryItem>& items)
{
    std::vector<double> filtering;
    std::vector<double> copying;
    std::size_t kept = 0;
    for (int run = 0; run < filterRuns; ++run) {
        auto start = SteadyClock::now();
        kept += MacMemoriesListView::filteredMemories(items, MemoryCategory::all(), false, QStringLiteral("roadmap 1")).size();
        filtering.push_back(secondsSince(start));
        start = SteadyClock::now();
        std::vector<MemoryItem> copy = items;
        kept += copy.size();
        copying.push_back(secondsSince(start));
    }
    if (kept == 0)
        std::fprintf(stderr, "nothing kept\n");
    return bench::printedRatio("keystroke_filter", bench::percentile(filtering, 0.5), "plain_copy",
                               bench::percentile(copying, 0.5));
}

// Transcript lines as speech gives them: a sentence or two each.
std::vector<QString> transcriptSegments()
{
    static const char* sentences[] = {
        "Okay so let's go through the launch plan for next week and see where we are.",
        "I think the marketing budget needs another look before Friday, honestly.",
        "Can you send the report to the customers once the numbers are final?",
        "We still have three open questions from the design review on Tuesday.",
    };
    std::vector<QString> segments;
    for (int i = 0; i < segmentCount; ++i)
        segments.push_back(QString::fromLatin1(sentences[i % 4]) + QStringLiteral(" Item %1.").arg(i));
    return segments;
}

double searchRatio()
{
    const std::vector<QString> segments = transcriptSegments();
    const QString query = QStringLiteral("Design Review");
    std::vector<double> shared;
    std::vector<double> plain;
    std::size_t found = 0;
    for (int run = 0; run < filterRuns; ++run) {
        auto start = SteadyClock::now();
        const TextSearch search(query);
        for (const QString& segment : segments)
            found += search.matches(segment);
        shared.push_back(secondsSince(start));
        start = SteadyClock::now();
        for (const QString& segment : segments)
            found += segment.contains(query, Qt::CaseInsensitive);
        plain.push_back(secondsSince(start));
    }
    if (found == 0)
        std::fprintf(stderr, "nothing found\n");
    return bench::printedRatio("text_search", bench::percentile(shared, 0.5), "plain_contains",
                               bench::percentile(plain, 0.5));
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath("cache").toUtf8());
    qputenv("QT_LOGGING_RULES", "keldra.memories.info=false");
    // The live transcript list is measured as a widget.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    auto database = std::make_shared<AppDatabase>(QStringLiteral("bench-memories"));
    DatabasePool& pool = *database->dbQueue();
    MemoriesViewModel model;
    model.setDatabase(database);

    seedTranscripts(pool, 0, smallRowCount);
    const double smallBare = bareSelectSeconds(pool.path());
    model.startObserving();
    waitForMemories(model);
    const Emission small = observedEmission(pool, model);

    seedTranscripts(pool, smallRowCount, largeRowCount);
    waitForMemories(model);
    const double largeBare = bareSelectSeconds(pool.path());
    const Emission large = observedEmission(pool, model);

    const double keystroke = keystrokeRatio(filterItems(model.memories()));
    const double search = searchRatio();
    const double liveAppend = bench::liveAppendRatio();

    std::printf("emission_2000_ms: %.2f\n", small.seconds * 1000);
    std::printf("emission_10000_ms: %.2f\n", large.seconds * 1000);
    std::printf("bare_select_2000_ms: %.2f\n", smallBare * 1000);
    std::printf("bare_select_10000_ms: %.2f\n", largeBare * 1000);
    std::printf("emission_ratio: %.2f\n", std::max(small.seconds / smallBare, large.seconds / largeBare));
    std::printf("apply_ms: %.2f\n", small.mainCpuSeconds * 1000);
    std::printf("keystroke_ratio: %.2f\n", keystroke);
    std::printf("search_ratio: %.2f\n", search);
    std::printf("live_append_ratio: %.2f\n", liveAppend);

    model.stopObserving();
    pool.close();
    return 0;
}
