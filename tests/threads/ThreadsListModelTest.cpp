/*
 * Runs a ThreadsViewModel against real SQLite databases and checks which Threads it lists, in what
 * order, and when it says it is loading. A test writes rows through a database's queue, gives that
 * database to the model and then starts observing, in that order, since a start without a database
 * does nothing. Results arrive later through the event loop, so expected lists are waited for, and
 * changes that must not show are checked after a fixed pause. The fixture holds both the databases
 * and the model, because the model has to let go before the queues are closed.
 */
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "threads/ThreadsViewModel.h"
#include "ui/Appearance.h"

#include <SQLiteCpp/Database.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

class ThreadsListModelTest : public ::testing::Test {
protected:
    ~ThreadsListModelTest() override
    {
        // Members are destroyed only after this body has run, so without the reset the model would
        // still be observing while its queues close.
        model.reset();
        for (const auto& database : databases)
            database->dbQueue()->close();
    }

    std::shared_ptr<AppDatabase> newDatabase()
    {
        // Static because GoogleTest builds a new fixture for each test: a member would start again
        // at 1 and two tests would ask for the same name.
        static int folders = 0;
        databases.push_back(std::make_shared<AppDatabase>(QStringLiteral("threads-list-%1").arg(++folders)));
        return databases.back();
    }

    static void exec(AppDatabase& database, const std::string& sql)
    {
        database.dbQueue()->write([&](SQLite::Database& db) { db.exec(sql); });
    }

    // A Thread row as sync writes it; the icon column left NULL unless given.
    static void addThread(AppDatabase& database, const std::string& id, const std::string& createdAt,
                          const std::string& icon = "NULL")
    {
        // The arguments are pasted into the SQL. Id and date get their quotes here, but icon is a
        // raw SQL fragment: text must bring its own quotes, as in 'envelope', and NULL stays bare.
        exec(database, "INSERT INTO thread (id, subject, createdAt, updatedAt, icon) VALUES ('" + id + "', 'S " + id
                           + "', '" + createdAt + "', '" + createdAt + "', " + icon + ")");
    }

    static void addAsset(AppDatabase& database, const std::string& id, const std::string& threadId,
                         const std::string& assetType, const std::string& draftState, const std::string& deletedAt = "NULL")
    {
        // draftState and deletedAt are raw SQL fragments too, while assetType is quoted here. The
        // dates are mere fillers, 'c' and 'u'.
        exec(database, "INSERT INTO asset (id, assetType, title, createdAt, updatedAt, threadId, draftState, deletedAt) "
                       "VALUES ('" + id + "', '" + assetType + "', 'T', 'c', 'u', '" + threadId + "', " + draftState
                           + ", " + deletedAt + ")");
    }

    std::vector<QString> ids() const
    {
        // Ids are kept in list order, so comparing the result checks the sorting as well as the
        // membership.
        std::vector<QString> result;
        for (const ThreadTrack& track : model.threads())
            result.push_back(track.id);
        return result;
    }

    bool waitForIds(std::vector<QString> expected)
    {
        return waitUntil([&] { return ids() == expected; });
    }

    // Lets any result still on its way arrive, for the checks that something did not happen.
    static void settle() { waitUntil([] { return false; }, std::chrono::milliseconds(300)); }

    std::vector<std::shared_ptr<AppDatabase>> databases;
    // Declared after the databases, so it is also destroyed before them.
    ThreadsViewModel model;
};

