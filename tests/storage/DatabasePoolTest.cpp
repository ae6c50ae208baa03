/*
 * Drives DatabasePool against real SQLite files in temporary folders. The fixture tests start from
 * a fresh pool whose table holds one counter row, so a lost, undone or early write shows up as a
 * wrong number. Bodies go in as callables taking the connection, either blocking or as a task that
 * test::runTask carries to its result. The bad-file test skips the fixture and opens its own
 * paths, since there opening itself must fail.
 */
#include "storage/DatabaseError.h"
#include "storage/DatabasePool.h"
#include "support/RunTask.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace keldra {
namespace {

int counterValue(SQLite::Database& db)
{
    return db.execAndGet("SELECT value FROM counter").getInt();
}

class DatabasePoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This callback gives the new database its schema and the single row at 0 that the UPDATE
        // statements rely on, as they have no WHERE clause.
        pool_ = DatabasePool::open(qpath(), [](SQLite::Database& db) {
            db.exec("CREATE TABLE counter (value INTEGER NOT NULL)");
            db.exec("INSERT INTO counter VALUES (0)");
        });
    }

    std::string path() const { return dir_.filePath(QStringLiteral("pool.sqlite")).toStdString(); }
    QString qpath() const { return dir_.filePath(QStringLiteral("pool.sqlite")); }

    // Declared before pool_ so that it is destroyed after it: the pool lets go of the file before
    // the folder is removed.
    QTemporaryDir dir_;
    std::shared_ptr<DatabasePool> pool_;
};

TEST_F(DatabasePoolTest, OpensInWalWithForeignKeysOn)
{
    EXPECT_EQ(pool_->read([](SQLite::Database& db) { return db.execAndGet("PRAGMA journal_mode").getString(); }),
              "wal");
    EXPECT_EQ(pool_->read([](SQLite::Database& db) { return db.execAndGet("PRAGMA foreign_keys").getInt(); }), 1);
    EXPECT_EQ(pool_->write([](SQLite::Database& db) { return db.execAndGet("PRAGMA foreign_keys").getInt(); }), 1);
}

// Read-modify-write from many callers at once: any overlap of two writes would lose an increment.
TEST_F(DatabasePoolTest, WritesFromEveryCallerAreSerialisedAndVisibleToReaders)
{
    // The read and the update share one write body. Were two bodies to interleave, both could read
    // 10 and both store 11.
    const auto increment = [](SQLite::Database& db) {
        const int value = counterValue(db);
        SQLite::Statement update(db, "UPDATE counter SET value = ?");
        update.bind(1, value + 1);
        update.exec();
        return value + 1;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i)
                pool_->write(increment);
        });
    // Queued while the four threads are still writing, so blocking and asynchronous writes
    // compete: 4 * 25 + 100 = 200 increments.
    std::vector<QCoro::Task<int>> tasks;
    for (int i = 0; i < 100; ++i)
        tasks.push_back(pool_->writeAsync(increment));
    for (auto& task : tasks)
        test::runTask(std::move(task));
    // The threads use locals by reference, and destroying a joinable std::thread ends the process,
    // so the join comes before the checks.
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(pool_->read(counterValue), 200);
    EXPECT_EQ(test::runTask(pool_->readAsync(counterValue)), 200);
}

TEST_F(DatabasePoolTest, AReadSeesOneSnapshotWhileAWriteCommits)
{
    const auto [before, after] = pool_->read([&](SQLite::Database& db) {
        const int first = counterValue(db);
        // The write runs on a second thread while this read is still open, and get() waits until
        // it has finished. The second count therefore comes after the commit, yet must still be 0.
        std::async(std::launch::async, [&] {
            pool_->write([](SQLite::Database& w) { w.exec("UPDATE counter SET value = 7"); });
        }).get();
        return std::pair{first, counterValue(db)};
    });
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(pool_->read(counterValue), 7);
}

TEST_F(DatabasePoolTest, AFailingWriteRollsBackAndPassesItsErrorOn)
{
    // An exception that is not from SQLite reaches the caller with its own type, while the SQL
    // error below arrives as DatabaseError. Both bodies change the counter first, so the 0 checked
    // afterwards proves the rollback.
    EXPECT_THROW(pool_->write([](SQLite::Database& db) {
        db.exec("UPDATE counter SET value = 5");
        throw std::logic_error("body failed");
    }),
                 std::logic_error);
    EXPECT_THROW(test::runTask(pool_->writeAsync([](SQLite::Database& db) {
        db.exec("UPDATE counter SET value = 6");
        db.exec("INSERT INTO missing_table VALUES (1)");
    })),
                 DatabaseError);
    EXPECT_EQ(pool_->read(counterValue), 0);

    try {
        pool_->read([](SQLite::Database& db) { db.exec("UPDATE counter SET value = 1"); });
        // FAIL() records the failure and returns from the test; it throws nothing, so the catch
        // below cannot swallow it.
        FAIL() << "readers are read-only";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.kind(), DatabaseError::Kind::readOnly);
    }
}

