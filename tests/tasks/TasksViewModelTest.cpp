#include "tasks/TasksViewModel.h"

#include "devserver/AssetShapeData.h"
#include "FreshDatabase.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/ManualSleep.h"
#include "support/OutputCapture.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <set>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace keldra {
namespace {

using test::runTask;
using test::waitUntil;

constexpr char taskPath[] = "/api/private/mobile/tasks/t1";
constexpr char user[] = "demo-user";

class TasksViewModelTest : public ::testing::Test {
protected:
    TasksViewModelTest()
    {
        // The sleeper must be in place before a completion starts its timer; otherwise the timer
        // would follow real time and sleep.advance would not reach it.
        model.setSleep(sleep.sleeper());
        // The backend keeps its own copy of t1, apart from the local table, so that a change it
        // receives has a row to land in. No local row is made here: a test inserts what its list
        // should show.
        backend.server().shapeLog().upsert(user, "Task",
            {{"id", "t1"}, {"name", "Plan"}, {"status", "todo"}, {"priority", "HIGH"},
             {"dueDate", "2025-01-01T00:00:00Z"}, {"createdAt", "2025-01-01"}, {"updatedAt", "2025-01-01"}});
    }

    // Adds a live row named after its id, so "old" becomes "Task old", with createdAt also used as
    // updatedAt. The optional extra column is set within the same write, so an observer does not
    // see the row half filled.
    void insertTask(const char* id, const char* createdAt, const char* extraColumn = nullptr,
                    const char* extraValue = nullptr)
    {
        database->dbQueue()->write([&](SQLite::Database& db) {
            SQLite::Statement insert(db, "INSERT INTO task (id, name, status, priority, createdAt, updatedAt) "
                                         "VALUES (?, ?, 'todo', 'HIGH', ?, ?)");
            insert.bind(1, id);
            insert.bind(2, std::string("Task ") + id);
            insert.bind(3, createdAt);
            insert.bind(4, createdAt);
            insert.exec();
            if (extraColumn) {
                // A column name cannot be bound as a parameter, so it is put into the statement as
                // text; pass literals only. The value itself is bound.
                SQLite::Statement update(db, std::string("UPDATE task SET \"") + extraColumn + "\" = ? WHERE id = ?");
                update.bind(1, extraValue);
                update.bind(2, id);
                update.exec();
            }
        });
    }

    // Gives no value both for a missing row and for a NULL column, so a test that expects nullopt
    // relies on the row being there. Numbers come back as text: a set flag reads "1".
    std::optional<std::string> column(const char* name, const char* id)
    {
        return database->dbQueue()->read([&](SQLite::Database& db) -> std::optional<std::string> {
            SQLite::Statement select(db, std::string("SELECT \"") + name + "\" FROM task WHERE id = ?");
            select.bind(1, id);
            if (!select.executeStep() || select.getColumn(0).isNull())
                return std::nullopt;
            return select.getColumn(0).getString();
        });
    }

    std::vector<QString> ids() const
    {
        std::vector<QString> listed;
        for (const TaskItem& task : model.tasks())
            listed.push_back(task.id);
        return listed;
    }

    // Starts the list and waits for exactly count live rows, not counting deleted ones. A failed
    // ASSERT here leaves only this helper; the calling test runs on.
    void observe(std::size_t count)
    {
        model.setDatabase(database);
        model.startObserving();
        ASSERT_TRUE(waitUntil([&] { return !model.isLoading() && model.tasks().size() == count; }));
    }

    // The bodies the stand-in received for the path, once there are as many as expected.
    std::vector<nlohmann::json> bodies(const char* method, const char* path, std::size_t count)
    {
        // Waits for at least count requests but returns as many as were recorded, so callers check
        // the size themselves when an extra request would matter.
        EXPECT_TRUE(waitUntil([&] { return backend.server().requests(method, path).size() >= count; }));
        std::vector<nlohmann::json> parsed;
        for (const auto& request : backend.server().requests(method, path))
            parsed.push_back(nlohmann::json::parse(request.body));
        return parsed;
    }

