// Drafts read from a real local database, and their changes sent to the stand-in before the local
// row follows.

#include "actions/ActionDrafts.h"

#include "api/APIError.h"
#include "core/Clock.h"
#include "core/ServerDate.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include "devserver/ShapeLog.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

using Condition = ActionDrafts::Condition;

// One asset row to insert. The defaults make a live email draft in thread thr-1, so a case names
// only the columns it varies, and an unset optional becomes SQL NULL. Designated initializers must
// follow the order of declaration, so moving a member here can break the cases that set it.
struct DraftRow {
    std::string id;
    std::string assetType = "email";
    std::string title = "Reply to Ann";
    std::string updatedAt = "2026-12-17 10:00:00.000";
    std::optional<std::string> draftState;
    std::optional<std::string> threadId = "thr-1";
    std::optional<std::string> taskId;
    std::optional<std::string> conversationId;
    std::string createdAt = "2026-12-16 09:00:00.000";
    std::optional<std::string> deletedAt;
    std::optional<std::string> packetSummary;
};

class ActionDraftsTest : public ::testing::Test {
protected:
    ActionDraftsTest()
    {
        // GoogleTest builds a new fixture for each test, so the counter has to be static to
        // outlive them. A fresh name each time keeps the rows of one test out of the next.
        static int folders = 0;
        database = std::make_shared<AppDatabase>(QStringLiteral("action-drafts-%1").arg(++folders));
    }

    // One test closes the queue itself before this runs, so closing it a second time has to be
    // harmless.
    ~ActionDraftsTest() override { database->dbQueue()->close(); }