// The page cap stands in for a full disk: SQLite answers both with the same result code.
TEST_F(DatabasePoolTest, AFullDiskFailsTheWriteWholeAndKeepsWhatWasStored)
{
    pool_->write([](SQLite::Database& db) {
        db.exec("UPDATE counter SET value = 4");
        db.exec("CREATE TABLE filler (bytes BLOB)");
    });
    pool_->write([](SQLite::Database& db) {
        const int pages = db.execAndGet("PRAGMA page_count").getInt();
        // SQLite keeps this cap per connection and not in the file, so the test depends on later
        // writes using the same connection.
        db.exec("PRAGMA max_page_count = " + std::to_string(pages + 2));
    });
    try {
        pool_->write([](SQLite::Database& db) {
            db.exec("UPDATE counter SET value = 9");
            // Even with SQLite's largest page of 65536 bytes the blob needs 16 pages, far more
            // than the 2 left.
            db.exec("INSERT INTO filler VALUES (zeroblob(1000000))");
        });
        FAIL() << "the write should not fit";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.kind(), DatabaseError::Kind::diskFull);
        EXPECT_FALSE(error.userMessage().isEmpty());
    }
    EXPECT_EQ(pool_->read(counterValue), 4);
    // A small update fits in pages that already exist, so the pool must still accept writes after
    // the failure.
    pool_->write([](SQLite::Database& db) { db.exec("UPDATE counter SET value = 5"); });
    EXPECT_EQ(pool_->read(counterValue), 5);
}

TEST_F(DatabasePoolTest, CloseWaitsForStartedWorkThenRefusesMore)
{
    // The task is kept across close() and awaited afterwards; it must finish normally, not be
    // refused.
    auto pending = pool_->writeAsync([](SQLite::Database& db) { db.exec("UPDATE counter SET value = 3"); });
    pool_->close();
    test::runTask(std::move(pending));
    EXPECT_TRUE(pool_->isClosed());
    try {
        pool_->read(counterValue);
        FAIL() << "a closed pool refuses reads";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.kind(), DatabaseError::Kind::closed);
    }
    EXPECT_THROW(test::runTask(pool_->writeAsync([](SQLite::Database&) {})), DatabaseError);

    // A connection outside the pool, as the closed pool no longer reads. It shows that the 3
    // reached the file.
    SQLite::Database check(path(), SQLite::OPEN_READONLY);
    EXPECT_EQ(counterValue(check), 3);
}

TEST(DatabasePoolBadFileTest, FilesThatCannotServeGiveClearErrors)
{
    QTemporaryDir dir;
    const QString garbage = dir.filePath(QStringLiteral("garbage.sqlite"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A SQLite file begins with a fixed header text, which one repeated byte cannot match.
    file.write(QByteArray(8192, '\x5a'));
    file.close();

    const std::string lockedPath = dir.filePath(QStringLiteral("locked.sqlite")).toStdString();
    SQLite::Database holder(lockedPath, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    holder.exec("CREATE TABLE t (x)");
    // The lock lasts as long as this transaction, so holder must stay open and uncommitted until
    // the loop is done.
    holder.exec("BEGIN EXCLUSIVE");
    holder.exec("INSERT INTO t VALUES (1)");

    const struct {
        QString path;
        DatabaseError::Kind kind;
    } cases[] = {
        {garbage, DatabaseError::Kind::notADatabase},
        {QString::fromStdString(lockedPath), DatabaseError::Kind::locked},
        {dir.filePath(QStringLiteral("no/such/folder/x.sqlite")), DatabaseError::Kind::readOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            DatabasePool::open(c.path);
            FAIL() << "opening should fail";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            // The message meant for users must not reveal the folder; the trace above names the
            // file for the test log instead.
            EXPECT_FALSE(error.userMessage().contains(dir.path()));
        }
    }
    holder.exec("ROLLBACK");
}

} // namespace
} // namespace keldra
