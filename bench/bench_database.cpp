// Cost of the pool's write path over a bare sqlite3 loop (100,000 thread rows, all columns filled, in
// transactions of 500), the delay from a commit to the thread-list observations that see it, and
// the peak memory of reading every thread record at once.

#include "BenchStats.h"
#include "BenchTask.h"

#include "storage/DatabaseMigrator.h"
#include "storage/DatabasePool.h"
#include "storage/RowReader.h"
#include "storage/ThreadRecord.h"
#include "storage/ValueObservation.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace keldra;
using SteadyClock = std::chrono::steady_clock;

constexpr int rowCount = 100'000;
// rowCount must stay a multiple of this. The write loops index rows from first to first +
// batchSize without checking the end, and 100,000 / 500 gives exactly 200 full batches.
constexpr int batchSize = 500;
constexpr int observationCount = 20;
// Each observation yields one latency per transaction, so 20 observations give 20,000 samples.
constexpr int smallTransactionCount = 1000;
constexpr int threadListSize = 200;

// The order of the columns fixes the parameter numbers used by both binders: textParameters covers
// 16 of them, and 5, 11, 19 and 20 are bound by hand. Moving a column means changing all of these.
constexpr char insertThread[] =
    "INSERT INTO thread (id, detailVersion, subject, summary, messageCount, ttsStatus, nodes, data, metadata, "
    "date, isFavorite, workspaceId, processingStatus, progress, createdAt, updatedAt, deletedAt, listSection, "
    "icon, newEmailCount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// One thread row: 16 texts (in column order, skipping the four numbers) and the numbers.
struct Row {
    // An empty string is bound as NULL by both writers. Slot 14 is deletedAt, which is parameter
    // 17.
    std::array<std::string, 16> texts;
    int messageCount;
    int isFavorite;
    int newEmailCount;
};

// With deleted set, every column has a value, as the write comparison wants; without it deletedAt
// stays empty and the rows show up in fetchThreadList(). Days run from 10 to 27 and minutes from
// 10 to 59, so stamps have a fixed width and sort as text: row 20 gets 2025-01-12T10:30:00.000Z.
std::vector<Row> makeRows(int count, bool deleted)
{
    std::vector<Row> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        const std::string stamp = "2025-01-" + std::to_string(10 + i % 18) + "T10:" + std::to_string(10 + i % 50)
            + ":00.000Z";
        rows.push_back(Row{{"thread-" + n, "v" + n, "Subject of thread " + n,
                            "A short summary of what happened in thread " + n + " so far.", "none",
                            R"([{"id":"node-)" + n + R"(","kind":"email","title":"Re: plans"}])",
                            R"({"source":"bench","index":)" + n + "}", R"({"labels":["inbox","work"]})", stamp,
                            "workspace-1", "done", "100", stamp, stamp, deleted ? stamp : std::string(), "other"},
                           i % 7, i % 2, i % 3});
        if (!deleted)
            rows.back().texts[14].clear();
    }
    return rows;
}

// The text slots in bind order: parameter index of each of the 16 texts.
constexpr std::array<int, 16> textParameters{1, 2, 3, 4, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18};

// Uses a connection of its own that closes on return, before the timed one opens. WAL mode is
// stored in the file, so rawWrite() gets it without asking.
void migrateFile(const QString& path)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("PRAGMA journal_mode = WAL");
    DatabaseMigrator::migrate(db);
}

double rawWrite(const QString& path, const std::vector<Row>& rows)
{
    migrateFile(path);
    sqlite3* db = nullptr;
    // NOMUTEX drops SQLite's lock on the connection, so just one thread at a time may use it, as
    // here.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // This setting belongs to the connection and is not kept in the file, so it has to be made
    // after each open.
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    const auto start = SteadyClock::now();
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, insertThread, -1, &insert, nullptr);
    for (int first = 0; first < int(rows.size()); first += batchSize) {
        // Takes the write lock at once instead of at the first insert.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = first; i < first + batchSize; ++i) {
            const Row& row = rows[i];
            for (int t = 0; t < 16; ++t) {
                // SQLITE_STATIC makes SQLite keep the pointer and copy nothing, so the row's
                // strings must stay unchanged until the parameter is bound again or the statement
                // is finalized.
                if (row.texts[t].empty())
                    sqlite3_bind_null(insert, textParameters[t]);
                else
                    sqlite3_bind_text(insert, textParameters[t], row.texts[t].c_str(), int(row.texts[t].size()),
                                      SQLITE_STATIC);
            }
            sqlite3_bind_int(insert, 5, row.messageCount);
            sqlite3_bind_int(insert, 11, row.isFavorite);
            sqlite3_bind_text(insert, 19, "sparkles", -1, SQLITE_STATIC);
            sqlite3_bind_int(insert, 20, row.newEmailCount);
            if (sqlite3_step(insert) != SQLITE_DONE)
                std::fprintf(stderr, "raw insert failed\n");
            // Lets the statement run again. Bindings survive a reset, which is why an empty text
            // must be bound as NULL explicitly: otherwise the previous row's value would be
            // inserted.
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Must come before sqlite3_close(), which refuses to close a connection that still has
    // statements. It also falls inside the timing.
    sqlite3_finalize(insert);
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    sqlite3_close(db);
    return seconds;
}