    void add(const DraftRow& row)
    {
        database->dbQueue()->write([&](SQLite::Database& db) {
            SQLite::Statement insert(db, "INSERT INTO asset (id, assetType, title, updatedAt, draftState, threadId, taskId, "
                                         "conversationId, createdAt, deletedAt, packetSummary) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            int index = 1;
            // The values stand in the column order of the INSERT above, and a new column has to be
            // added at the same place in both. The plain strings are wrapped in optional to give
            // the list a single element type.
            for (const std::optional<std::string>& value :
                 {std::optional(row.id), std::optional(row.assetType), std::optional(row.title),
                  std::optional(row.updatedAt), row.draftState, row.threadId, row.taskId, row.conversationId,
                  std::optional(row.createdAt), row.deletedAt, row.packetSummary}) {
                // Binding an index without a value binds NULL. Both branches advance the index; if
                // the NULL branch did not, each later value would land one column too early.
                if (value)
                    insert.bind(index++, *value);
                else
                    insert.bind(index++);
            }
            insert.exec();
        });
        backend.server().shapeLog().upsert("demo-user", "Asset",
            {{"id", row.id}, {"assetType", row.assetType}, {"title", row.title}, {"draftState", row.draftState},
             {"updatedAt", row.updatedAt}, {"deletedAt", row.deletedAt}});
    }

    void exec(const std::string& sql)
    {
        database->dbQueue()->write([&](SQLite::Database& db) { db.exec(sql); });
    }

    // Plain auto returns the body's result by value, so a body must hand back data it owns and not
    // a statement or column that is tied to the connection.
    template <class F>
    auto read(F body)
    {
        return database->dbQueue()->read(body);
    }

    // Keeps the order in which fetchDrafts answered, since the list tests compare order as well as
    // content.
    std::vector<QString> ids(Condition where, const char* value)
    {
        std::vector<QString> found;
        for (const ActionDraft& draft : read([&](SQLite::Database& db) {
                 return ActionDrafts::fetchDrafts(db, where, QString::fromUtf8(value));
             }))
            found.push_back(draft.id);
        return found;
    }

    // Reads one column of a local row by id alone, so it still finds a deleted draft that the
    // fetch functions leave out. The column name is spliced into the SQL because names cannot be
    // bound; the tests pass literals. The row must exist, as the column is read without looking at
    // what executeStep returned.
    std::optional<std::string> local(const std::string& id, const std::string& column)
    {
        return read([&](SQLite::Database& db) -> std::optional<std::string> {
            SQLite::Statement select(db, "SELECT " + column + " FROM asset WHERE id = ?");
            select.bind(1, id);
            select.executeStep();
            return select.getColumn(0).isNull() ? std::nullopt : std::optional(select.getColumn(0).getString());
        });
    }

    std::optional<std::string> remote(const std::string& id, const std::string& column)
    {
        const auto page = backend.server().shapeLog().read(
            {"demo-user", "Asset", std::pair{std::string("id"), id}, {"id", column}}, -1, 1);
        return page.operations.front().value.at(column);
    }

    TestBackend backend;
    std::shared_ptr<AppDatabase> database;
};

TEST_F(ActionDraftsTest, ARowBecomesADraftWithItsListAndMarks)
{
    add({.id = "d-plain", .conversationId = "conv-1",
         .packetSummary = R"({"name":"Launch","state":"building","done":2,"total":5})"});
    // Neither date can be parsed, and conversation and packet summary stay NULL, so this row goes
    // through each fallback checked below.
    add({.id = "d-bare", .updatedAt = "yesterday", .createdAt = "not a date"});
    // Taken before the reads, so that a date replaced by the time of reading can be bounded from
    // below without knowing it exactly.
    const Timestamp before = Clock::system().now();
    const std::optional<ActionDraft> plain = read([](SQLite::Database& db) {
        return ActionDrafts::fetchDraft(db, QStringLiteral("d-plain"));
    });
    const std::optional<ActionDraft> bare = read([](SQLite::Database& db) {
        return ActionDrafts::fetchDraft(db, QStringLiteral("d-bare"));
    });
    ASSERT_TRUE(plain && bare);
    EXPECT_EQ(plain->conversationId, QStringLiteral("conv-1"));
    EXPECT_EQ(plain->updatedAt, parseServerDate(QStringLiteral("2026-12-17 10:00:00.000")));
    EXPECT_EQ(plain->createdAt, parseServerDate(QStringLiteral("2026-12-16 09:00:00.000")));
    ASSERT_TRUE(plain->packetSummary);
    EXPECT_EQ(plain->packetSummary->total, 5);
    EXPECT_EQ(bare->conversationId, QStringLiteral("d-bare")) << "no conversation: the asset's own id";
    EXPECT_GE(bare->updatedAt, before) << "an unreadable date is the time of reading";
    ASSERT_TRUE(bare->createdAt);
    EXPECT_GE(*bare->createdAt, before);
    EXPECT_FALSE(bare->packetSummary);

    struct Case {
        std::optional<std::string> state;
        DraftListState list;
        bool editedInGmail;
        bool mayBeOutOfDate;
    };
    // An outdated draft stays in the active list and only gains a mark, while sent_edited joins
    // the sent list with the Gmail mark. NULL and "active" give the same result.
    const Case cases[] = {
        {std::nullopt, DraftListState::active, false, false}, {"outdated", DraftListState::active, false, true},
        {"sent", DraftListState::sent, false, false},         {"sent_edited", DraftListState::sent, true, false},
        {"archived", DraftListState::archived, false, false}, {"active", DraftListState::active, false, false},
    };
    for (const Case& c : cases) {
        // A NULL state takes the id d-none, which keeps the ids distinct across the cases.
        const std::string id = "d-" + c.state.value_or("none");
        add({.id = id, .draftState = c.state});
        const auto draft = read([&](SQLite::Database& db) { return ActionDrafts::fetchDraft(db, QString::fromStdString(id)); });
        ASSERT_TRUE(draft) << id;
        EXPECT_EQ(draft->listState, c.list) << id;
        EXPECT_EQ(draft->editedInGmail, c.editedInGmail) << id;
        EXPECT_EQ(draft->mayBeOutOfDate, c.mayBeOutOfDate) << id;
    }
}

TEST_F(ActionDraftsTest, ListsKeepToLiveDraftsOfKnownKindsNewestFirst)
{
    add({.id = "d-a", .taskId = "task-1"});
    add({.id = "d-b", .taskId = "task-1"}); // same time: the larger id first
    add({.id = "d-old", .updatedAt = "2026-12-01 10:00:00.000"});
    add({.id = "d-gone", .deletedAt = "2026-12-17 11:00:00.000"});
    add({.id = "d-plan", .assetType = "plan"});
    add({.id = "d-upper", .assetType = "EMAIL", .threadId = "thr-2"});
    add({.id = "d-none", .threadId = std::nullopt});

    // The thread holds five of the rows. The deleted one and the plan drop out, which leaves
    // three: d-b and d-a tie on time and go by id, and d-old follows by its date.
    EXPECT_EQ(ids(Condition::threadId, "thr-1"), (std::vector<QString>{"d-b", "d-a", "d-old"}));
    EXPECT_EQ(ids(Condition::taskId, "task-1"), (std::vector<QString>{"d-b", "d-a"}));
    // The kind is compared without regard to case, so EMAIL is listed as an email.
    EXPECT_EQ(ids(Condition::threadId, "thr-2"), std::vector<QString>{"d-upper"});
    for (const char* hidden : {"d-gone", "d-plan"})
        EXPECT_TRUE(ids(Condition::id, hidden).empty()) << hidden;
    // The value is bound, never read as SQL.
    EXPECT_TRUE(ids(Condition::id, "x' OR '1'='1").empty());

    const auto recent = [&](std::optional<std::vector<QString>> patterns, qint64 limit) {
        std::vector<QString> found;
        for (const ActionDraft& draft : read([&](SQLite::Database& db) {
                 return ActionDrafts::fetchRecentDrafts(db, patterns, limit);
             }))
            found.push_back(draft.id);
        return found;
    };
    // Without patterns no title is filtered out. Four of the five live drafts share the newest
    // time, so by descending id they run d-upper, d-none, d-b, d-a, and the limit keeps the first
    // two. A draft without a thread is listed here as well.
    EXPECT_EQ(recent(std::nullopt, 2), (std::vector<QString>{"d-upper", "d-none"}));
    exec("UPDATE asset SET title = 'Budget 100% final' WHERE id = 'd-a'");
    exec("UPDATE asset SET title = 'Budget 1000 draft' WHERE id = 'd-b'");
    // The escaped percent sign has to match literally. The C++ literal reaches SQL as %100\%%,
    // which fits "Budget 100% final" but not "Budget 1000 draft"; without the escape both titles
    // would match.
    EXPECT_EQ(recent(std::vector<QString>{"%Budget%", "%100\\%%"}, 10), std::vector<QString>{"d-a"});
    EXPECT_EQ(recent(std::vector<QString>{"%Budget%", "%draft%"}, 10), std::vector<QString>{"d-b"});
    EXPECT_TRUE(recent(std::vector<QString>{"%Budget%", "%Ann%"}, 10).empty()) << "a title matches every pattern";
}

TEST_F(ActionDraftsTest, OpenDraftsAreCountedPerThread)
{
    add({.id = "d-1"});
    add({.id = "d-2", .draftState = "outdated"});
    add({.id = "d-3", .draftState = "sent"});
    add({.id = "d-4", .draftState = "archived", .threadId = "thr-2"});
    add({.id = "d-5", .draftState = "sent_edited", .threadId = "thr-2"});
    add({.id = "d-6", .threadId = std::nullopt});
    add({.id = "d-7", .threadId = "thr-3", .deletedAt = "2026-12-17 11:00:00.000"});
    add({.id = "d-8", .assetType = "plan", .threadId = "thr-3"});
    // Only d-1 with no state and d-2, outdated, count as open. Sent, edited after sending and
    // archived drafts do not, and neither do a draft without a thread, a deleted one or a plan.
    // Threads thr-2 and thr-3 have nothing open and are absent from the map, not listed with zero.
    EXPECT_EQ(read([](SQLite::Database& db) { return ActionDrafts::fetchDraftCountsByThread(db); }),
              (std::map<QString, qint64>{{"thr-1", 2}}));
}

TEST_F(ActionDraftsTest, ATasksDraftIsItsPreferredOneUnlessItsPlanHasSeveralActions)
{
    // Reduces the draft to its id, so that a check can compare it with either an id or nullopt.
    const auto draftOf = [&](const char* taskId) -> std::optional<QString> {
        const auto draft = runTask(ActionDrafts::taskDraft(QString::fromUtf8(taskId), database->dbQueue()));
        return draft ? std::optional(draft->id) : std::nullopt;
    };
    // The dates run against the preference: the archived draft is the newest and the open one,
    // added further down, the oldest. Sent winning over archived, and then open over both, shows
    // that state is weighed before date.
    add({.id = "d-archived", .updatedAt = "2026-12-17 12:00:00.000", .draftState = "archived", .taskId = "task-1"});
    add({.id = "d-sent", .updatedAt = "2026-12-17 11:00:00.000", .draftState = "sent", .taskId = "task-1"});
    EXPECT_EQ(draftOf("task-1"), QStringLiteral("d-sent"));
    add({.id = "d-open", .updatedAt = "2026-12-17 10:00:00.000", .taskId = "task-1"});
    EXPECT_EQ(draftOf("task-1"), QStringLiteral("d-open"));
    // An archived draft is not offered even when it is the only one its task has.
    add({.id = "d-only-archived", .draftState = "archived", .taskId = "task-2"});
    EXPECT_EQ(draftOf("task-2"), std::nullopt);
    // A null queue answers with no draft instead of failing.
    EXPECT_EQ(runTask(ActionDrafts::taskDraft(QStringLiteral("task-1"), nullptr)), std::nullopt);

    // Replaces the plan of task-1, deleting the old row first because the id is used again. The
    // actions are spliced into a quoted SQL literal, so their JSON must not contain a single
    // quote.
    const auto plan = [&](const std::string& actions) {
        exec("DELETE FROM asset WHERE id = 'plan-1'");
        exec("INSERT INTO asset (id, assetType, title, createdAt, updatedAt, taskId, data) VALUES ('plan-1', 'taskplan', "
             "'Plan', '2026-01-01', '2026-01-01', 'task-1', '{\"actions\":" + actions + "}')");
    };
    plan(R"([{"id":"a1","type":"email","title":"Reply"}])");
    EXPECT_EQ(draftOf("task-1"), QStringLiteral("d-open")) << "one action does not prevent the lookup";
    plan(R"([{"id":"a1","type":"email","title":"Reply"},{"id":"a2","type":"brief","title":"Brief"}])");
    EXPECT_EQ(draftOf("task-1"), std::nullopt) << "several actions: no single draft";

    // The plan row and the work item are never a draft; a plan whose body has not synced yet
    // lists no actions, so the task's one document is still its draft.
    add({.id = "d-work", .assetType = "work-item", .taskId = "task-3"});
    EXPECT_EQ(draftOf("task-3"), std::nullopt);
    // A brief serves as a task's draft just as an email does.
    add({.id = "d-brief", .assetType = "brief", .taskId = "task-3"});
    EXPECT_EQ(draftOf("task-3"), QStringLiteral("d-brief"));
    // This plan is dated 2027, later than the brief, and has no state that would rank it lower.
    // The brief still being the answer shows that the plan row is left out of the choice, not
    // merely outranked.
    exec("INSERT INTO asset (id, assetType, title, createdAt, updatedAt, taskId) VALUES "
         "('plan-3', 'taskplan', 'Plan', '2026-01-01', '2027-01-01 10:00:00.000', 'task-3')");
    EXPECT_EQ(draftOf("task-3"), QStringLiteral("d-brief"));
}

TEST_F(ActionDraftsTest, ATaskOpensByWhatIsKnownOfItsPlan)
{
    // Only the capability in data matters to these cases: one names email-draft, one another
    // capability, one is not JSON and one is NULL. The dates are filler text that the route does
    // not depend on.
    exec("INSERT INTO task (id, name, createdAt, updatedAt, data) VALUES "
         "('t-mail', 'Mail', 'c', 'u', '{\"capabilityId\":\"email-draft\"}'), "
         "('t-plain', 'Plain', 'c', 'u', '{\"capabilityId\":\"brief\"}'), "
         "('t-broken', 'Broken', 'c', 'u', '{not json'), "
         "('t-planned', 'Planned', 'c', 'u', NULL)");
    exec("INSERT INTO asset (id, assetType, title, createdAt, updatedAt, taskId) VALUES "
         "('p-1', 'taskplan', 'Plan', 'c', 'u', 't-mail'), ('p-2', 'taskplan', 'Plan', 'c', 'u', 't-planned')");
    struct Case {
        const char* taskId;
        bool knownPlan;
        bool withDatabase;
        TaskRoute route;
    };
    // A known plan gives the full plan even without a database. Otherwise the email-draft
    // capability outranks a stored plan: t-mail has a plan row and still gets the mini plan, while
    // t-planned gets the full plan from its row. Another capability, broken data, an absent task
    // or no database all end at decide.
    const Case cases[] = {
        {"t-mail", true, true, TaskRoute::fullPlan},     {"t-mail", false, true, TaskRoute::miniPlan},
        {"t-planned", false, true, TaskRoute::fullPlan}, {"t-plain", false, true, TaskRoute::decide},
        {"t-broken", false, true, TaskRoute::decide},    {"t-missing", false, true, TaskRoute::decide},
        {"t-mail", false, false, TaskRoute::decide},     {"t-plain", true, false, TaskRoute::fullPlan},
    };
    for (const Case& c : cases) {
        const TaskRoute route = runTask(ActionDrafts::resolveTaskRoute(
            QString::fromUtf8(c.taskId), c.knownPlan, c.withDatabase ? database->dbQueue() : nullptr));
        EXPECT_EQ(route, c.route) << c.taskId << " known plan " << c.knownPlan << " database " << c.withDatabase;
    }

    // Both calls below have to absorb the failed read: one falls back to a route, the other
    // answers with no draft, and neither may throw.
    database->dbQueue()->close();
    EXPECT_EQ(runTask(ActionDrafts::resolveTaskRoute(QStringLiteral("t-mail"), false, database->dbQueue())),
              TaskRoute::decide)
        << "a failed read falls back to the caller's flag";
    EXPECT_EQ(runTask(ActionDrafts::draft(QStringLiteral("d-1"), database->dbQueue())), std::nullopt);
}

// Ids carry a "/": only an encoded path reaches the draft's route.
TEST_F(ActionDraftsTest, ChangesReachTheBackendAndThenTheLocalRow)
{
    // The first draft goes through archive, move back and delete; the other two are dismissed, one
    // of them after its local state has moved on.
    add({.id = "d/1"});
    add({.id = "d/2", .draftState = "outdated"});
    add({.id = "d/3", .draftState = "outdated"});
    const auto client = backend.sharedClient();
    const auto pool = database->dbQueue();

    runTask(ActionDrafts::archive(QStringLiteral("d/1"), client, pool));
    EXPECT_EQ(remote("d/1", "draftState"), "archived");
    EXPECT_EQ(local("d/1", "draftState"), "archived");
    EXPECT_TRUE(ids(Condition::threadId, "thr-1").size() == 3) << "an archived draft is still listed";
    runTask(ActionDrafts::unarchive(QStringLiteral("d/1"), client, pool));
    // Moving back clears the state to NULL on both sides and does not write the word "active".
    EXPECT_EQ(remote("d/1", "draftState"), std::nullopt);
    EXPECT_EQ(local("d/1", "draftState"), std::nullopt);

    runTask(ActionDrafts::dismissOutdated(QStringLiteral("d/2"), client, pool));
    EXPECT_EQ(remote("d/2", "draftState"), std::nullopt);
    EXPECT_EQ(local("d/2", "draftState"), std::nullopt);
    // Sent meanwhile: the local row keeps its newer state.
    exec("UPDATE asset SET draftState = 'sent' WHERE id = 'd/3'");
    runTask(ActionDrafts::dismissOutdated(QStringLiteral("d/3"), client, pool));
    EXPECT_EQ(local("d/3", "draftState"), "sent");

    // Deleting stamps deletedAt and keeps the row, which is why remote() and local() still find it
    // while the list and the single lookup do not.
    runTask(ActionDrafts::delete_(QStringLiteral("d/1"), client, pool));
    EXPECT_TRUE(remote("d/1", "deletedAt"));
    EXPECT_TRUE(local("d/1", "deletedAt"));
    EXPECT_EQ(ids(Condition::threadId, "thr-1"), (std::vector<QString>{"d/3", "d/2"}));
    EXPECT_EQ(runTask(ActionDrafts::draft(QStringLiteral("d/1"), pool)), std::nullopt);
    const auto kept = runTask(ActionDrafts::draft(QStringLiteral("d/2"), pool));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->id, QStringLiteral("d/2"));