    std::optional<std::string> standInColumn(const char* name)
    {
        // A missing row, a column absent from the row and a null value all end as nullopt.
        const auto row = devserver::liveShapeRow(backend.server().shapeLog(), user, "Task", "t1", {"id", name});
        return row && row->count(name) ? row->at(name) : std::nullopt;
    }

    // Members are destroyed in reverse order, so the model goes first, while the sleeper, the
    // backend and the database it works with still exist. Keep the model last.
    std::shared_ptr<AppDatabase> database = test::freshTaskDatabase(QStringLiteral("list-"));
    test::TestBackend backend;
    test::ManualSleep sleep;
    TasksViewModel model;
};

TEST_F(TasksViewModelTest, ListsLiveRowsNewestFirstAndSkipsEqualResults)
{
    model.startObserving();
    EXPECT_FALSE(model.isLoading()) << "without a database nothing is observed";
    EXPECT_FALSE(model.isObserving());

    // The rows go in oldest first, so a list in insertion order would fail. "gone" has the latest
    // date of the three and would lead the list if deletedAt did not exclude it.
    insertTask("old", "2025-01-01 09:00:00");
    insertTask("new", "2025-02-01 09:00:00");
    insertTask("gone", "2025-03-01 09:00:00", "deletedAt", "2025-03-02");
    model.setDatabase(database);
    model.startObserving();
    EXPECT_TRUE(model.isLoading());
    // A second start during the first load must leave that load to finish as usual.
    model.startObserving();
    ASSERT_TRUE(waitUntil([&] { return !model.isLoading(); }));
    EXPECT_EQ(ids(), (std::vector<QString>{"new", "old"}));
    EXPECT_EQ(model.totalCount(), 2);

    // The spy is attached after the first list has arrived, so its count covers only the later
    // changes.
    QSignalSpy changed(&model, &TasksViewModel::tasksChanged);
    insertTask("newest", "2025-04-01 09:00:00", "description", "x");
    ASSERT_TRUE(waitUntil([&] { return model.tasks().size() == 3; }));
    EXPECT_EQ(changed.count(), 1);
    // There is no event to wait for when nothing is notified. The marker inserted next serves as
    // the barrier: once it is listed, a signal caused by this update would have been counted too.
    // The count therefore goes from 1 to 2, not to 3.
    database->dbQueue()->write([](SQLite::Database& db) { db.exec("UPDATE task SET description = 'y'"); });
    insertTask("marker", "2024-01-01 09:00:00");
    ASSERT_TRUE(waitUntil([&] { return model.tasks().size() == 4; }));
    EXPECT_EQ(changed.count(), 2) << "a change to a column the items do not carry notifies nobody";

    model.cancelObservation();
    model.startObserving();
    EXPECT_FALSE(model.isLoading()) << "a restarted observation shows the old list";
}

// A database that closes under the list (an account's end) ends the observation without a word;
// the list stays as it was.
TEST_F(TasksViewModelTest, AnObservationThatFailsEndsSilently)
{
    insertTask("a", "2025-01-01 09:00:00");
    observe(1);
    // Capturing starts after the list has loaded, so only output from the closing onwards is
    // looked at.
    test::OutputCapture output;
    database->dbQueue()->close();
    // The closed notice and the resumption it queues.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(output.linesStartingWith(QStringLiteral("[TasksViewModel]")).isEmpty())
        << qPrintable(output.lines().join(u'\n'));
    EXPECT_EQ(ids(), std::vector<QString>{"a"});
}

// The owner hands the client and the database over at every showing; each hand-over notifies, also
// of the value already held, while the list's own fields notify only of a change.
TEST_F(TasksViewModelTest, AssigningTheClientOrTheDatabaseAlwaysNotifies)
{
    QSignalSpy clients(&model, &TasksViewModel::apiClientChanged);
    QSignalSpy databases(&model, &TasksViewModel::databaseChanged);
    // Two showings hand over the same client and database, which gives two signals for either; the
    // null database afterwards adds the third on that side.
    for (int showing = 0; showing < 2; ++showing) {
        model.setApiClient(backend.sharedClient());
        model.setDatabase(database);
    }
    model.setDatabase(nullptr);
    EXPECT_EQ(clients.count(), 2);
    EXPECT_EQ(databases.count(), 3);
    EXPECT_EQ(model.apiClient(), backend.sharedClient());
    EXPECT_EQ(model.database(), nullptr);
}

TEST_F(TasksViewModelTest, ChangesGoToTheListTheRowAndTheBackend)
{
    insertTask("t1", "2025-01-01 09:00:00", "dueDate", "2025-01-01T00:00:00Z");
    observe(1);
    model.setApiClient(backend.sharedClient());

    // Each change waits for the one before it to arrive: the requests themselves are not ordered.
    const auto change = [&](const std::function<void()>& apply, std::size_t sentSoFar) {
        apply();
        // sentSoFar is the total of PUT requests since the test began, this change included.
        // Comparing for equality means that a change sent twice would not pass as the next one.
        ASSERT_TRUE(waitUntil([&] { return backend.server().requests("PUT", taskPath).size() == sentSoFar; }));
    };
    // Eastern time would move the day if the zone were used.
    const Timestamp due = *timestamp::parseInternetDateTime(u"2025-03-01T23:30:00-05:00", false);
    change([&] { model.setPriority(TaskPriority::low, "t1"); }, 1);
    EXPECT_EQ(model.tasks()[0].priority, TaskPriority::low);
    EXPECT_EQ(column("priority", "t1"), "LOW");
    // No priority is stored as NULL and sent as an explicit null. Leaving the key out would tell
    // the backend nothing about the field.
    change([&] { model.setPriority(TaskPriority::none, "t1"); }, 2);
    EXPECT_EQ(column("priority", "t1"), std::nullopt);
    // 23:30 at five hours behind UTC is 04:30 on the following day, so 1 March is stored and sent
    // as 2 March in UTC.
    change([&] { model.setDueDate(due, "t1"); }, 3);
    EXPECT_EQ(column("dueDate", "t1"), "2025-03-02T04:30:00Z");
    change([&] { model.setDueDate(std::nullopt, "t1"); }, 4);
    EXPECT_EQ(column("dueDate", "t1"), std::nullopt);
    // The spaces around the title must survive unchanged. The local column is called name, while
    // the request field is title.
    change([&] { model.setTitle(" Renamed ", "t1"); }, 5);
    EXPECT_EQ(column("name", "t1"), " Renamed ");

    const auto sent = bodies("PUT", taskPath, 5);
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], nlohmann::json({{"priority", "LOW"}}));
    EXPECT_EQ(sent[1], nlohmann::json({{"priority", nullptr}})) << "a cleared priority must reach the backend";
    EXPECT_EQ(sent[2], nlohmann::json({{"dueDate", "2025-03-02T04:30:00Z"}}));
    EXPECT_EQ(sent[3], nlohmann::json({{"dueDate", nullptr}}));
    EXPECT_EQ(sent[4], nlohmann::json({{"title", " Renamed "}}));
    ASSERT_TRUE(waitUntil([&] { return standInColumn("name") == " Renamed "; }));
    EXPECT_EQ(standInColumn("priority"), std::nullopt) << "the backend cleared it, so sync keeps it cleared";
    EXPECT_EQ(standInColumn("dueDate"), std::nullopt);

    // The favourite flag takes another route than the other edits: a PATCH to the adapter path
    // with the value nested under "fields", so the PUT count stays out of it.
    model.toggleFavorite("t1");
    EXPECT_EQ(column("isFavorite", "t1"), "1");
    const auto favourites = bodies("PATCH", "/api/private/adapter/task/t1", 1);
    ASSERT_EQ(favourites.size(), 1u);
    EXPECT_EQ(favourites[0], nlohmann::json({{"fields", {{"isFavorite", true}}}}));
}

