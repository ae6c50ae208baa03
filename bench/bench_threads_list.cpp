// The Threads list model over 5,000 Threads (1.4 KB of data each) and 2,000 assets:
//   observed_fetch_ratio  one observed refresh (commit to published list: rows, draft counts,
//                         conversion, comparison) over a bare SELECT of the same rows
//   main_thread_share     main-thread CPU time of a refresh over its wall time
//   burst_drain_ratio     200 single-row commits in a burst, until the list shows the last, over
//                         the same 200 commits each waited for
//   peak_backlog          during the burst, most commits not yet shown by a published list
//   keystroke_ratio       one keystroke in the home list's search, from the edit to the painted
//                         list, with 5,000 Threads over the same with 50
//   star_stall_ms         the main thread's stall when a star is clicked while sync writes 5,000 rows

#include "BareSelect.h"
#include "BenchStats.h"
#include "BenchTask.h"
#include "BenchTiming.h"

#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "app/AppState.h"
#include "core/Defaults.h"
#include "home/HomeViewModel.h"
#include "home/views/MacHomeListBody.h"
#include "threads/ArchivedThreadsModel.h"
#include "threads/ThreadsViewModel.h"
#include "ui/MacNavFilterSet.h"
#include "ui/MacPinnedHeaders.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace keldra;
using bench::secondsSince;
using bench::SteadyClock;
using bench::threadCpuSeconds;

constexpr int threadCount = 5000;
constexpr int assetCount = 2000;
constexpr int dataBytes = 1400;
constexpr int refreshRuns = 15;
constexpr int burstCommits = 200;

constexpr char insertThread[] =
    "INSERT INTO thread (id, detailVersion, subject, summary, messageCount, ttsStatus, data, date, isFavorite, "
    "workspaceId, processingStatus, createdAt, updatedAt, listSection, icon, newEmailCount) "
    "VALUES (?, 'v1', ?, ?, ?, 'none', ?, ?, ?, 'workspace-1', 'done', ?, ?, ?, ?, ?)";

std::string stamp(int i)
{
    char text[40];
    std::snprintf(text, sizeof text, "2025-%02d-%02dT%02d:%02d:00.000Z", 1 + i % 12, 1 + i % 28, i % 24, i % 60);
    return text;
}

// The Thread's data as the backend writes it: a status, a dismissal and notes, padded to size.
std::string threadData(int i)
{
    std::string data = R"({"currentStatus":{"headline":"Waiting on the contract for deal )" + std::to_string(i)
        + R"(","updatedAt":"2025-03-01T10:00:00Z"},"statusDismissed":false,"notes":")";
    data.append(std::size_t(std::max(0, dataBytes - int(data.size()) - 2)), 'n');
    data += "\"}";
    return data;
}

void insertThreadRow(SQLite::Statement& insert, const std::string& id, int i, const std::string& createdAt)
{
    static const char* sections[] = {"needs_you", "in_motion", "other", "resolved"};
    insert.bind(1, id);
    insert.bind(2, "Subject of thread " + std::to_string(i));
    insert.bind(3, "A short summary of what happened in thread " + std::to_string(i) + " so far.");
    insert.bind(4, i % 9);
    insert.bind(5, threadData(i));
    insert.bind(6, createdAt);
    insert.bind(7, i % 5 == 0);
    insert.bind(8, createdAt);
    insert.bind(9, createdAt);
    insert.bind(10, sections[i % 4]);
    if (i % 3 == 0)
        insert.bind(11);
    else
        insert.bind(11, "envelope");
    insert.bind(12, i % 4);
    insert.exec();
    insert.reset();
}