TEST_F(ThreadsListModelTest, StartingAgainOnTheSameDatabaseKeepsTheOneObservation)
{
    auto database = newDatabase();
    addThread(*database, "old", "2025-01-01 09:00:00");
    addThread(*database, "new", "2025-02-01 09:00:00");

    model.startObserving();
    EXPECT_FALSE(model.isLoading()) << "no database: nothing starts";

    model.setDatabase(database);
    model.startObserving();
    // Read before the event loop runs again: loading is set by the start itself and cleared once
    // the first rows are in.
    EXPECT_TRUE(model.isLoading());
    ASSERT_TRUE(waitForIds({"new", "old"}));
    EXPECT_FALSE(model.isLoading());
    // The rows became tracks on a worker; the appearance they read still belongs to the main thread.
    EXPECT_EQ(Appearance::shared().thread(), QCoreApplication::instance()->thread());

    // Connected after the first load, so the counter sees only what the second start emits. Zero
    // means it neither emptied the list nor went back to loading.
    int notifications = 0;
    QObject::connect(&model, &ThreadsViewModel::threadsChanged, [&] { ++notifications; });
    QObject::connect(&model, &ThreadsViewModel::isLoadingChanged, [&] { ++notifications; });
    model.startObserving();
    EXPECT_EQ(notifications, 0);

    // Without a database a start changes nothing: the running observation goes on.
    model.setDatabase(nullptr);
    model.startObserving();
    // Dated after "new", so a running observation must put it at the head of the list.
    addThread(*database, "newer", "2025-02-15 09:00:00");
    ASSERT_TRUE(waitForIds({"newer", "new", "old"}));

    // One stop ends it: a second observation left running would still follow the table.
    model.stopObserving();
    // Its date would place it first if anything were still observing.
    addThread(*database, "newest", "2025-03-01 09:00:00");
    settle();
    EXPECT_EQ(ids(), (std::vector<QString>{"newer", "new", "old"}));
}

TEST_F(ThreadsListModelTest, AnotherDatabaseEmptiesTheListAndLoadsItsThreads)
{
    auto first = newDatabase();
    auto second = newDatabase();
    addThread(*first, "a1", "2025-01-01 09:00:00");
    addThread(*second, "b1", "2025-01-01 09:00:00");
    addThread(*second, "b2", "2025-01-02 09:00:00");
    model.setDatabase(first);
    model.startObserving();
    ASSERT_TRUE(waitForIds({"a1"}));

    model.setDatabase(second);
    model.startObserving();
    // Checked without waiting: the old rows have to go in the same step as the switch, or one
    // account's Threads would show under another until the new read finished.
    EXPECT_TRUE(model.threads().empty());
    EXPECT_TRUE(model.isLoading());
    ASSERT_TRUE(waitForIds({"b2", "b1"}));

    // The first account's changes no longer reach the list.
    addThread(*first, "a2", "2025-05-01 09:00:00");
    settle();
    EXPECT_EQ(ids(), (std::vector<QString>{"b2", "b1"}));

    // Reset drops the database along with the rows, which the start below shows by not loading.
    model.reset();
    EXPECT_TRUE(model.threads().empty());
    EXPECT_FALSE(model.isLoading());
    model.startObserving();
    EXPECT_FALSE(model.isLoading()) << "after reset nothing starts until a database is set";
}

TEST_F(ThreadsListModelTest, DeletedRowsAndOpenDraftsFollowEachCommit)
{
    auto database = newDatabase();
    addThread(*database, "t1", "2025-01-01 09:00:00");
    addThread(*database, "t2", "2025-01-02 09:00:00");
    addThread(*database, "gone", "2025-01-03 09:00:00");
    // Shares its creation time with t1, which makes a tie in the sort order.
    addThread(*database, "twin", "2025-01-01 09:00:00");
    // A soft delete: the row stays in the table and the list has to leave it out.
    exec(*database, "UPDATE thread SET deletedAt = 'x' WHERE id = 'gone'");
    // Counted: no state, "outdated", a kind in upper case. Not: sent, sent and edited, archived,
    // an unknown kind, a deleted row.
    addAsset(*database, "open", "t1", "email", "NULL");
    addAsset(*database, "outdated", "t1", "brief", "'outdated'");
    addAsset(*database, "upper", "t1", "EMAIL", "NULL");
    addAsset(*database, "sent", "t1", "email", "'sent'");
    addAsset(*database, "edited", "t1", "email", "'sent_edited'");
    addAsset(*database, "archived", "t1", "email", "'archived'");
    addAsset(*database, "photo", "t1", "photo", "NULL");
    addAsset(*database, "deleted", "t1", "email", "NULL", "'x'");

    model.setDatabase(database);
    model.startObserving();
    // Equal creation times: both rows, in whichever order the database gives them.
    ASSERT_TRUE(waitUntil([&] { return ids() == std::vector<QString>{"t2", "t1", "twin"}
                                       || ids() == std::vector<QString>{"t2", "twin", "t1"}; }));
    // Gives -1 for a Thread that is not listed, to tell it from a listed one with 0 drafts. The
    // cast keeps both returns of one type, as the deduced return type requires.
    const auto draftsOf = [&](const QString& id) {
        for (const ThreadTrack& track : model.threads()) {
            if (track.id == id)
                return track.draftCount;
        }
        return qint64(-1);
    };
    EXPECT_EQ(draftsOf("t2"), 0);
    // Of the eight assets added for t1, "open", "outdated" and "upper" count and the other five do
    // not.
    EXPECT_EQ(draftsOf("t1"), 3);

    // Only the asset table changes here, so the list must follow that table as well as the thread
    // table.
    addAsset(*database, "t2-draft", "t2", "memo", "NULL");
    ASSERT_TRUE(waitUntil([&] { return draftsOf("t2") == 1; }));

    exec(*database, "UPDATE thread SET deletedAt = 'x' WHERE id = 't2'");
    // The size is checked too, because a list emptied by mistake would also give -1; t1 and twin
    // must remain.
    ASSERT_TRUE(waitUntil([&] { return draftsOf("t2") == -1 && model.threads().size() == 2; }));
}

