/*
 * Exercises the memories view model against a real SQLite database and a test backend. Rows are
 * written to the transcript table, an observation brings them into the model's list, and edits
 * made through the model are checked in the list, the table and the requests the backend recorded.
 * A test usually writes its rows, calls observe() to wait until they are listed, and then acts.
 * What the observation or the backend brings arrives later and has to be waited for, while a
 * model's own immediate changes are checked without waiting.
 */
#include "memories/MemoriesViewModel.h"

#include "app/AppState.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "storage/TranscriptRecord.h"
#include "support/OutputCapture.h"
#include "support/RunDetached.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::runTask;
using test::scriptedReply;
using test::waitUntil;

// createdAt and updatedAt are the same in each row, so the order the tests expect comes from date.
// A nullopt date makes an undated row.
TranscriptRecord transcriptRow(const char* id, const char* name, std::optional<QString> date)
{
    TranscriptRecord row;
    row.id = QString::fromLatin1(id);
    row.name = QString::fromUtf8(name);
    row.date = std::move(date);
    row.captureType = QStringLiteral("meeting-notes");
    row.createdAt = QStringLiteral("2026-01-01 09:00:00");
    row.updatedAt = QStringLiteral("2026-01-01 09:00:00");
    return row;
}

// Each test gets an empty database, a backend, a clock and a model joined to them. The model is
// not observing yet, so a test can write its rows first.
class MemoriesViewModelTest : public ::testing::Test {
protected:
    MemoriesViewModelTest()
    {
        model.setDatabase(database);
        model.setApiClient(backend.sharedClient());
    }

    // As shape sync writes a row: one transaction on the writer.
    void writeRow(const TranscriptRecord& row, const std::shared_ptr<AppDatabase>& into = nullptr)
    {
        (into ? into : database)->dbQueue()->write([&](SQLite::Database& db) { row.insert(db); });
    }

    // The SQL must have exactly one parameter, the id. It runs as a write on the database's own
    // queue, so the observation sees the change.
    void execute(const char* sql, const QString& id)
    {
        database->dbQueue()->write([&](SQLite::Database& db) {
            SQLite::Statement statement(db, sql);
            statement.bind(1, id.toStdString());
            statement.exec();
        });
    }

    // Keeps three outcomes apart: the text "<no row>" when the id is missing, nullopt when the
    // column is NULL, and otherwise the value as text, so a set flag reads as "1".
    std::optional<QString> column(const char* name, const QString& id)
    {
        return database->dbQueue()->read([&](SQLite::Database& db) -> std::optional<QString> {
            // A column name cannot be bound as a parameter, so it is quoted into the statement,
            // while the id is bound.
            SQLite::Statement select(db, std::string("SELECT \"") + name + "\" FROM transcript WHERE id = ?");
            select.bind(1, id.toStdString());
            if (!select.executeStep())
                return QStringLiteral("<no row>");
            if (select.getColumn(0).isNull())
                return std::nullopt;
            return QString::fromStdString(select.getColumn(0).getString());
        });
    }

    std::vector<QString> ids() const
    {
        std::vector<QString> listed;
        for (const MemoryItem& item : model.memories())
            listed.push_back(item.id);
        return listed;
    }

    // The reference points into the model's list and holds only until that list changes. An id
    // that is not listed throws, so a wait that may run while the list is empty has to check its
    // size first.
    const MemoryItem& memory(const QString& id) const
    {
        for (const MemoryItem& item : model.memories()) {
            if (item.id == id)
                return item;
        }
        throw std::runtime_error("memory not listed");
    }

    // Observes the rows written so far and waits for them to be listed.
    void observe(std::size_t visible)
    {
        // The number is that of visible rows, not of rows written: with two deleted rows among
        // five, a test passes 3.
        model.startObserving();
        ASSERT_TRUE(waitUntil([&] { return !model.isLoading() && model.memories().size() == visible; }));
    }

    // Waits until the stand-in has answered as many requests to the path as expected.
    bool waitForRequests(const std::string& method, const std::string& path, std::size_t count)
    {
        // Counts the requests recorded since the last clearRequests(), and wants the exact number.
        return waitUntil([&] { return backend.server().requests(method, path).size() == count; });
    }