void seed(DatabasePool& pool)
{
    pool.write([](SQLite::Database& db) {
        SQLite::Statement threads(db, insertThread);
        for (int i = 0; i < threadCount; ++i)
            insertThreadRow(threads, "thread-" + std::to_string(i), i, stamp(i));
        static const char* kinds[] = {"email", "brief", "memo", "photo"};
        static const char* states[] = {nullptr, "outdated", "sent", "archived", nullptr};
        SQLite::Statement assets(db, "INSERT INTO asset (id, assetType, title, createdAt, updatedAt, threadId, "
                                     "draftState) VALUES (?, ?, 'Draft', ?, ?, ?, ?)");
        for (int i = 0; i < assetCount; ++i) {
            assets.bind(1, "asset-" + std::to_string(i));
            assets.bind(2, kinds[i % 4]);
            assets.bind(3, stamp(i));
            assets.bind(4, stamp(i));
            assets.bind(5, "thread-" + std::to_string((i * 7) % threadCount));
            if (const char* state = states[i % 5])
                assets.bind(6, state);
            else
                assets.bind(6);
            assets.exec();
            assets.reset();
        }
    });
}

double bareSelectSeconds(const QString& path)
{
    return bench::bareSelectSeconds(
        path, R"(SELECT * FROM "thread" WHERE "deletedAt" IS NULL ORDER BY "createdAt" DESC)", refreshRuns);
}

// Runs the event loop until the model publishes a changed list (after the publishing call returned).
void waitForPublish(ThreadsViewModel& model)
{
    bench::waitForQueued(model, &ThreadsViewModel::threadsChanged);
}

struct Refresh {
    double seconds;
    double mainCpuSeconds;
};

// One changed subject per run, timed from its commit's return to the published list.
std::vector<Refresh> observedRefreshes(DatabasePool& pool, ThreadsViewModel& model)
{
    std::vector<Refresh> refreshes;
    for (int run = 0; run < refreshRuns; ++run) {
        pool.write([run](SQLite::Database& db) {
            db.exec("UPDATE thread SET subject = 'Renamed " + std::to_string(run) + "' WHERE id = 'thread-17'");
        });
        const auto start = SteadyClock::now();
        const double cpuStart = threadCpuSeconds();
        waitForPublish(model);
        refreshes.push_back({secondsSince(start), threadCpuSeconds() - cpuStart});
    }
    return refreshes;
}

std::size_t burstRowsShown(const ThreadsViewModel& model)
{
    return std::size_t(std::count_if(model.threads().begin(), model.threads().end(),
                                     [](const ThreadTrack& track) { return track.id.startsWith("burst-"); }));
}

void commitBurstRow(DatabasePool& pool, const std::string& prefix, int i)
{
    pool.write([&](SQLite::Database& db) {
        SQLite::Statement insert(db, insertThread);
        insertThreadRow(insert, prefix + std::to_string(i), i, "2026-01-01T00:00:00." + std::to_string(100 + i) + "Z");
    });
}

// Each commit waited for until the list shows it.
double singleCommitsSeconds(DatabasePool& pool, ThreadsViewModel& model)
{
    const auto start = SteadyClock::now();
    for (int i = 0; i < burstCommits; ++i) {
        commitBurstRow(pool, "single-", i);
        waitForPublish(model);
    }
    return secondsSince(start);
}

struct Burst {
    double seconds;
    int peakBacklog;
};

// The same number of commits from a writer thread as fast as they go, until the list shows the last.
Burst burst(DatabasePool& pool, ThreadsViewModel& model)
{
    std::atomic<int> committed = 0;
    int peakBacklog = 0;
    QEventLoop loop;
    QObject::connect(&model, &ThreadsViewModel::threadsChanged, &loop, [&] {
        const int shown = int(burstRowsShown(model));
        peakBacklog = std::max(peakBacklog, committed.load() - shown);
        if (shown == burstCommits)
            loop.quit();
    }, Qt::QueuedConnection);
    const auto start = SteadyClock::now();
    std::thread writer([&] {
        for (int i = 0; i < burstCommits; ++i) {
            commitBurstRow(pool, "burst-", i);
            ++committed;
        }
    });
    loop.exec();
    const double seconds = secondsSince(start);
    writer.join();
    return {seconds, peakBacklog};
}