TEST_F(ThreadsListModelTest, AFailedFirstReadLeavesTheListLoading)
{
    auto database = newDatabase();
    addThread(*database, "t1", "2025-01-01 09:00:00");
    // Takes away a column the list's query needs, so the very first read fails although the thread
    // row is there.
    exec(*database, "ALTER TABLE asset RENAME COLUMN draftState TO oldState");

    model.setDatabase(database);
    model.startObserving();
    settle();
    // Still loading, so a failed read cannot be taken for an account that has no Threads.
    EXPECT_TRUE(model.isLoading());
    EXPECT_TRUE(model.threads().empty());
}

TEST_F(ThreadsListModelTest, IconsAreAskedForOncePerRun)
{
    // The flag is static and outlives the model, so the checks below mean something only if no
    // earlier test in this process has set it.
    if (ThreadsViewModel::iconsRequested())
        GTEST_SKIP() << "an earlier test of this process asked for icons already";
    TestBackend backend;
    const auto iconRequests = [&] { return backend.server().requests("POST", "/api/private/mobile/threads/icons").size(); };
    // An aliasing shared_ptr with an empty owner: it points at the client but never deletes it,
    // since the client belongs to the backend.
    model.setApiClient(std::shared_ptr<APIClient>(std::shared_ptr<APIClient>(), &backend.client()));

    auto withIcons = newDatabase();
    addThread(*withIcons, "chosen", "2025-01-01 09:00:00", "'envelope'");
    model.setDatabase(withIcons);
    model.startObserving();
    ASSERT_TRUE(waitForIds({"chosen"}));
    EXPECT_FALSE(ThreadsViewModel::iconsRequested()) << "every Thread has its icon";

    // The first row with a NULL icon, which is what sets off the request.
    addThread(*withIcons, "plain", "2025-01-02 09:00:00");
    ASSERT_TRUE(waitForIds({"plain", "chosen"}));
    ASSERT_TRUE(waitUntil([&] { return iconRequests() == 1; }));
    EXPECT_EQ(backend.server().requests("POST", "/api/private/mobile/threads/icons")[0].body, "{}");

    // Neither another commit nor another account asks again.
    addThread(*withIcons, "plain2", "2025-01-03 09:00:00");
    model.reset();
    auto another = newDatabase();
    addThread(*another, "other", "2025-01-01 09:00:00");
    // Given again after the reset, so that the absence of a second request cannot be due to a
    // missing client.
    model.setApiClient(std::shared_ptr<APIClient>(std::shared_ptr<APIClient>(), &backend.client()));
    model.setDatabase(another);
    model.startObserving();
    ASSERT_TRUE(waitForIds({"other"}));
    settle();
    EXPECT_EQ(iconRequests(), 1u);
}

} // namespace
} // namespace keldra::test