    // A database of this test's own, in the test run's application folder.
    static std::shared_ptr<AppDatabase> freshDatabase(const char* account)
    {
        // The folder carries the test's name and the account's, so tests do not share a file and
        // one test can hold two databases. What an earlier run left is removed first. The test
        // info is already set when the fixture's members are made, so the member initialiser below
        // can call this.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString folder = QStringLiteral("memories.test/") + QString::fromLatin1(test->name()) + QLatin1Char('-')
                               + QString::fromLatin1(account);
        try {
            AppDatabase::removeDatabase(folder);
        } catch (const std::exception&) {
            // Not made yet.
        }
        return std::make_shared<AppDatabase>(folder);
    }

    // Members are destroyed in reverse order, so the model goes first, while its database, backend
    // and clock still exist.
    std::shared_ptr<AppDatabase> database = freshDatabase("a");
    test::TestBackend backend;
    test::TestClock clock;
    MemoriesViewModel model{clock};
};

TEST_F(MemoriesViewModelTest, ListsVisibleRowsNewestFirstAndFollowsSync)
{
    writeRow(transcriptRow("older", "Older", QStringLiteral("2026-01-02 10:00:00")));
    writeRow(transcriptRow("undated", "Undated", std::nullopt));
    // The date may be written with a space or as ISO 8601 with T and Z; both forms have to sort
    // together.
    writeRow(transcriptRow("newer", "Newer", QStringLiteral("2026-01-03T10:00:00Z")));
    TranscriptRecord deleted = transcriptRow("deleted", "Deleted", QStringLiteral("2026-01-04 10:00:00"));
    // A row is hidden either by this flag or by a deletedAt time. Both hidden rows have later
    // dates than the visible ones, so either would head the list if it got through.
    deleted.isDeleted = true;
    writeRow(deleted);
    TranscriptRecord trashed = transcriptRow("trashed", "Trashed", QStringLiteral("2026-01-04 11:00:00"));
    trashed.deletedAt = QStringLiteral("2026-01-05 10:00:00");
    writeRow(trashed);

    observe(3);
    EXPECT_EQ(ids(), (std::vector<QString>{"newer", "older", "undated"}));
    // The total leaves out hidden rows too: five are written and three counted.
    EXPECT_EQ(model.totalCount(), 3);
    EXPECT_EQ(memory("newer").type, MemoryType::meeting);

    writeRow(transcriptRow("latest", "Latest", QStringLiteral("2026-02-01 10:00:00")));
    ASSERT_TRUE(waitUntil([&] { return model.memories().size() == 4; }));
    EXPECT_EQ(ids().front(), "latest");

    // Setting deletedAt in the table alone takes the row out of the list and the count; the model
    // is not called.
    execute("UPDATE transcript SET deletedAt = '2026-02-02 10:00:00' WHERE id = ?", QStringLiteral("older"));
    ASSERT_TRUE(waitUntil([&] { return model.memories().size() == 3; }));
    EXPECT_EQ(ids(), (std::vector<QString>{"latest", "newer", "undated"}));
    EXPECT_EQ(model.totalCount(), 3);
}

TEST_F(MemoriesViewModelTest, LogsAtMostFiveFilteredRowsAndADroppedCount)
{
    for (int i = 0; i < 7; ++i) {
        TranscriptRecord row = transcriptRow("deleted", "Gone", QStringLiteral("2026-01-02 10:00:00"));
        // The ids differ only after their first eight characters. The log cuts them there, so each
        // one reads "deleted-".
        row.id = QStringLiteral("deleted-%1-long-id").arg(i);
        row.isDeleted = true;
        writeRow(row);
    }
    writeRow(transcriptRow("kept", "Kept", QStringLiteral("2026-01-03 10:00:00")));
    writeRow(transcriptRow("other", "Other", QStringLiteral("2026-01-04 10:00:00")));
    // Capturing starts before the observation does, since the lines are printed when the first
    // rows arrive.
    test::OutputCapture output;
    observe(2);
    EXPECT_EQ(output.linesStartingWith(QStringLiteral("[MemoriesVM] FILTERED OUT 7 records:")).size(), 1);
    const QStringList listed = output.linesStartingWith(QStringLiteral("[MemoriesVM]   id="));
    // The heading counts all seven hidden rows, but only five are spelled out.
    ASSERT_EQ(listed.size(), 5);
    EXPECT_EQ(listed.front(), "[MemoriesVM]   id=deleted- isDeleted=true deletedAt=nil name='Gone'");

    // Cleared so that the drop from 2 to 1 is looked for only in what is printed after this.
    output.clear();
    execute("UPDATE transcript SET isDeleted = 1 WHERE id = ?", QStringLiteral("kept"));
    ASSERT_TRUE(waitUntil([&] { return model.memories().size() == 1; }));
    EXPECT_EQ(output.linesStartingWith(QStringLiteral("[MemoriesVM] ⚠️ COUNT DROPPED from 2 to 1")).size(), 1);
}

