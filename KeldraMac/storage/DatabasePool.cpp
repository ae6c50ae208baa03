/*
 * Runs the reads and writes of one SQLite file over a single writer connection and a bounded set
 * of read-only connections, which are opened on demand and reused. A write runs in a transaction
 * while the update hook gathers the tables it changes; after the commit those tables are matched
 * against the observers' regions, and the observations concerned are told to fetch again. Tracked
 * reads supply these regions, by recording the tables their statements name. Closing first refuses
 * new work, then drains both thread pools, tells the observers, and destroys the readers before
 * the writer.
 */
#include "DatabasePool.h"

#include "CachedStatement.h"
#include "DatabaseError.h"
#include "DatabaseObservation.h"
#include "core/PrivateFiles.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <cstring>

namespace keldra {

namespace {

// The calling thread's last write: which pool, and the commit it published (0 for none).
struct LastWrite {
    // Compared by lastWriteCommit(), so a write to another pool on this thread reads as 0 there.
    const DatabasePool* pool = nullptr;
    std::uint64_t commit = 0;
};
thread_local LastWrite lastWrite;

// SQLite's own connection lock is off, so a connection must never be used by two threads at once:
// writerMutex_ guards the writer, and a reader belongs to one borrower at a time.
const int connectionFlags = SQLite::OPEN_NOMUTEX;

bool isInternalTable(const char* table)
{
    // Compares the first 7 bytes: "sqlite_sequence" matches, "message" does not.
    return std::strncmp(table, "sqlite_", 7) == 0;
}

// A whole-table DELETE would use SQLite's truncate optimisation, which skips the update hook.
// Ignoring the DELETE action turns it off, so every deleted row is seen.
int keepDeletesVisible(void*, int action, const char* table, const char*, const char*, const char*)
{
    if (action == SQLITE_DELETE && table && !isInternalTable(table))
        return SQLITE_IGNORE;
    return SQLITE_OK;
}

// The schema's triggers keep message_newest_reply from the messages alone. Its rows have no rowid,
// so the update hook never reports it: a read of it counts as a read of the messages.
const char* changingTable(const char* table)
{
    return std::strcmp(table, "message_newest_reply") == 0 ? "message" : table;
}

// SQLite consults this while it compiles a statement, not for each row, so a table is recorded
// even if it turns out to be empty.
int recordTableRead(void* tables, int action, const char* table, const char*, const char*, const char*)
{
    if (action == SQLITE_READ && table && !isInternalTable(table))
        static_cast<std::set<std::string>*>(tables)->insert(changingTable(table));
    return SQLITE_OK;
}

template <class Action>
auto translatingErrors(Action action)
{
    try {
        return action();
    } catch (...) {
        DatabaseError::rethrowTranslated(std::current_exception());
    }
}

} // namespace

DatabasePool::DatabasePool(QString path) : path_(std::move(path))
{
    // One thread runs queued writes one after another; writerMutex_ also orders them with writes
    // made directly on other threads.
    writerThreads_.setMaxThreadCount(1);
    readerThreads_.setMaxThreadCount(maximumReaderCount);
}

std::shared_ptr<DatabasePool> DatabasePool::open(const QString& path, const Body& prepare)
{
    std::shared_ptr<DatabasePool> pool(new DatabasePool(path));
    pool->openWriter(prepare);
    return pool;
}

void DatabasePool::openWriter(const Body& prepare)
{
    // Made private before SQLite opens it: its journals take the database file's mode.
    PrivateFiles::makeFile(path_);
    translatingErrors([&] {
        auto writer = std::make_unique<SQLite::Database>(path_.toStdString(),
                                                         SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | connectionFlags);
        writer->execAndGet("PRAGMA journal_mode = WAL");
        writer->exec("PRAGMA foreign_keys = ON");
        // Runs before the hook and the authorizer are installed, so its changes are never gathered
        // for observers. If it throws, writer_ stays empty and open() fails.
        if (prepare)
            prepare(*writer);
        sqlite3_update_hook(writer->getHandle(), &DatabasePool::noteChange, this);
        sqlite3_set_authorizer(writer->getHandle(), keepDeletesVisible, nullptr);
        writer_ = std::move(writer);
    });
}

DatabasePool::~DatabasePool()
{
    close();
}

bool DatabasePool::isClosed() const
{
    std::lock_guard lock(stateMutex_);
    return closing_;
}

void DatabasePool::throwIfClosing() const
{
    if (isClosed())
        throw DatabaseError(DatabaseError::Kind::closed);
}

void DatabasePool::noteChange(void* pool, int, const char*, const char* table, long long)
{
    auto* self = static_cast<DatabasePool*>(pool);
    // SQLite calls this for every changed row. A run of 1000 rows in one table costs one set
    // insertion and 999 comparisons.
    if (self->lastChangedTable_ == table)
        return;
    self->lastChangedTable_ = table;
    self->changedTables_.insert(self->lastChangedTable_);
}

void DatabasePool::writeBody(const Body& body)
{
    throwIfClosing();
    performWrite(body);
}

// Doesn't look at closing_, so a write that got past the check before close() began can still
// finish. Once the writer is gone it throws the closed error instead.
void DatabasePool::performWrite(const Body& body)
{
    std::lock_guard lock(writerMutex_);
    // Reset first, so that a write that fails or changes nothing leaves 0 rather than the number
    // of an earlier commit.
    lastWrite = {this, 0};
    if (!writer_)
        throw DatabaseError(DatabaseError::Kind::closed);
    changedTables_.clear();
    lastChangedTable_.clear();
    try {
        // Takes the write lock at once instead of at the first change. Leaving the scope without
        // commit() rolls back.
        SQLite::Transaction transaction(*writer_, SQLite::TransactionBehavior::IMMEDIATE);
        body(*writer_);
        transaction.commit();
    } catch (...) {
        // Rolled back: nobody hears of these changes.
        changedTables_.clear();
        DatabaseError::rethrowTranslated(std::current_exception());
    }
    // Published while the writer is still held, so observations hear of commits in commit order.
    if (!changedTables_.empty()) {
        // Counted only after the commit: a read that notes the count N before its snapshot is sure
        // to see those N commits. It may see one more, which costs a repeated fetch but never a
        // missed change.
        lastWrite.commit = ++publishedCommits_;
        publish(changedTables_);
    }
}

std::uint64_t DatabasePool::lastWriteCommit() const
{
    return lastWrite.pool == this ? lastWrite.commit : 0;
}

std::unique_ptr<SQLite::Database> DatabasePool::acquireReader()
{
    std::unique_lock lock(readersMutex_);
    readerReturned_.wait(lock, [this] { return !idleReaders_.empty() || openReaders_ < maximumReaderCount; });
    if (readersClosed_)
        throw DatabaseError(DatabaseError::Kind::closed);
    if (!idleReaders_.empty()) {
        auto reader = std::move(idleReaders_.back());
        idleReaders_.pop_back();
        return reader;
    }
    // The place is claimed before the lock is dropped, so other threads can't exceed the maximum
    // while this one opens the file.
    ++openReaders_;
    lock.unlock();
    try {
        return translatingErrors([&] {
            auto reader = std::make_unique<SQLite::Database>(path_.toStdString(), SQLite::OPEN_READONLY | connectionFlags);
            reader->exec("PRAGMA foreign_keys = ON");
            // 8 MiB instead of SQLite's 2: a search scans whole tables, and past the cache every
            // scan goes back to the file page by page.
            reader->exec("PRAGMA cache_size = -8192");
            kept_statements::keep(*reader);
            return reader;
        });
    } catch (...) {
        lock.lock();
        // Gives the place back and wakes a waiter; otherwise each failed open would shrink the set
        // for good.
        --openReaders_;
        readerReturned_.notify_one();
        throw;
    }
}

void DatabasePool::releaseReader(std::unique_ptr<SQLite::Database> reader)
{
    std::lock_guard lock(readersMutex_);
    idleReaders_.push_back(std::move(reader));
    readerReturned_.notify_one();
}

// Borrows a reader for a scope and returns it even when the body throws, which close() relies on
// as it waits for all of them.
class DatabasePool::Reader {
public:
    explicit Reader(DatabasePool& pool) : pool_(pool), db_(pool.acquireReader()) {}
    ~Reader() { pool_.releaseReader(std::move(db_)); }
    SQLite::Database& operator*() { return *db_; }

private:
    DatabasePool& pool_;
    std::unique_ptr<SQLite::Database> db_;
};

void DatabasePool::readOn(SQLite::Database& db, const Body& body)
{
    try {
        // The snapshot is taken at the first read in the body, and every later statement there
        // sees the same state.
        db.exec("BEGIN DEFERRED");
        try {
            body(db);
        } catch (...) {
            // Ends the transaction before the connection goes back, or the next borrower's BEGIN
            // would fail.
            db.exec("ROLLBACK");
            throw;
        }
        db.exec("COMMIT");
    } catch (...) {
        DatabaseError::rethrowTranslated(std::current_exception());
    }
}

void DatabasePool::readBody(const Body& body)
{
    throwIfClosing();
    performRead(body);
}

void DatabasePool::performRead(const Body& body)
{
    Reader reader(*this);
    readOn(*reader, body);
}

void DatabasePool::readTracked(const Body& body, std::set<std::string>& tablesRead)
{
    Reader reader(*this);
    sqlite3* handle = (*reader).getHandle();
    sqlite3_set_authorizer(handle, recordTableRead, &tablesRead);
    try {
        readOn(*reader, body);
    } catch (...) {
        // The authorizer points at the caller's set, so it must be gone before the reader is lent
        // out again.
        sqlite3_set_authorizer(handle, nullptr, nullptr);
        throw;
    }
    sqlite3_set_authorizer(handle, nullptr, nullptr);
}

QCoro::Task<void> DatabasePool::onThread(QThreadPool& threads, std::function<void()> job)
{
    // Keeps the pool, and with it `threads`, alive while the coroutine is suspended.
    auto self = shared_from_this();
    throwIfClosing();
    std::exception_ptr error;
    co_await QtConcurrent::run(&threads, [&job, &error] {
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
    });
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<void> DatabasePool::onWriterThread(std::function<void()> job)
{
    return onThread(writerThreads_, std::move(job));
}

QCoro::Task<void> DatabasePool::onReaderThread(std::function<void()> job)
{
    return onThread(readerThreads_, std::move(job));
}

void DatabasePool::publish(const std::set<std::string>& tables)
{
    std::lock_guard lock(observersMutex_);
    for (const auto& entry : observers_) {
        const auto& observer = entry.second;
        // Without a region every commit counts. With the region {a, b}, a commit to {b, c}
        // notifies and one to {c} does not.
        const bool concerned = !observer.region
            || std::any_of(tables.begin(), tables.end(), [&](const std::string& t) { return observer.region->count(t); });
        if (concerned)
            observer.observation->notifyChange();
    }
}

std::uint64_t DatabasePool::addObserver(DatabaseObservation* observation)
{
    std::lock_guard lock(observersMutex_);
    const auto id = nextObserverId_++;
    // No region until the first fetch has reported its tables, so no commit is missed before then.
    observers_.emplace(id, Observer{observation, std::nullopt});
    return id;
}

void DatabasePool::removeObserver(std::uint64_t id)
{
    std::lock_guard lock(observersMutex_);
    // An unknown id is harmless: an observation removes itself on finishing and again on
    // destruction.
    observers_.erase(id);
}

void DatabasePool::setObservedRegion(std::uint64_t id, std::optional<std::set<std::string>> region)
{
    std::lock_guard lock(observersMutex_);
    if (auto found = observers_.find(id); found != observers_.end())
        found->second.region = std::move(region);
}

void DatabasePool::close()
{
    {
        std::lock_guard lock(stateMutex_);
        if (closing_)
            return;
        closing_ = true;
    }
    writerThreads_.waitForDone();
    readerThreads_.waitForDone();
    {
        std::lock_guard lock(observersMutex_);
        // notifyClosed() only queues a call. Finishing directly would enter removeObserver(),
        // which takes the mutex held here.
        for (const auto& [id, observer] : observers_)
            observer.observation->notifyClosed();
        observers_.clear();
    }
    {
        std::unique_lock lock(readersMutex_);
        // Waits for readers still lent to threads outside the pool's own.
        readerReturned_.wait(lock, [this] { return int(idleReaders_.size()) == openReaders_; });
        for (const auto& reader : idleReaders_)
            kept_statements::drop(*reader);
        idleReaders_.clear();
        // With the count at 0, a late acquireReader() passes its wait and meets readersClosed_
        // instead of blocking.
        openReaders_ = 0;
        readersClosed_ = true;
    }
    std::lock_guard lock(writerMutex_);
    writer_.reset();
}

} // namespace keldra