TEST_F(TasksViewModelTest, CompletionMarksTheTaskRecentForTwoSeconds)
{
    insertTask("t1", "2025-01-01 09:00:00", "status", "in_progress");
    observe(1);
    model.setApiClient(backend.sharedClient());
    ASSERT_TRUE(model.tasks()[0].hasProgress);

    model.toggleCompleted("t1");
    EXPECT_TRUE(model.tasks()[0].isCompleted);
    EXPECT_TRUE(model.tasks()[0].hasProgress) << "completing leaves the progress mark";
    EXPECT_EQ(column("status", "t1"), "DONE");
    EXPECT_TRUE(model.recentlyCompletedIds().contains("t1"));

    model.toggleCompleted("t1");
    EXPECT_FALSE(model.recentlyCompletedIds().contains("t1")) << "reopening removes it at once";
    EXPECT_FALSE(model.tasks()[0].hasProgress);
    EXPECT_EQ(column("status", "t1"), "TODO");

    // The first completion happened at 0 ms and its timer runs to 2000 ms. The second completion
    // comes at 500 ms, and advancing by 1500 ms reaches 2000 ms. The mark is then removed although
    // the second completion is only 1500 ms old.
    sleep.advance(std::chrono::milliseconds(500));
    model.toggleCompleted("t1");
    sleep.advance(std::chrono::milliseconds(1500));
    EXPECT_FALSE(model.recentlyCompletedIds().contains("t1")) << "the first timer removes it";

    std::multiset<std::string> statuses;
    for (const nlohmann::json& body : bodies("PUT", taskPath, 3))
        statuses.insert(body.dump());
    EXPECT_EQ(statuses, (std::multiset<std::string>{R"({"status":"DONE"})", R"({"status":"DONE"})", R"({"status":"TODO"})"}));
}