    std::vector<std::string> paths;
    for (const auto& request : backend.server().requests())
        paths.push_back(request.method + " " + request.path);
    // The recorded paths show the slash of the id decoded again. Comparing the whole list also
    // shows that each change sent one request, in call order, and that the local lookups sent
    // none.
    EXPECT_EQ(paths, (std::vector<std::string>{"POST /api/private/mobile/assets/d/1/archive",
                                               "DELETE /api/private/mobile/assets/d/1/archive",
                                               "POST /api/private/mobile/assets/d/2/outdated/dismiss",
                                               "POST /api/private/mobile/assets/d/3/outdated/dismiss",
                                               "DELETE /api/private/mobile/assets/d/1"}));
}

TEST_F(ActionDraftsTest, AFailedChangeLeavesTheLocalRowAndALocalFailureIsDropped)
{
    add({.id = "d-1", .draftState = "outdated"});
    const auto client = backend.sharedClient();
    const auto pool = database->dbQueue();
    const std::string path = "/api/private/mobile/assets/d-1";
    struct Case {
        const char* name;
        std::string method;
        std::string path;
        devserver::Fault fault;
        // A QCoro task starts running as soon as its function is called. Holding a function
        // instead of a task delays the request until the fault has been set.
        std::function<QCoro::Task<void>()> change;
    };
    // Two kinds of failure are covered: refusals by status, and replies with status 200 whose body
    // cannot be accepted because it is empty or an array where an object is needed. Method and
    // path have to name the request that the change sends, since the fault is set for that pair.
    const Case cases[] = {
        {"archive refused", "POST", path + "/archive", scriptedReply(500, R"({"message":"Down"})"),
         [&] { return ActionDrafts::archive(QStringLiteral("d-1"), client, pool); }},
        {"archive with an empty reply", "POST", path + "/archive", scriptedReply(200, ""),
         [&] { return ActionDrafts::archive(QStringLiteral("d-1"), client, pool); }},
        {"dismiss answering no object", "POST", path + "/outdated/dismiss", scriptedReply(200, "[]"),
         [&] { return ActionDrafts::dismissOutdated(QStringLiteral("d-1"), client, pool); }},
        {"move back refused", "DELETE", path + "/archive", scriptedReply(404, R"({"message":"Not found"})"),
         [&] { return ActionDrafts::unarchive(QStringLiteral("d-1"), client, pool); }},
        {"delete refused", "DELETE", path, scriptedReply(403, R"({"message":"No"})"),
         [&] { return ActionDrafts::delete_(QStringLiteral("d-1"), client, pool); }},
    };
    for (const Case& c : cases) {
        backend.server().failNext(c.method, c.path, c.fault);
        EXPECT_THROW(runTask(c.change()), std::exception) << c.name;
        // The draft starts out outdated and no failed change may touch it, which is also what lets
        // the cases share one row.
        EXPECT_EQ(local("d-1", "draftState"), "outdated") << c.name;
        EXPECT_EQ(local("d-1", "deletedAt"), std::nullopt) << c.name;
    }
    // A segment of two dots is resolved away when a URL is normalised, so such an id would lead to
    // a different route.
    EXPECT_THROW(runTask(ActionDrafts::archive(QStringLiteral(".."), client, pool)), std::exception)
        << "an id no path can carry is refused before sending";

    // Without a pool only the backend changes; a local write that fails does not undo a success.
    runTask(ActionDrafts::archive(QStringLiteral("d-1"), client, nullptr));
    // The two sides now differ, archived there and outdated here, so the last step can tell a
    // change of the backend from a change of the local row.
    EXPECT_EQ(remote("d-1", "draftState"), "archived");
    EXPECT_EQ(local("d-1", "draftState"), "outdated");
    // The trigger aborts each UPDATE of asset, so the local half of the next change fails after
    // the backend has accepted it. The caller sees no error, and the local row keeps its old
    // state.
    exec("CREATE TRIGGER refuse BEFORE UPDATE ON asset BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_NO_THROW(runTask(ActionDrafts::unarchive(QStringLiteral("d-1"), client, pool)));
    EXPECT_EQ(remote("d-1", "draftState"), std::nullopt);
    EXPECT_EQ(local("d-1", "draftState"), "outdated");
}

} // namespace
} // namespace keldra::test