TEST_F(MemoriesViewModelTest, ObservesOneDatabaseAtATime)
{
    writeRow(transcriptRow("first", "First", QStringLiteral("2026-01-02 10:00:00")));
    observe(1);
    // Starting again on the same database is harmless: the model goes on observing.
    model.startObserving();
    EXPECT_TRUE(model.isObserving());

    auto other = freshDatabase("b");
    writeRow(transcriptRow("second", "Second", QStringLiteral("2026-01-02 10:00:00")), other);
    writeRow(transcriptRow("third", "Third", QStringLiteral("2026-01-01 10:00:00")), other);
    model.setDatabase(other);
    // The former list has to be gone as soon as this returns, before the new database has
    // delivered anything; hence the checks without a wait, and the loading state until the rows
    // come.
    model.startObserving();
    EXPECT_TRUE(model.memories().empty()) << "another account's list is never shown";
    EXPECT_EQ(model.totalCount(), 0);
    EXPECT_TRUE(model.isLoading());
    ASSERT_TRUE(waitUntil([&] { return !model.isLoading(); }));
    EXPECT_EQ(ids(), (std::vector<QString>{"second", "third"}));

    // Goes to the first database, which the model has left, so it must not bring anything back
    // into the list.
    writeRow(transcriptRow("late", "Late", QStringLiteral("2026-03-01 10:00:00")));
    // reset() lets go of the database and the client as well as the list, so both have to be set
    // again before the model can be used.
    model.reset();
    EXPECT_FALSE(model.isObserving());
    EXPECT_TRUE(model.memories().empty());
    EXPECT_EQ(model.totalCount(), 0);
    EXPECT_EQ(model.database(), nullptr);
    EXPECT_EQ(model.apiClient(), nullptr);
}

TEST_F(MemoriesViewModelTest, AnObservationThatFailedKeepsTheListAndIsNotRestartedSilently)
{
    writeRow(transcriptRow("first", "First", QStringLiteral("2026-01-02 10:00:00")));
    observe(1);
    test::OutputCapture output;
    // Closing the queue under a running observation makes it fail. The rows already listed stay.
    database->dbQueue()->close();
    ASSERT_TRUE(waitUntil([&] { return !output.linesStartingWith(QStringLiteral("[MemoriesVM] ‼️ Observation DIED")).isEmpty(); }));
    EXPECT_EQ(ids(), (std::vector<QString>{"first"}));
    // After the failure the model still counts as observing, so this call is skipped and says so
    // in the log. isObserving() therefore does not prove that updates still arrive.
    model.startObserving();
    EXPECT_EQ(output.linesStartingWith(QStringLiteral("[MemoriesVM] startObserving() skipped — already observing")).size(), 1);
    EXPECT_TRUE(model.isObserving());
}

TEST_F(MemoriesViewModelTest, FavouriteWritesTheRowAndTellsTheBackendWithoutRevert)
{
    writeRow(transcriptRow("mem-demo-1", "Planning", QStringLiteral("2026-01-02 10:00:00")));
    observe(1);
    const std::string path = "/api/private/mobile/memories/mem-demo-1/favorite";

    model.toggleFavorite(QStringLiteral("mem-demo-1"));
    // No wait here: the list and the row have both changed by the time toggleFavorite returns, and
    // the request follows.
    EXPECT_TRUE(memory("mem-demo-1").isFavorite);
    EXPECT_EQ(column("isFavorite", QStringLiteral("mem-demo-1")), "1");
    ASSERT_TRUE(waitForRequests("PUT", path, 1));
    EXPECT_EQ(backend.server().requests("PUT", path).at(0).body, R"({"isFavorite":true})");

    // Only the next matching request is refused. The second toggle turns the favourite off, and
    // the refusal must not bring it back on.
    backend.server().failNext("PUT", path, scriptedReply(500, R"({"error":"down"})"));
    model.toggleFavorite(QStringLiteral("mem-demo-1"));
    ASSERT_TRUE(waitForRequests("PUT", path, 2));
    ASSERT_TRUE(waitUntil([&] { return !memory("mem-demo-1").isFavorite; }));
    EXPECT_EQ(column("isFavorite", QStringLiteral("mem-demo-1")), "0") << "a refused favourite stays";

    // Earlier requests are dropped so that the check below can ask for none at all.
    backend.server().clearRequests();
    model.toggleFavorite(QStringLiteral("not-listed"));
    model.rename(QStringLiteral("not-listed"), QStringLiteral("x"));
    EXPECT_TRUE(backend.server().requests().empty()) << "an id not listed sends nothing";

    // Trashing is the backend's to do whether or not the list shows the memory.
    runTask(model.moveToTrash(QStringLiteral("not-listed")));
    EXPECT_EQ(backend.server().requests("PATCH", "/api/private/adapter/transcript/not-listed").size(), 1u);
    EXPECT_EQ(model.memories().size(), 1u);
}

