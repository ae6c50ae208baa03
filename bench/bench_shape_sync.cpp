// Shape sync end to end against the in-process stand-in: the initial sync of 100,000 thread rows into
// a fresh database, the cost of writing those rows as shape operations over a bare prepared-statement
// loop, the delay of 1,000 single-row changes through the live stream, and the peak memory.

#include "BenchStats.h"

#include "api/RequestBuilder.h"
#include "api/TokenProvider.h"
#include "auth/KeychainTokenStore.h"
#include "devserver/DevServer.h"
#include "devserver/ShapeLog.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "sync/ElectricSyncMonitor.h"
#include "sync/ShapeRowWriter.h"
#include "sync/ShapeSyncActor.h"
#include "sync/ShapeSyncTask.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace keldra;
using SteadyClock = std::chrono::steady_clock;

// Seeds an in-process server with generated thread rows, then times three things in turn: writing
// those rows straight into local databases, a first sync over the server's URL, and single changes
// arriving while the sync task stays running. threadRow is the one source of row content, so the
// server and both write loops hold the same data. The sync reports back through a caught-up flag
// and the monitor's operation count, and spinUntil runs the event loop until they change. Order
// matters: the server is filled before it starts, and the task must finish before the database
// closes.
constexpr int rowCount = 100'000;
constexpr int liveChanges = 1000;
constexpr char user[] = "demo-user";
constexpr char token[] = "bench-token";

// Hands out the same token on refresh as at first. main registers that token with the server for
// the user whose rows it stores.
class BenchTokens final : public TokenProvider {
public:
    QCoro::Task<QString> validAccessToken() override { co_return QString::fromLatin1(token); }
    QCoro::Task<QString> refreshAfterUnauthorized() override { co_return QString::fromLatin1(token); }
    QCoro::Task<void> signalAuthFailure() override { co_return; }
};

// These are the columns the shape asks for. threadRow fills twelve of the seventeen and leaves out
// detailVersion, icon, workspaceId, progress and deletedAt.
const QStringList threadColumns{
    QStringLiteral("id"), QStringLiteral("detailVersion"), QStringLiteral("subject"), QStringLiteral("summary"),
    QStringLiteral("messageCount"), QStringLiteral("ttsStatus"), QStringLiteral("listSection"), QStringLiteral("icon"),
    QStringLiteral("newEmailCount"), QStringLiteral("date"), QStringLiteral("isFavorite"), QStringLiteral("workspaceId"),
    QStringLiteral("processingStatus"), QStringLiteral("progress"), QStringLiteral("createdAt"), QStringLiteral("updatedAt"),
    QStringLiteral("deletedAt")};

devserver::ShapeLog::Row threadRow(int i)
{
    // The day runs from 10 to 27 and so keeps two digits: row 17 gets 27 and row 18 starts again
    // at 10.
    const std::string stamp = "2025-01-" + std::to_string(10 + i % 18) + "T10:00:00.000Z";
    return {{"id", "thr-" + std::to_string(i)},
            {"subject", "Thread number " + std::to_string(i)},
            {"summary", "A short summary of what happened in thread " + std::to_string(i) + "."},
            {"messageCount", std::to_string(i % 40)},
            {"ttsStatus", "none"},
            {"listSection", "other"},
            {"newEmailCount", std::to_string(i % 3)},
            {"date", stamp},
            {"isFavorite", i % 7 == 0 ? "true" : "false"},
            {"processingStatus", "completed"},
            {"createdAt", stamp},
            {"updatedAt", stamp}};
}

// Returns only once the condition holds. The condition is called repeatedly, so it should be cheap
// and change nothing.
template <class Condition>
void spinUntil(Condition condition)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    // The condition is looked at about once a millisecond, which is also how finely the waits
    // below can be timed.
    poll.start(1);
    // A condition that already holds returns at once instead of waiting for the first tick.
    if (!condition())
        loop.exec();
}