// The texts are bound without a copy, so the row must live until the statement has run. A bind()
// with an index alone binds NULL.
void bindRow(SQLite::Statement& insert, const Row& row)
{
    for (int t = 0; t < 16; ++t) {
        if (row.texts[t].empty())
            insert.bind(textParameters[t]);
        else
            insert.bindNoCopy(textParameters[t], row.texts[t]);
    }
    insert.bind(5, row.messageCount);
    insert.bind(11, row.isFavorite);
    insert.bindNoCopy(19, "sparkles");
    insert.bind(20, row.newEmailCount);
}

// The path is copied into the coroutine, but rows is a reference and must live until the task
// ends; main() waits for it with runLoop().
QCoro::Task<double> poolWrite(QString path, const std::vector<Row>& rows)
{
    migrateFile(path);
    auto pool = DatabasePool::open(path);
    const auto start = SteadyClock::now();
    for (int first = 0; first < int(rows.size()); first += batchSize) {
        // Each batch is awaited before the next is sent, so batches do not overlap and the
        // captured reference stays valid. The insert is prepared once per batch, 200 times in all,
        // where rawWrite() prepares it once.
        co_await pool->writeAsync([&rows, first](SQLite::Database& db) {
            SQLite::Statement insert(db, insertThread);
            for (int i = first; i < first + batchSize; ++i) {
                bindRow(insert, rows[i]);
                insert.exec();
                insert.reset();
            }
        });
    }
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    pool->close();
    co_return seconds;
}

struct ThreadList {
    std::vector<ThreadRecord> threads;
    // The number of the newest transaction this snapshot contains, carried in newEmailCount of
    // thread-0; 0 before the first one.
    qint64 stamp = 0;
};

ThreadList fetchThreadList(SQLite::Database& db)
{
    ThreadList list;
    SQLite::Statement query(db, "SELECT * FROM thread WHERE deletedAt IS NULL ORDER BY createdAt DESC");
    // One reader serves the whole query: it reads whichever row the statement stands on.
    const RowReader row(query);
    while (query.executeStep()) {
        list.threads.push_back(ThreadRecord::fromRow(row));
        if (list.threads.back().id == QLatin1String("thread-0"))
            list.stamp = list.threads.back().newEmailCount;
    }
    return list;
}