// The shown title came from the minutes; the row's own name is something else.
TranscriptRecord rowTitledByMinutes()
{
    TranscriptRecord row = transcriptRow("mem-demo-1", "Raw name", QStringLiteral("2026-01-02 10:00:00"));
    row.meeting = QStringLiteral(R"({"minutes":{"title":"Minutes title"}})");
    return row;
}

TEST_F(MemoriesViewModelTest, RenameShowsAtOnceAndKeepsWhatTheBackendTook)
{
    writeRow(rowTitledByMinutes());
    observe(1);
    EXPECT_EQ(memory("mem-demo-1").title, "Minutes title");
    const std::string path = "/api/private/mobile/memories/mem-demo-1/title";

    model.rename(QStringLiteral("mem-demo-1"), QStringLiteral("Board prep"));
    // The new title stands in the list and in the row before the backend has been heard from.
    EXPECT_EQ(memory("mem-demo-1").title, "Board prep");
    EXPECT_EQ(column("name", QStringLiteral("mem-demo-1")), "Board prep");
    ASSERT_TRUE(waitForRequests("PUT", path, 1));
    EXPECT_EQ(backend.server().requests("PUT", path).at(0).body, R"({"title":"Board prep"})");
    // Read once more after the request has arrived, as the title must not fall back to the former
    // name.
    EXPECT_EQ(column("name", QStringLiteral("mem-demo-1")), "Board prep");
}

TEST_F(MemoriesViewModelTest, RefusedRenameRestoresTheFormerNameNotTheShownTitle)
{
    writeRow(rowTitledByMinutes());
    observe(1);
    const std::string path = "/api/private/mobile/memories/mem-demo-1/title";
    backend.server().failNext("PUT", path, scriptedReply(500, R"({"error":"down"})"));

    model.rename(QStringLiteral("mem-demo-1"), QStringLiteral("Board prep"));
    // The name column has to return to its own former value. Putting back the title shown before,
    // "Minutes title", would leave the row with a name it never had.
    ASSERT_TRUE(waitUntil([&] { return column("name", QStringLiteral("mem-demo-1")) == "Raw name"; }));
    // The list gets its title back from the minutes once the restored row is listed, which may
    // come after the write, so it has its own wait.
    ASSERT_TRUE(waitUntil([&] { return memory("mem-demo-1").title == "Minutes title"; }));
}

// A memory's titles go to the backend one at a time and in order: the refusal meets the first, and
// the later title stays and is sent after it.
TEST_F(MemoriesViewModelTest, RefusedRenameKeepsALaterTitle)
{
    writeRow(transcriptRow("mem-demo-1", "Planning", QStringLiteral("2026-01-02 10:00:00")));
    observe(1);
    const std::string path = "/api/private/mobile/memories/mem-demo-1/title";
    // The refusal applies to the first title only. Undoing that one by restoring "Planning" would
    // wipe out "Taken", which is already in the row, so the undo must give way to the later title.
    backend.server().failNext("PUT", path, scriptedReply(500, R"({"error":"down"})"));

    model.rename(QStringLiteral("mem-demo-1"), QStringLiteral("Refused"));
    model.rename(QStringLiteral("mem-demo-1"), QStringLiteral("Taken"));
    ASSERT_TRUE(waitForRequests("PUT", path, 2));
    // The size is tested first because memory() throws when the id is not listed.
    ASSERT_TRUE(waitUntil([&] { return model.memories().size() == 1 && memory("mem-demo-1").title == "Taken"; }));
    EXPECT_EQ(column("name", QStringLiteral("mem-demo-1")), "Taken");
    const auto sent = backend.server().requests("PUT", path);
    EXPECT_EQ(sent.at(0).body, R"({"title":"Refused"})");
    EXPECT_EQ(sent.at(1).body, R"({"title":"Taken"})");
}