// Median time from a search edit to the painted list, over a run of keystrokes typed and erased.
double keystrokeSeconds(std::vector<ThreadTrack> tracks, const QString& folder)
{
    AppState state;
    ThreadsViewModel threads;
    threads.setThreads(std::move(tracks));
    ArchivedThreadsModel archived;
    HomeViewModel home;
    MacPinnedHeaders pinned;
    Defaults defaults(folder + QStringLiteral("/defaults.json"));
    QString searchText;
    bool favoritesOnly = false;
    MacHomeListBody body({state, threads, archived, home, pinned, defaults, Binding<QString>::to(searchText),
                          Binding<bool>::to(favoritesOnly), [] { return std::shared_ptr<APIClient>(); },
                          [](const ThreadTrack&) {}});
    body.resize(420, 800);
    body.show();
    QCoreApplication::processEvents();
    QLineEdit& field = *body.filterSet()->searchField();
    const QString typed = QStringLiteral("thread 12");
    std::vector<double> runs;
    for (int round = 0; round < 3; ++round) {
        for (qsizetype length = 1; length <= typed.size() * 2; ++length) {
            const QString text = typed.left(length <= typed.size() ? length : typed.size() * 2 - length);
            const auto start = SteadyClock::now();
            field.setText(text);
            emit field.textEdited(text);
            body.listView()->doItemsLayout();
            body.listView()->viewport()->repaint();
            runs.push_back(secondsSince(start));
        }
    }
    return bench::percentile(runs, 0.5);
}

// A star clicked right after sync began one 5,000-row write: how long the click holds the main thread.
double starStallSeconds(DatabasePool& pool, ThreadsViewModel& model)
{
    std::atomic<bool> writing = false;
    std::thread sync([&] {
        pool.write([&](SQLite::Database& db) {
            writing = true;
            SQLite::Statement update(db, "UPDATE thread SET summary = ? WHERE id = ?");
            for (int i = 0; i < threadCount; ++i) {
                update.bind(1, "Synced summary " + std::to_string(i));
                update.bind(2, "thread-" + std::to_string(i));
                update.exec();
                update.reset();
            }
        });
    });
    while (!writing)
        std::this_thread::yield();
    const auto start = SteadyClock::now();
    model.toggleFavorite(model.threads().front().id);
    const double stall = secondsSince(start);
    sync.join();
    return stall;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath("cache").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    auto database = std::make_shared<AppDatabase>(QStringLiteral("bench-threads-list"));
    DatabasePool& pool = *database->dbQueue();
    seed(pool);
    const double bare = bareSelectSeconds(pool.path());

    ThreadsViewModel model;
    model.setDatabase(database);
    model.startObserving();
    waitForPublish(model);

    std::vector<Refresh> refreshes = observedRefreshes(pool, model);
    std::vector<double> seconds;
    std::vector<double> shares;
    for (const Refresh& refresh : refreshes) {
        seconds.push_back(refresh.seconds);
        shares.push_back(refresh.mainCpuSeconds / refresh.seconds);
    }
    const double observed = bench::percentile(seconds, 0.5);

    const double singles = singleCommitsSeconds(pool, model);
    const Burst burstRun = burst(pool, model);

    const double fewKeystroke = keystrokeSeconds({model.threads().begin(), model.threads().begin() + 50}, home.path());
    const double allKeystroke = keystrokeSeconds(model.threads(), home.path());
    const double starStall = starStallSeconds(pool, model);

    std::printf("bare_select_ms: %.2f\n", bare * 1000);
    std::printf("observed_fetch_ms: %.2f\n", observed * 1000);
    std::printf("observed_fetch_ratio: %.2f\n", observed / bare);
    std::printf("main_thread_share: %.3f\n", bench::percentile(shares, 0.5));
    std::printf("single_commits_ms: %.1f\n", singles * 1000);
    std::printf("burst_drain_ms: %.1f\n", burstRun.seconds * 1000);
    std::printf("burst_drain_ratio: %.2f\n", burstRun.seconds / singles);
    std::printf("peak_backlog: %d\n", burstRun.peakBacklog);
    std::printf("keystroke_50_ms: %.2f\n", fewKeystroke * 1000);
    std::printf("keystroke_5000_ms: %.2f\n", allKeystroke * 1000);
    std::printf("keystroke_ratio: %.2f\n", allKeystroke / fewKeystroke);
    std::printf("star_stall_ms: %.1f\n", starStall * 1000);

    model.stopObserving();
    pool.close();
    return 0;
}
