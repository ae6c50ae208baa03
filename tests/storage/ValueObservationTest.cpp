/*
 * Runs ValueObservation against a database file in a temporary directory to pin down which commits
 * make it fetch again, in what order and on which thread its values arrive, and how it ends. Tests
 * write through the pool and pull values with the fixture's `next`, which runs the observation's
 * coroutine to its end. Commit notices reach the observing thread through its event loop, so a
 * test pumps events before it asserts that a commit did or did not start a refresh. To catch a
 * read at a known point, tests either occupy the pool's readers or use the static `Probe` flags,
 * which carry over from one test to the next.
 */
#include "storage/DatabaseError.h"
#include "storage/CachedStatement.h"
#include "storage/DatabasePool.h"
#include "storage/ValueObservation.h"
#include "support/RunTask.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace keldra {
namespace {

using Names = std::vector<std::string>;

// Ordering by id gives the rows as they were inserted, so tests compare whole lists: "a" then "b"
// yields {"a", "b"}, and an empty table yields an empty list.
Names itemNames(SQLite::Database& db)
{
    Names names;
    SQLite::Statement query(db, "SELECT name FROM item ORDER BY id");
    while (query.executeStep())
        names.push_back(query.getColumn(0).getString());
    return names;
}

// A fetch with no state of its own, which observations share, made to count its reads and to wait
// after reading while `hold` is set.
struct Probe {
    static inline std::atomic<int> reads = 0;
    // Set by a test. The fetch spins on its reader thread while this is true, so it has to go back
    // to false before anything waits for the value.
    static inline std::atomic<bool> hold = false;
    // Set by the fetch but not cleared by it, so a test clears it before waiting for the next held
    // read.
    static inline std::atomic<bool> holding = false;
};

// The wait comes after the rows are read: once `holding` is true the names are already fixed, and
// a commit made from then on cannot appear in the value returned.
Names probedItemNames(SQLite::Database& db)
{
    ++Probe::reads;
    Names names = itemNames(db);
    while (Probe::hold) {
        Probe::holding = true;
        QThread::yieldCurrentThread();
    }
    return names;
}

class ValueObservationTest : public ::testing::Test {
protected:
    // The second table gives tests something to commit to that `itemNames` does not read.
    void SetUp() override
    {
        pool_ = DatabasePool::open(dir_.filePath(QStringLiteral("observed.sqlite")), [](SQLite::Database& db) {
            db.exec("CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
            db.exec("CREATE TABLE other (id INTEGER PRIMARY KEY)");
        });
    }

    void insert(const std::string& name)
    {
        pool_->write([&](SQLite::Database& db) {
            SQLite::Statement statement(db, "INSERT INTO item (name) VALUES (?)");
            statement.bind(1, name);
            statement.exec();
        });
    }

    // Turns the null of an ended observation into an exception, so a test that expects a value
    // stops there instead of dereferencing null. It returns a copy, so a move-only result has to
    // be taken from `observation.next()` directly.
    template <class T>
    T next(ValueObservation<T>& observation)
    {
        auto value = test::runTask(observation.next());
        if (!value)
            throw std::runtime_error("observation ended");
        return *value;
    }

    // Lets queued commit notices arrive; a notice starts a fetch at once.
    template <class T>
    bool refreshesAfterPendingNotices(const ValueObservation<T>& observation)
    {
        QCoreApplication::processEvents();
        return observation.isRefreshing();
    }

    // Declared before the pool because members are destroyed in reverse: the fixture lets go of
    // the pool before the directory is removed.
    QTemporaryDir dir_;
    std::shared_ptr<DatabasePool> pool_;
};

TEST_F(ValueObservationTest, DeliversTheStartValueThenOneAfterACommitThatChangesWhatItReads)
{
    insert("a");
    ValueObservation<Names> observation(pool_, itemNames);
    EXPECT_EQ(next(observation), Names{"a"});
    // A refresh still running from the start would make the check below see `isRefreshing()` as
    // true for the wrong reason.
    ASSERT_TRUE(test::waitUntil([&] { return !observation.isRefreshing(); }));

    pool_->write([](SQLite::Database& db) { db.exec("INSERT INTO other DEFAULT VALUES"); });
    EXPECT_FALSE(refreshesAfterPendingNotices(observation)) << "a table the fetch does not read";

    insert("b");
    EXPECT_EQ(next(observation), (Names{"a", "b"}));
}

// A reader prepares the statement once; each read gets it from its start with nothing bound and on
// a fresh snapshot, a second use inside the first gets its own, and an observation's fetch through
// it is still told when what it reads changes.
TEST_F(ValueObservationTest, ACachedStatementIsReusedFreshAndStillNotesItsTables)
{
    const std::string sql = "SELECT name FROM item WHERE name >= ? ORDER BY id";
    insert("a");
    insert("b");
    // The address leaves the read only to be compared with later ones; it is not dereferenced
    // outside.
    const SQLite::Statement* first = pool_->read([&](SQLite::Database& db) {
        CachedStatement query(db, sql);
        query->bind(1, "a");
        // One step of two rows leaves the statement part-way with "a" bound, the state the next
        // use must not inherit.
        EXPECT_TRUE(query->executeStep()) << "left in the middle";
        return &*query;
    });
    insert("c");
    pool_->read([&](SQLite::Database& db) {
        CachedStatement query(db, sql);
        EXPECT_EQ(&*query, first) << "prepared once on the reader";
        EXPECT_FALSE(query->executeStep()) << "nothing bound: name >= NULL holds for no row";
        // SQLite refuses a bind between a step and the next reset, even when the step found no
        // row.
        query->reset();
        query->bind(1, "a");
        Names names;
        while (query->executeStep()) {
            names.push_back(query->getColumn(0).getString());
            CachedStatement inner(db, sql);
            EXPECT_NE(&*inner, first) << "a use inside the first one gets its own";
        }
        EXPECT_EQ(names, (Names{"a", "b", "c"})) << "from its start, on the new snapshot";
    });

    // The text is captured by value, since the fetch runs later and on another thread.
    ValueObservation<Names> observation(pool_, [sql](SQLite::Database& db) {
        Names names;
        CachedStatement query(db, sql);
        query->bind(1, "");
        while (query->executeStep())
            names.push_back(query->getColumn(0).getString());
        return names;
    });
    EXPECT_EQ(next(observation), (Names{"a", "b", "c"}));
    ASSERT_TRUE(test::waitUntil([&] { return !observation.isRefreshing(); }));
    insert("d");
    EXPECT_TRUE(refreshesAfterPendingNotices(observation)) << "its table was noted";
    EXPECT_EQ(next(observation), (Names{"a", "b", "c", "d"}));
}

TEST_F(ValueObservationTest, ARolledBackTransactionNotifiesNobody)
{
    ValueObservation<Names> observation(pool_, itemNames);
    EXPECT_EQ(next(observation), Names{});
    ASSERT_TRUE(test::waitUntil([&] { return !observation.isRefreshing(); }));

    // The first statement succeeds and the second throws, so the transaction has a real change to
    // item to undo when the error comes out.
    EXPECT_THROW(pool_->write([](SQLite::Database& db) {
        db.exec("INSERT INTO item (name) VALUES ('ghost')");
        db.exec("INSERT INTO no_such_table VALUES (1)");
    }),
                 DatabaseError);
    EXPECT_FALSE(refreshesAfterPendingNotices(observation));

    // Shows that the silence above was not a dead observation; the single name also shows that the
    // 'ghost' row is gone.
    insert("real");
    EXPECT_TRUE(refreshesAfterPendingNotices(observation));
    EXPECT_EQ(next(observation), Names{"real"});
}

TEST_F(ValueObservationTest, AWholeTableDeleteIsSeenAndDeletesEveryRow)
{
    insert("a");
    insert("b");
    ValueObservation<Names> observation(pool_, itemNames);
    EXPECT_EQ(next(observation), (Names{"a", "b"}));
    ASSERT_TRUE(test::waitUntil([&] { return !observation.isRefreshing(); }));

    // Without a WHERE clause SQLite can clear the table in one go and then does not call its
    // update hook for the rows, so this change cannot be noticed row by row.
    pool_->write([](SQLite::Database& db) { db.exec("DELETE FROM item"); });
    EXPECT_TRUE(refreshesAfterPendingNotices(observation));
    EXPECT_EQ(next(observation), Names{});
}

TEST_F(ValueObservationTest, ResultsArriveInOrderOnTheMainThreadWhileFetchesRunOnReaders)
{
    std::atomic<bool> fetchedOnMainThread = false;
    QThread* const mainThread = QThread::currentThread();
    ValueObservation<int> observation(pool_, [&](SQLite::Database& db) {
        if (QThread::currentThread() == mainThread)
            fetchedOnMainThread = true;
        return db.execAndGet("SELECT COUNT(*) FROM item").getInt();
    });

    // The start value comes first; writes begin only after it, since async writes start at once.
    std::vector<int> counts{next(observation)};
    EXPECT_EQ(counts.front(), 0);

    // Commits may be merged into one fetch, so the number of values is not fixed. The counts might
    // run 0, 3, 17, 40; the loop below relies only on 40 being reached in the end.
    std::vector<QCoro::Task<void>> writes;
    for (int i = 0; i < 40; ++i)
        writes.push_back(pool_->writeAsync([](SQLite::Database& db) { db.exec("INSERT INTO item (name) VALUES ('x')"); }));

    while (counts.back() < 40) {
        counts.push_back(next(observation));
        EXPECT_EQ(QThread::currentThread(), mainThread);
    }
    for (auto& write : writes)
        test::runTask(std::move(write));
    // Equal neighbours pass, as in 0, 3, 3, 40; a value older than the one before it, as in 0, 5,
    // 3, fails.
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_FALSE(fetchedOnMainThread);
}

// A value read before this thread's write says so, and the value after the write shows it: a list
// that changed a row itself keeps what it shows until a value that has its write arrives.
TEST_F(ValueObservationTest, AValueTellsWhetherItWasReadAfterThisThreadsWrite)
{
    insert("a");
    // Creating the tables while the pool opened is not counted as a write of this thread; the
    // insert is its first.
    EXPECT_EQ(pool_->lastWriteCommit(), 1u);
    Probe::hold = true;
    Probe::holding = false;
    ValueObservation<Names> observation(pool_, probedItemNames);
    // From here the fetch holds a list with only "a" in it, so the next insert is sure to come
    // after its read.
    ASSERT_TRUE(test::waitUntil([] { return Probe::holding.load(); }));
    insert("b");
    const std::uint64_t written = pool_->lastWriteCommit();
    Probe::hold = false;

    // The older value is still delivered, not skipped; its lower commit number is what tells it
    // from the one that has the write.
    EXPECT_EQ(next(observation), Names{"a"});
    EXPECT_LT(observation.commitsSeen(), written);
    EXPECT_EQ(next(observation), (Names{"a", "b"}));
    EXPECT_GE(observation.commitsSeen(), written);

    // No row has id 99. The number drops to 0 instead of staying at the last real commit, so a
    // caller comparing it with `commitsSeen()` has nothing to wait for.
    pool_->write([](SQLite::Database& db) { db.exec("UPDATE item SET name = name WHERE id = 99"); });
    EXPECT_EQ(pool_->lastWriteCommit(), 0u) << "a write that changed nothing published no commit";
    const auto other = DatabasePool::open(dir_.filePath(QStringLiteral("other.sqlite")));
    EXPECT_EQ(other->lastWriteCommit(), 0u) << "another pool's write";
}

TEST_F(ValueObservationTest, ACommitMadeWhileTheFetchWaitsForAReaderCausesNoSecondFetch)
{
    // Every reader is held, so the first fetch waits in the queue while a commit lands.
    std::atomic<bool> release = false;
    // The tasks refer to `release` by reference, so they are all run to their end before it goes
    // out of scope.
    std::vector<QCoro::Task<void>> holders;
    for (int i = 0; i < DatabasePool::maximumReaderCount; ++i) {
        holders.push_back(pool_->readAsync([&](SQLite::Database&) {
            while (!release)
                QThread::yieldCurrentThread();
        }));
    }
    std::atomic<int> fetches = 0;
    ValueObservation<Names> observation(pool_, [&](SQLite::Database& db) {
        ++fetches;
        return itemNames(db);
    });
    insert("a");
    // Delivers the commit notice while the fetch is still queued, the moment at which a needless
    // second fetch could be asked for.
    QCoreApplication::processEvents();
    release = true;
    for (auto& holder : holders)
        test::runTask(std::move(holder));

    EXPECT_EQ(next(observation), Names{"a"});
    ASSERT_TRUE(test::waitUntil([&] { return !observation.isRefreshing(); }));
    // The one fetch began after the commit and already had "a", so the notice gave no reason to
    // read again.
    EXPECT_EQ(fetches, 1);
}

TEST_F(ValueObservationTest, ObservationsOfOneStatelessFetchShareOnlyAReadThatSeesTheirCommits)
{
    // The counter is static and may hold reads from an earlier test.
    Probe::reads = 0;
    {
        // Every reader is held, so the first observation's read is still waiting when the second starts.
        std::atomic<bool> release = false;
        std::vector<QCoro::Task<void>> holders;
        for (int i = 0; i < DatabasePool::maximumReaderCount; ++i) {
            holders.push_back(pool_->readAsync([&](SQLite::Database&) {
                while (!release)
                    QThread::yieldCurrentThread();
            }));
        }
        ValueObservation<Names> first(pool_, probedItemNames);
        ValueObservation<Names> second(pool_, probedItemNames);
        release = true;
        for (auto& holder : holders)
            test::runTask(std::move(holder));
        EXPECT_EQ(next(first), Names{});
        EXPECT_EQ(next(second), Names{});
        // Two observations, one read: both were given the same plain function, and no commit came
        // between their starts.
        EXPECT_EQ(Probe::reads, 1);
    }

    // A read that began before a commit does not see it: an observation started after the commit reads anew.
    Probe::holding = false;
    Probe::hold = true;
    ValueObservation<Names> early(pool_, probedItemNames);
    ASSERT_TRUE(test::waitUntil([] { return Probe::holding.load(); }));
    insert("a");
    ValueObservation<Names> late(pool_, probedItemNames);
    Probe::hold = false;
    // `late` must not be handed the held read, whose list is empty. `early` does get that empty
    // list first, then {"a"} from the refresh the commit caused.
    EXPECT_EQ(next(late), Names{"a"});
    EXPECT_EQ(next(early), Names{});
    EXPECT_EQ(next(early), Names{"a"});
}

// Records the thread that frees it, which must not be the observing one: freeing a large result
// there would hold up the results behind it.
struct FreedOn {
    // Null in a value that was moved from or never given a target, and such a value records
    // nothing when destroyed.
    std::shared_ptr<std::atomic<QThread*>> thread;
    FreedOn() = default;
    // Moving empties the source's pointer, so of all the objects a result passes through only the
    // last one reports its thread. Declaring the move also rules out copies, which would report
    // more than once.
    FreedOn(FreedOn&&) = default;
    ~FreedOn()
    {
        if (thread)
            *thread = QThread::currentThread();
    }
};

TEST_F(ValueObservationTest, ADroppedResultIsFreedOffTheObservingThread)
{
    const auto freedOn = std::make_shared<std::atomic<QThread*>>(nullptr);
    {
        ValueObservation<FreedOn> observation(pool_, [freedOn](SQLite::Database&) {
            FreedOn value;
            value.thread = freedOn;
            return value;
        });
        // The returned pointer is dropped at the end of this statement, on the observing thread,
        // yet the value behind it must be destroyed elsewhere.
        ASSERT_NE(test::runTask(observation.next()), nullptr);
    }
    // Freeing happens on another thread and may come later, so the test waits for it; its own
    // `freedOn` keeps the record alive meanwhile.
    ASSERT_TRUE(test::waitUntil([&] { return freedOn->load() != nullptr; })) << "the result was never freed";
    EXPECT_NE(freedOn->load(), QThread::currentThread());
}

TEST_F(ValueObservationTest, EqualResultsAreDroppedOnlyWhereAsked)
{
    insert("a");
    const auto count = [](SQLite::Database& db) { return db.execAndGet("SELECT COUNT(*) FROM item").getInt(); };
    ValueObservation<int> dropping(pool_, count, ObservationOptions{.removeDuplicates = true});
    ValueObservation<int> keeping(pool_, count);
    EXPECT_EQ(next(dropping), 1);
    EXPECT_EQ(next(keeping), 1);
    ASSERT_TRUE(test::waitUntil([&] { return !dropping.isRefreshing() && !keeping.isRefreshing(); }));

    // The row changes but the count stays 1, so both observations fetch again and get an equal
    // result.
    pool_->write([](SQLite::Database& db) { db.exec("UPDATE item SET name = 'renamed'"); });
    ASSERT_TRUE(refreshesAfterPendingNotices(dropping));
    // Lets the fetch for the rename finish before the insert. One fetch covering both commits
    // would give `keeping` 1, 2 instead of the 1, 1, 2 expected below.
    ASSERT_TRUE(test::waitUntil([&] { return !dropping.isRefreshing() && !keeping.isRefreshing(); }));
    insert("b");

    EXPECT_EQ(next(dropping), 2);
    EXPECT_EQ(next(keeping), 1);
    EXPECT_EQ(next(keeping), 2);
}

TEST_F(ValueObservationTest, EndsOnCancelOnAFailingFetchAndWhenThePoolCloses)
{
    ValueObservation<Names> cancelled(pool_, itemNames);
    EXPECT_EQ(next(cancelled), Names{});
    // The value already taken leaves this call waiting, so the cancel has to wake it with null,
    // not just affect later calls.
    auto waiting = cancelled.next();
    cancelled.cancel();
    EXPECT_EQ(test::runTask(std::move(waiting)), nullptr);

    ValueObservation<int> failing(pool_, [](SQLite::Database& db) {
        return db.execAndGet("SELECT COUNT(*) FROM no_such_table").getInt();
    });
    EXPECT_THROW(test::runTask(failing.next()), DatabaseError);

    ValueObservation<Names> open(pool_, itemNames);
    EXPECT_EQ(next(open), Names{});
    // Last, because the whole fixture's pool is closed by it. Unlike a cancel, this ends the
    // observation with an error, and the kind tells it from a failed fetch.
    pool_->close();
    try {
        test::runTask(open.next());
        FAIL() << "closing the pool ends the observation";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.kind(), DatabaseError::Kind::closed);
    }
}

// A result and the end both announced before the waiting coroutine runs: the first resumes it, and
// the second must not reach the awaiter that coroutine has left behind.
TEST_F(ValueObservationTest, AnAnnouncementAfterTheWaiterMovedOnReachesNoOne)
{
    insert("a");
    ValueObservation<Names> observation(pool_, itemNames);
    auto waiting = observation.next();
    // Only the finished read is handed over, so its announcement stays queued.
    while (observation.isRefreshing()) {
        // Only this event type is delivered, the one Qt uses to report on a future to its watcher;
        // a full `processEvents()` would also resume the waiting coroutine too early.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::FutureCallOut);
        QThread::yieldCurrentThread();
    }
    // The end is announced while the result's announcement is still queued, which sets up the two
    // in a row.
    observation.cancel();

    const auto value = test::runTask(std::move(waiting));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, Names{"a"});
    // Delivers whatever is still posted, so a late announcement would do its harm inside this
    // test.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(observation.isFinished());
}

} // namespace
} // namespace keldra