TEST_F(MemoriesViewModelTest, TrashHidesAndTheBackendMarksTheMemory)
{
    writeRow(transcriptRow("mem-demo-1", "Planning", QStringLiteral("2026-01-02 10:00:00")));
    observe(1);
    runTask(model.moveToTrash(QStringLiteral("mem-demo-1")));
    // The memory leaves the list without its row having changed, so the total, which is counted
    // from the rows, stays at 1.
    EXPECT_TRUE(model.memories().empty());
    EXPECT_EQ(model.totalCount(), 1) << "the count follows the observation";
    const auto sent = backend.server().requests("PATCH", "/api/private/adapter/transcript/mem-demo-1");
    ASSERT_EQ(sent.size(), 1u);
    // The time comes from the model's clock, here the test clock, so the whole body can be
    // compared.
    EXPECT_EQ(sent.at(0).body, R"({"fields":{"deletedAt":"2025-06-15T15:06:40Z"}})");
}

TEST_F(MemoriesViewModelTest, TrashThatDidNotHappenShowsTheMemoryAgain)
{
    struct Case {
        const char* name;
        devserver::Fault reply;
    };
    // A status of 200 is not enough: a reply that says success is false, or does not mention it,
    // counts as a failure just as an error status does.
    const Case cases[] = {
        {"server error", scriptedReply(500, R"({"error":"down"})")},
        {"not done", scriptedReply(200, R"({"success":false})")},
        {"unreadable reply", scriptedReply(200, R"({"ok":1})")},
    };
    // The memory stands between two others, so the check shows that it returns to its own place
    // and not to one end of the list.
    writeRow(transcriptRow("newer", "Newer", QStringLiteral("2026-01-03 10:00:00")));
    writeRow(transcriptRow("mem-demo-1", "Planning", QStringLiteral("2026-01-02 10:00:00")));
    writeRow(transcriptRow("older", "Older", QStringLiteral("2026-01-01 10:00:00")));
    observe(3);
    for (const Case& trash : cases) {
        SCOPED_TRACE(trash.name);
        backend.server().failNext("PATCH", "/api/private/adapter/transcript/mem-demo-1", trash.reply);
        runTask(model.moveToTrash(QStringLiteral("mem-demo-1")));
        EXPECT_EQ(ids(), (std::vector<QString>{"newer", "mem-demo-1", "older"}));
        EXPECT_EQ(column("id", QStringLiteral("mem-demo-1")), "mem-demo-1");
    }
}

// The list may go while a trash is under way, whatever the backend answers: the trash ends there
// and nothing resumes into the gone model.
TEST_F(MemoriesViewModelTest, AListReleasedDuringATrashEndsIt)
{
    struct Case {
        const char* name;
        std::optional<int> status;
        const char* body;
    };
    // With no status the backend gives its own answer, only delayed; the other two cases replace
    // the answer as well.
    const Case cases[] = {
        {"trashed", std::nullopt, ""},
        {"server error", 500, R"({"error":"down"})"},
        {"unknown memory", 404, R"({"error":"missing"})"},
    };
    writeRow(transcriptRow("mem-demo-1", "Planning", QStringLiteral("2026-01-02 10:00:00")));
    const std::string path = "/api/private/adapter/transcript/mem-demo-1";
    for (const Case& trash : cases) {
        SCOPED_TRACE(trash.name);
        // A list of the test's own, since it has to be destroyed halfway and the fixture's model
        // cannot be.
        auto list = std::make_unique<MemoriesViewModel>(clock);
        list->setDatabase(database);
        list->setApiClient(backend.sharedClient());
        list->startObserving();
        ASSERT_TRUE(waitUntil([&] { return !list->isLoading() && list->memories().size() == 1; }));
        // The wait below looks for any request to this path, so those of the case before must be
        // gone.
        backend.server().clearRequests();
        // The delay keeps the answer back long enough for the list to be released while the trash
        // still waits for it.
        backend.server().failNext(
            "PATCH", path, {.delay = std::chrono::milliseconds(300), .status = trash.status, .body = trash.body});
        // The task is kept rather than awaited. It starts on its own, as the request reaches the
        // backend before anything runs the task further.
        auto trashing = list->moveToTrash(QStringLiteral("mem-demo-1"));
        ASSERT_TRUE(waitUntil([&] { return !backend.server().requests("PATCH", path).empty(); }));
        // Released after the request has arrived and before its answer, which is the moment under
        // test.
        list.reset();
        EXPECT_FALSE(test::runDetachedToEnd(std::move(trashing)));
        // The row stays even for the unknown memory, where a list still alive would have dropped
        // it, as the next test shows.
        EXPECT_EQ(column("id", QStringLiteral("mem-demo-1")), "mem-demo-1");
    }
}