TEST_F(TasksViewModelTest, UnknownIdsDoNothingAndChangesWithoutAClientStayLocal)
{
    insertTask("t1", "2025-01-01 09:00:00");
    insertTask("elsewhere", "2024-01-01 09:00:00");
    database->dbQueue()->write([](SQLite::Database& db) { db.exec("DELETE FROM task WHERE id = 'elsewhere'"); });
    observe(1);
    // The row comes back only after the list has loaded without it, and the observation is
    // cancelled straight away. The table now holds a task that the list does not know, which is
    // the case the edits below need.
    insertTask("elsewhere", "2024-01-01 09:00:00");
    model.cancelObservation();

    model.setTitle("Changed", "elsewhere");
    model.toggleCompleted("elsewhere");
    EXPECT_EQ(column("name", "elsewhere"), "Task elsewhere") << "a row that is not listed is not written";

    model.setTitle("Local", "t1");
    EXPECT_EQ(column("name", "t1"), "Local");
    // The client arrives only after the title was changed. The PUT count of zero further down
    // shows that the earlier edit is not kept for later sending.
    model.setApiClient(backend.sharedClient());
    // The deletion is awaited to its end, so the DELETE request can be counted below without
    // waiting.
    runTask(model.deleteTask("t1"));
    EXPECT_TRUE(model.tasks().empty());
    EXPECT_EQ(column("name", "t1"), "Local") << "the row stays until sync marks it deleted";
    EXPECT_EQ(backend.server().requests("PUT", taskPath).size(), 0u) << "a change made without a client is never sent";
    EXPECT_EQ(backend.server().requests("DELETE", taskPath).size(), 1u);
}

TEST_F(TasksViewModelTest, AnIdWithASlashStaysOneSegment)
{
    backend.server().shapeLog().upsert(user, "Task", {{"id", "team/1"}, {"name", "Plan"}, {"status", "todo"},
                                                      {"createdAt", "2025-01-01"}, {"updatedAt", "2025-01-01"}});
    insertTask("team/1", "2025-01-01 09:00:00");
    observe(1);
    model.setApiClient(backend.sharedClient());
    model.setTitle("Renamed", "team/1");
    ASSERT_TRUE(waitUntil([&] {
        const auto row = devserver::liveShapeRow(backend.server().shapeLog(), user, "Task", "team/1", {"id", "name"});
        return row && row->at("name") == "Renamed";
    })) << "the whole id reached the backend as one path segment";
}

} // namespace
} // namespace keldra