// The same rows written by applyShapeBatch and by a bare loop of one prepared statement.
std::pair<double, double> ingestSeconds(const QString& folder)
{
    // Built before the clock starts, so the applied time leaves out the conversion to
    // ShapeOperation.
    std::vector<ShapeOperation> operations;
    operations.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        ShapeObject value;
        // The text is dereferenced unchecked, which holds because threadRow gives every column it
        // lists a value.
        for (const auto& [column, text] : threadRow(i))
            value.emplace_back(QString::fromStdString(column), ShapeValue{QString::fromStdString(*text)});
        operations.push_back(ShapeOperation{QStringLiteral("insert"), std::move(value)});
    }
    AppDatabase shaped(folder + QStringLiteral("-shaped"));
    auto start = SteadyClock::now();
    shaped.dbQueue()->write([&](SQLite::Database& db) {
        shape_rows::applyShapeBatch(db, QStringLiteral("thread"), QStringLiteral("thread"), operations,
                                    ShapePosition{QStringLiteral("1_inf"), QStringLiteral("h"), {}}, false, false);
    });
    const double applied = std::chrono::duration<double>(SteadyClock::now() - start).count();
    shaped.dbQueue()->close();

    // A second database under its own name, so these inserts do not meet the ids written above.
    AppDatabase bare(folder + QStringLiteral("-bare"));
    start = SteadyClock::now();
    bare.dbQueue()->write([&](SQLite::Database& db) {
        // The columns are in alphabetical order and the bind numbers below follow it, so adding a
        // column shifts the numbers after it.
        SQLite::Statement insert(db, "INSERT INTO thread (createdAt, date, id, isFavorite, listSection, messageCount, "
                                     "newEmailCount, processingStatus, subject, summary, ttsStatus, updatedAt) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < rowCount; ++i) {
            const auto row = threadRow(i);
            // SQLite refuses new bindings on a statement that has been stepped until it is reset.
            // On the first pass this changes nothing.
            insert.reset();
            insert.bind(1, *row.at("createdAt"));
            insert.bind(2, *row.at("date"));
            insert.bind(3, *row.at("id"));
            // Flags and counts are bound as integers worked out from i, with the same formulas as
            // threadRow's text: row 14 gets 1 here, then 14 messages and 2 new ones.
            insert.bind(4, i % 7 == 0 ? 1 : 0);
            insert.bind(5, *row.at("listSection"));
            insert.bind(6, i % 40);
            insert.bind(7, i % 3);
            insert.bind(8, *row.at("processingStatus"));
            insert.bind(9, *row.at("subject"));
            insert.bind(10, *row.at("summary"));
            insert.bind(11, *row.at("ttsStatus"));
            insert.bind(12, *row.at("updatedAt"));
            insert.exec();
        }
    });
    const double looped = std::chrono::duration<double>(SteadyClock::now() - start).count();
    bare.dbQueue()->close();
    return {applied, looped};
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    // Set before anything asks Qt for its data location, so that it falls inside the temporary
    // folder. home is declared first and therefore removed last, after the objects that use it.
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("keldra-bench"));

    devserver::DevServer::Options options{std::filesystem::path((home.path() + QStringLiteral("/server")).toStdString()), 0};
    devserver::DevServer server(options);
    std::vector<devserver::ShapeLog::Row> rows;
    rows.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i)
        rows.push_back(threadRow(i));
    server.shapeLog().upsertMany(user, "Thread", rows);
    // clear alone keeps the capacity; shrink_to_fit asks for it back, so this copy need not add to
    // the peak memory of the later steps.
    rows.clear();
    rows.shrink_to_fit();
    server.acceptToken(token, user);
    server.start();
    qputenv("KELDRA_API_BASE_URL", QByteArray::fromStdString(server.baseURL()));

    const auto [applied, looped] = ingestSeconds(QStringLiteral("ingest"));

    auto tokens = std::make_shared<BenchTokens>();
    auto database = std::make_shared<AppDatabase>(QStringLiteral("bench"));
    ElectricSyncMonitor monitor;
    ShapeSyncActor::Settings settings;
    settings.localTable = QStringLiteral("thread");
    settings.syncStateKey = QStringLiteral("thread");
    settings.shape = ShapeDefinition{QStringLiteral("Thread"), threadColumns, std::nullopt, QStringLiteral("8"), {}};
    settings.dbQueue = database->dbQueue();
    settings.requestBuilder = std::make_shared<RequestBuilder>(tokens, std::make_shared<KeychainTokenStore>(nullptr));
    settings.tokenProvider = tokens;
    settings.monitor = &monitor;
    bool caughtUp = false;
    // The callback and the monitor pointer refer to locals of main, which stay valid because main
    // waits for the task to finish before it returns.
    settings.onCaughtUp = [&caughtUp] { caughtUp = true; };

    // Started before the task is created, so the initial figure includes setting up the sync as
    // well as moving the rows.
    const auto syncStart = SteadyClock::now();
    auto task = ShapeSyncTask::start(std::make_shared<ShapeSyncActor>(std::move(settings)));
    spinUntil([&] { return caughtUp; });
    const double initial = std::chrono::duration<double>(SteadyClock::now() - syncStart).count();
    // The monitor's entry is awaited separately from the caught-up flag, because at() in the loop
    // below throws if the key is missing.
    spinUntil([&] { return monitor.shapes().count(QStringLiteral("thread")) > 0; });

    std::vector<double> latencies;
    for (int i = 0; i < liveChanges; ++i) {
        // Read before the change is made. Read afterwards, it might already include the change,
        // and the wait for a higher count would not end.
        const std::int64_t before = monitor.shapes().at(QStringLiteral("thread")).appliedOps;
        const auto changed = SteadyClock::now();
        // These ids were all seeded, so each upsert changes the subject of an existing row. The
        // next one waits until this one is applied, so changes never queue up.
        server.shapeLog().upsert(user, "Thread", {{"id", "thr-" + std::to_string(i)}, {"subject", "changed " + std::to_string(i)}});
        spinUntil([&] { return monitor.shapes().at(QStringLiteral("thread")).appliedOps > before; });
        latencies.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - changed).count());
    }
    task->cancel();
    // Cancelling only asks the task to stop; waiting here keeps it from using the database or
    // server while they are being closed.
    spinUntil([&] { return task->isFinished(); });
    database->dbQueue()->close();
    server.stop();

    std::printf("initial_sync_s: %.3f\n", initial);
    // For example, an initial sync of 4 s gives 25,000 rows per second.
    std::printf("initial_sync_rows_per_s: %.0f\n", rowCount / initial);
    std::printf("ingest_apply_s: %.3f\n", applied);
    std::printf("ingest_bare_s: %.3f\n", looped);
    std::printf("ingest_ratio: %.3f\n", applied / looped);
    std::printf("live_latency_ms_p50: %.3f\n", bench::percentile(latencies, 0.50));
    // With 1,000 samples, about ten are slower than this figure.
    std::printf("live_latency_ms_p99: %.3f\n", bench::percentile(latencies, 0.99));
    // VmHWM is the highest resident size since the process began, so it also covers the in-process
    // server and the ingest runs, not the sync alone.
    std::printf("peak_rss_mb: %.1f\n", bench::statusMegabytes("VmHWM"));
    return 0;
}