TEST_F(MemoriesViewModelTest, TrashOfAMemoryTheBackendDoesNotKnowDropsTheRow)
{
    writeRow(transcriptRow("local-only", "Local", QStringLiteral("2026-01-02 10:00:00")));
    observe(1);
    runTask(model.moveToTrash(QStringLiteral("local-only")));
    // The row is gone as soon as the task ends, whereas the total waits for the observation to
    // notice.
    EXPECT_EQ(column("id", QStringLiteral("local-only")), "<no row>");
    ASSERT_TRUE(waitUntil([&] { return model.totalCount() == 0; }));
    EXPECT_TRUE(model.memories().empty());
}

TEST_F(MemoriesViewModelTest, MoveNamesTheWorkspaceOrNull)
{
    writeRow(transcriptRow("mem-demo-1", "Planning", QStringLiteral("2026-01-02 10:00:00")));
    observe(1);
    const std::string path = "/api/private/adapter/transcript/mem-demo-1";
    runTask(model.moveToWorkspace(QStringLiteral("mem-demo-1"), QStringLiteral("ws-2")));
    // No workspace is sent as an explicit null; the field is not left out of the body.
    runTask(model.moveToWorkspace(QStringLiteral("mem-demo-1"), std::nullopt));
    const auto sent = backend.server().requests("PATCH", path);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.at(0).body, R"({"fields":{"workspaceId":"ws-2"}})");
    EXPECT_EQ(sent.at(1).body, R"({"fields":{"workspaceId":null}})");
    EXPECT_EQ(ids(), (std::vector<QString>{"mem-demo-1"})) << "the move arrives through sync";

    // A move changes nothing in the list beforehand, so a refused one has nothing to put back.
    backend.server().failNext("PATCH", path, scriptedReply(500, R"({"error":"down"})"));
    runTask(model.moveToWorkspace(QStringLiteral("mem-demo-1"), QStringLiteral("ws-3")));
    EXPECT_EQ(ids(), (std::vector<QString>{"mem-demo-1"}));
}

TEST_F(MemoriesViewModelTest, RefreshAsksForTheFirstPageAndLeavesTheList)
{
    writeRow(transcriptRow("mem-demo-1", "Planning", QStringLiteral("2026-01-02 10:00:00")));
    observe(1);
    // The answer does not replace the list, which is filled from the database alone, so neither a
    // good reply nor a failed one changes what is shown.
    runTask(model.refresh());
    const auto sent = backend.server().requests("GET", "/api/private/mobile/memories");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.at(0).query, "limit=30");
    backend.server().failNext("GET", "/api/private/mobile/memories", scriptedReply(500, R"({"error":"down"})"));
    runTask(model.refresh());
    EXPECT_EQ(ids(), (std::vector<QString>{"mem-demo-1"}));
}

TEST_F(MemoriesViewModelTest, TheWindowsListIsOneAndEmptiedAtSignOut)
{
    AppState state;
    // One model belongs to the state and is handed out on each call, so windows that ask with the
    // same state share one list.
    MemoriesViewModel& shared = MemoriesViewModel::shared(state);
    EXPECT_EQ(&MemoriesViewModel::shared(state), &shared);
    writeRow(transcriptRow("mem-demo-1", "Planning", QStringLiteral("2026-01-02 10:00:00")));
    shared.setDatabase(database);
    shared.setApiClient(backend.sharedClient());
    shared.startObserving();
    ASSERT_TRUE(waitUntil([&] { return shared.memories().size() == 1; }));

    // Signing out empties the shared model and cuts it off from its database and client but does
    // not destroy it, so references taken earlier stay valid.
    state.resetForSignOut();
    EXPECT_TRUE(shared.memories().empty());
    EXPECT_FALSE(shared.isObserving());
    EXPECT_EQ(shared.database(), nullptr);
    EXPECT_EQ(shared.apiClient(), nullptr);
}

} // namespace
} // namespace keldra