// Milliseconds from each commit's return to the first result of each observation that shows it.
std::vector<double> observationLatencies(const QString& path)
{
    auto pool = DatabasePool::open(path, [](SQLite::Database& db) { DatabaseMigrator::migrate(db); });
    pool->write([](SQLite::Database& db) {
        SQLite::Statement insert(db, insertThread);
        for (const auto& row : makeRows(threadListSize, false)) {
            bindRow(insert, row);
            insert.exec();
            insert.reset();
        }
        // Consumers count from 0, so the marker has to start there for transaction 1 to be seen as
        // new.
        db.exec("UPDATE thread SET newEmailCount = 0 WHERE id = 'thread-0'");
    });

    // Indexed by transaction number from 1 to 1000; slot 0 is unused.
    std::vector<SteadyClock::time_point> committedAt(smallTransactionCount + 1);
    std::vector<std::atomic<bool>> committed(smallTransactionCount + 1);
    std::vector<double> latencies;
    std::vector<std::unique_ptr<ValueObservation<ThreadList>>> observations;
    int finished = 0;
    QEventLoop loop;
    // The coroutines use the lambda's captures, so this object must outlive them all. They share
    // latencies and finished without a lock and must therefore resume on one thread.
    auto consume = [&](ValueObservation<ThreadList>& observation) -> QCoro::Task<void> {
        qint64 seen = 0;
        while (seen < smallTransactionCount) {
            const auto list = co_await observation.next();
            // Read before the wait below, so that wait is not counted. A result that arrives
            // before write() has returned gives a latency slightly under zero.
            const auto now = SteadyClock::now();
            // One result may cover several commits. If seen is 4 and the stamp is 7, commits 5, 6
            // and 7 each get a sample with this same arrival time; a repeated stamp adds none.
            for (qint64 s = seen + 1; s <= list->stamp; ++s) {
                while (!committed[s].load()) // the commit's time is written just after it returns
                    std::this_thread::yield();
                latencies.push_back(std::chrono::duration<double, std::milli>(now - committedAt[s]).count());
            }
            seen = std::max(seen, list->stamp);
        }
        if (++finished == observationCount)
            loop.quit();
    };
    std::vector<QCoro::Task<void>> consumers;
    for (int i = 0; i < observationCount; ++i) {
        // Held by pointer, so the reference given to consume() stays valid while the vector grows.
        observations.push_back(std::make_unique<ValueObservation<ThreadList>>(pool, fetchThreadList));
        // A QCoro task runs at once up to its first suspension, so each consumer has asked for its
        // first result before the writer starts.
        consumers.push_back(consume(*observations.back()));
    }
    // A thread of its own, because write() blocks and the event loop must stay free to deliver
    // results. It commits back to back without waiting for the observers.
    std::thread writer([&] {
        for (int i = 1; i <= smallTransactionCount; ++i) {
            pool->write([i](SQLite::Database& db) {
                SQLite::Statement update(db, "UPDATE thread SET newEmailCount = ? WHERE id = 'thread-0'");
                update.bind(1, i);
                update.exec();
            });
            // The time must be stored before the flag: a consumer that loads true from the atomic
            // is then sure to see the finished time.
            committedAt[i] = SteadyClock::now();
            committed[i] = true;
        }
    });
    loop.exec();
    // The writer uses locals of this function by reference, so it must end before they go.
    writer.join();
    return latencies;
}

double peakMegabytesReadingAll(const QString& path)
{
    auto pool = DatabasePool::open(path);
    std::ofstream("/proc/self/clear_refs") << "5"; // restart the peak from the current size
    // All records are returned together, so the peak includes the complete set.
    const auto records = pool->read([](SQLite::Database& db) {
        std::vector<ThreadRecord> all;
        SQLite::Statement query(db, "SELECT * FROM thread");
        const RowReader row(query);
        while (query.executeStep())
            all.push_back(ThreadRecord::fromRow(row));
        return all;
    });
    if (records.size() != rowCount)
        std::fprintf(stderr, "read %zu records\n", records.size());
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The kernel gives this in kB: "VmHWM: 204800 kB" becomes 200.0. std::stod skips the
        // leading blanks and stops at the unit.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    // Reached when the status has no such line.
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const auto file = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };

    double raw = 1e9;
    double pooled = 1e9;
    {
        // Scoped to this block so that the 100,000 source rows are freed before the memory reading
        // at the end.
        const auto rows = makeRows(rowCount, true);
        // Each round writes to new files, so every write starts from an empty table; the faster of
        // the two counts.
        for (int round = 0; round < 2; ++round) {
            const QString rawPath = file(round ? "raw-b.sqlite" : "raw-a.sqlite");
            const QString poolPath = file(round ? "pool-b.sqlite" : "pool-a.sqlite");
            raw = std::min(raw, rawWrite(rawPath, rows));
            pooled = std::min(pooled, bench::runLoop(poolWrite(poolPath, rows)));
        }
    }
    std::printf("raw_write_s: %.3f\n", raw);
    std::printf("pool_write_s: %.3f\n", pooled);
    std::printf("pool_write_ratio: %.3f\n", pooled / raw);
    std::printf("rows_per_s: %.0f\n", rowCount / pooled);

    const auto latencies = observationLatencies(file("observed.sqlite"));
    std::printf("observation_latency_ms_p50: %.3f\n", bench::percentile(latencies, 0.50));
    std::printf("observation_latency_ms_p99: %.3f\n", bench::percentile(latencies, 0.99));

    // Reuses the file of the first pool round, which still holds all 100,000 rows. They are all
    // marked deleted, but that query does not filter on it.
    std::printf("peak_rss_mb: %.1f\n", peakMegabytesReadingAll(file("pool-a.sqlite")));
    return 0;
}
