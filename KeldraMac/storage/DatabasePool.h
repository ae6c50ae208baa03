#pragma once

#include <QCoroTask>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace SQLite {
class Database;
}

namespace keldra {

class DatabaseObservation;

// The connections of one database file: one writer and up to five read-only readers over the
// write-ahead log, with foreign keys on and no other settings changed.
//
// Writes are serialised on the writer, each one transaction: committed when the body returns, rolled
// back when it throws (the error reaches the caller). Reads run on a reader inside one transaction,
// so every statement of a read sees the same snapshot. The synchronous forms run on the calling
// thread; the asynchronous ones run on the pool's own threads and resume the awaiting coroutine on
// its thread (the main thread), which suits large writes and reads.
//
// The writer notes the tables each transaction changes and, after a successful commit only, tells the
// observations (ValueObservation) that read them.
//
// Errors of SQLite arrive as DatabaseError; errors a body throws arrive unchanged. A body must not
// call back into the pool. close() waits for the work already started, then refuses new work.
class DatabasePool : public std::enable_shared_from_this<DatabasePool> {
public:
    static constexpr int maximumReaderCount = 5;
    using Body = std::function<void(SQLite::Database&)>;

    // Opens (or creates) the file, switches it to WAL, turns foreign keys on and runs `prepare`
    // (the migrations) on the writer before anyone else can reach the pool.
    static std::shared_ptr<DatabasePool> open(const QString& path, const Body& prepare = {});
    ~DatabasePool();
    DatabasePool(const DatabasePool&) = delete;
    DatabasePool& operator=(const DatabasePool&) = delete;

    const QString& path() const { return path_; }

    template <class F>
    auto write(F&& body) -> std::invoke_result_t<F&, SQLite::Database&>
    {
        return runCapturing(std::forward<F>(body), [this](const Body& erased) { writeBody(erased); });
    }

    template <class F>
    auto read(F&& body) -> std::invoke_result_t<F&, SQLite::Database&>
    {
        return runCapturing(std::forward<F>(body), [this](const Body& erased) { readBody(erased); });
    }

    template <class F>
    auto writeAsync(F body) -> QCoro::Task<std::invoke_result_t<F&, SQLite::Database&>>
    {
        auto self = shared_from_this();
        using Result = std::invoke_result_t<F&, SQLite::Database&>;
        if constexpr (std::is_void_v<Result>) {
            co_await onWriterThread([&] { runCapturing(body, [this](const Body& erased) { performWrite(erased); }); });
        } else {
            std::optional<Result> result;
            co_await onWriterThread([&] {
                result.emplace(runCapturing(body, [this](const Body& erased) { performWrite(erased); }));
            });
            co_return std::move(*result);
        }
    }

    template <class F>
    auto readAsync(F body) -> QCoro::Task<std::invoke_result_t<F&, SQLite::Database&>>
    {
        auto self = shared_from_this();
        using Result = std::invoke_result_t<F&, SQLite::Database&>;
        if constexpr (std::is_void_v<Result>) {
            co_await onReaderThread([&] { runCapturing(body, [this](const Body& erased) { performRead(erased); }); });
        } else {
            std::optional<Result> result;
            co_await onReaderThread([&] {
                result.emplace(runCapturing(body, [this](const Body& erased) { performRead(erased); }));
            });
            co_return std::move(*result);
        }
    }

    void writeBody(const Body& body);
    void readBody(const Body& body);

    // Waits for the reads and writes already started, ends the observations with a closed error and
    // closes the connections. Later calls throw DatabaseError::Kind::closed. Call it from a thread
    // that is not running a body of this pool.
    void close();
    bool isClosed() const;

    // How many reads the observations of this pool have started, their first ones included; a
    // shared read counts once.
    std::uint64_t observationReads() const { return observationReads_.load(); }

    // The number of the commit the calling thread's last write on this pool published; 0 when that
    // write changed nothing (or failed, or was on another pool). An observed value whose
    // commitsSeen() reaches it shows that write.
    std::uint64_t lastWriteCommit() const;
    // How many commits have been published so far: a read begun after reading N sees the first N.
    std::uint64_t publishedCommits() const { return publishedCommits_.load(); }

private:
    friend class DatabaseObservation;
    class Reader;

    explicit DatabasePool(QString path);

    template <class F, class Run>
    static auto runCapturing(F&& body, Run run) -> std::invoke_result_t<F&, SQLite::Database&>
    {
        using Result = std::invoke_result_t<F&, SQLite::Database&>;
        if constexpr (std::is_void_v<Result>) {
            run([&](SQLite::Database& db) { body(db); });
        } else {
            std::optional<Result> result;
            run([&](SQLite::Database& db) { result.emplace(body(db)); });
            return std::move(*result);
        }
    }

    QCoro::Task<void> onWriterThread(std::function<void()> job);
    QCoro::Task<void> onReaderThread(std::function<void()> job);
    QCoro::Task<void> onThread(QThreadPool& threads, std::function<void()> job);

    void openWriter(const Body& prepare);
    // The work itself, without the closing check: work accepted before close() still runs.
    void performWrite(const Body& body);
    void performRead(const Body& body);
    void throwIfClosing() const;
    std::unique_ptr<SQLite::Database> acquireReader();
    void releaseReader(std::unique_ptr<SQLite::Database> reader);
    // A read that also reports the tables its statements read.
    void readTracked(const Body& body, std::set<std::string>& tablesRead);
    void readOn(SQLite::Database& db, const Body& body);

    // The writer's change tracking (SQLite's update hook).
    static void noteChange(void* pool, int operation, const char* database, const char* table, long long rowid);
    void publish(const std::set<std::string>& tables);

    std::uint64_t addObserver(DatabaseObservation* observer);
    void removeObserver(std::uint64_t id);
    // No region (std::nullopt) means every table: used before the first fetch has run.
    void setObservedRegion(std::uint64_t id, std::optional<std::set<std::string>> region);
    QThreadPool& readerThreads() { return readerThreads_; }

    const QString path_;

    mutable std::mutex stateMutex_;
    bool closing_ = false;

    std::mutex writerMutex_;
    std::unique_ptr<SQLite::Database> writer_;
    std::set<std::string> changedTables_;
    std::string lastChangedTable_;
    std::atomic<std::uint64_t> publishedCommits_ = 0;
    std::atomic<std::uint64_t> observationReads_ = 0;

    std::mutex readersMutex_;
    std::condition_variable readerReturned_;
    std::vector<std::unique_ptr<SQLite::Database>> idleReaders_;
    int openReaders_ = 0;
    bool readersClosed_ = false;

    struct Observer {
        DatabaseObservation* observation;
        std::optional<std::set<std::string>> region;
    };
    std::mutex observersMutex_;
    std::map<std::uint64_t, Observer> observers_;
    std::uint64_t nextObserverId_ = 1;

    QThreadPool writerThreads_;
    QThreadPool readerThreads_;
};

} // namespace keldra
