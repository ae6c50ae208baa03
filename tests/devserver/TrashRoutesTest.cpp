/*
 * Exercises the trash, archive, restore and mark-done routes in process. A test seeds rows through
 * the shape log, finds the route in the router, calls its handler with a hand-built request and
 * reads the rows back from the same log. The log's last sequence number tells whether a request
 * wrote anything: it must move for a real change and stand still for a refusal or a repeat. The
 * fixture owns directory, store, log and router, so no rows pass from one test to the next.
 */
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/Store.h"
#include "devserver/TrashRoutes.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keldra::devserver;
using nlohmann::ordered_json;

namespace {

// The trash routes over a real store and shape log, called without HTTP so that any user can be named.
class TrashRoutesTest : public ::testing::Test {
protected:
    TrashRoutesTest() : store(dataDir.path().toStdString()), shapes(store) { addTrashRoutes(router, shapes); }

    // A missing route is recorded with ADD_FAILURE and answered with a default Reply, because the
    // fatal ASSERT macros cannot be used in a function that returns a value.
    Reply trash(const std::string& path, const std::string& userId)
    {
        const auto match = router.find("DELETE", path);
        if (!match) {
            ADD_FAILURE() << "no route for DELETE " << path;
            return {};
        }
        // The handler gets its user id straight from the test, so this flag is what shows that the
        // route demands a signed-in user.
        EXPECT_TRUE(match->route->requiresAuth);
        httplib::Request http;
        http.method = "DELETE";
        http.path = path;
        return match->route->handler(RouteRequest{http, match->params, userId});
    }

    // Acts as demo-user throughout. The body serves the POST routes, while the scope travels as a
    // query parameter, as the DELETE that restores a row needs it.
    Reply call(const std::string& method, const std::string& path, const std::string& body = {},
               const std::string& scope = {})
    {
        const auto match = router.find(method, path);
        if (!match) {
            ADD_FAILURE() << "no route for " << method << " " << path;
            return {};
        }
        httplib::Request http;
        http.method = method;
        http.path = path;
        http.body = body;
        // With no scope given the parameter is left out altogether, not sent empty.
        if (!scope.empty())
            http.params.emplace("scope", scope);
        return match->route->handler(RouteRequest{http, match->params, "demo-user"});
    }

    // Gives an empty Row when the user has no such row, so a column must not be looked up before
    // the row is known to exist.
    ShapeLog::Row row(const std::string& table, const std::string& id, const std::string& userId = "demo-user")
    {
        // Reads from the start of the log, one operation at most, filtered by id. The tests rely
        // on that operation holding the row's present value: after a soft delete it carries
        // deletedAt, although the row was seeded with null there.
        const ShapeLog::Page page = shapes.read({userId, table, std::pair{std::string("id"), id}, {}}, -1, 1);
        return page.operations.empty() ? ShapeLog::Row{} : page.operations.front().value;
    }

    // Members are built in this order, since the store takes the directory's path and the log
    // takes the store. Destruction runs backwards, so the directory is removed last.
    QTemporaryDir dataDir;
    Store store;
    ShapeLog shapes;
    Router router;
};

TEST_F(TrashRoutesTest, ChatsAndTasksAreDeletedSoftlyOnceAndOnlyForTheirOwner)
{
    struct Case {
        std::string prefix;
        std::string table;
        ShapeLog::Row seeded;
    };
    const Case cases[] = {
        {"/api/private/mobile/chat/", "Conversation",
         {{"id", "conv-1"}, {"name", "Launch ideas"}, {"deletedAt", std::nullopt}}},
        {"/api/private/mobile/tasks/", "Task", {{"id", "task-1"}, {"name", "Book the venue"}, {"deletedAt", std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const std::string id = *c.seeded.at("id");
        shapes.upsert("demo-user", c.table, c.seeded);
        // Taken after the seeding, so that the seed itself is not counted as a change below.
        const std::int64_t before = shapes.lastSeenLsn();

        // Another user's row answers 404 just like an id that does not exist, and neither request
        // may add to the log.
        EXPECT_EQ(trash(c.prefix + id, "someone-else").status, 404);
        EXPECT_EQ(trash(c.prefix + "missing", "demo-user").status, 404);
        EXPECT_EQ(shapes.lastSeenLsn(), before);

        const Reply first = trash(c.prefix + id, "demo-user");
        EXPECT_EQ(first.status, 200);
        EXPECT_EQ(ordered_json::parse(first.body), (ordered_json{{"success", true}}));
        const ShapeLog::Row deleted = row(c.table, id);
        ASSERT_TRUE(deleted.at("deletedAt").has_value());
        // Both columns carry the same time, and the other columns keep their values, as the name
        // shows.
        EXPECT_EQ(deleted.at("updatedAt"), deleted.at("deletedAt"));
        EXPECT_EQ(deleted.at("name"), c.seeded.at("name"));
        // Clients behind in the log learn of it as a change of the row.
        const ShapeLog::Page changes = shapes.read({"demo-user", c.table, std::nullopt, {}}, before, 10);
        // Fatal, because front() on an empty list would be undefined.
        ASSERT_EQ(changes.operations.size(), 1u);
        EXPECT_EQ(changes.operations.front().operation, "update");

        // A second delete succeeds but writes nothing: the first deletedAt stays and the log does
        // not move.
        const std::int64_t afterFirst = shapes.lastSeenLsn();
        EXPECT_EQ(trash(c.prefix + id, "demo-user").status, 200);
        EXPECT_EQ(row(c.table, id).at("deletedAt"), deleted.at("deletedAt"));
        EXPECT_EQ(shapes.lastSeenLsn(), afterFirst);
    }
}

TEST_F(TrashRoutesTest, ARowIsArchivedWithoutItsSentDraftsAndClosesItsTaskThenComesBack)
{
    const std::string assets = "/api/private/mobile/assets/";
    shapes.upsert("demo-user", "Task", {{"id", "t1"}, {"name", "Ship"}, {"status", "todo"}, {"deletedAt", std::nullopt}});
    // Three assets share task t1. Those with a null draftState are open and get archived; the one
    // already sent must be passed over.
    for (const auto& [id, state] : std::vector<std::pair<std::string, std::optional<std::string>>>{
             {"root", std::nullopt}, {"draft", std::nullopt}, {"sent", "sent"}}) {
        shapes.upsert("demo-user", "Asset", {{"id", id}, {"assetType", "memo"}, {"title", id}, {"taskId", "t1"},
                                             {"draftState", state}, {"deletedAt", std::nullopt}});
    }
    const Reply archived = call("POST", assets + "root/archive", R"({"scope":"row"})");
    ASSERT_EQ(archived.status, 200);
    const ordered_json reply = ordered_json::parse(archived.body);
    // Two plain strings in braces make a JSON array, and arrays compare in order, so root has to
    // come before draft.
    EXPECT_EQ(reply["archivedAssetIds"], (ordered_json{"root", "draft"}));
    EXPECT_EQ(reply["completedTask"], true) << "a task stored in lower case is open too";
    EXPECT_EQ(row("Asset", "sent").at("draftState"), "sent");
    EXPECT_EQ(row("Task", "t1").at("status"), "DONE");

    // Restoring is a DELETE on the same archive path, with the scope in the query where the POST
    // had it in the body.
    const Reply restored = call("DELETE", assets + "root/archive", {}, "row");
    ASSERT_EQ(restored.status, 200);
    const ordered_json back = ordered_json::parse(restored.body);
    EXPECT_EQ(back["restoredAssetIds"], (ordered_json{"root", "draft"}));
    EXPECT_EQ(back["reopenedTask"], true);
    EXPECT_EQ(row("Asset", "draft").at("draftState"), std::nullopt);
    EXPECT_EQ(row("Task", "t1").at("status"), "IN_PROGRESS");

    // Without the row scope one asset alone changes; mark done puts it away.
    ASSERT_EQ(call("POST", assets + "draft/archive", "{}").status, 200);
    EXPECT_EQ(row("Asset", "root").at("draftState"), std::nullopt);
    EXPECT_EQ(row("Asset", "draft").at("draftState"), "archived");
    ASSERT_EQ(call("POST", assets + "root/mark-done", "{}").status, 200);
    EXPECT_EQ(row("Asset", "root").at("draftState"), "archived");
    EXPECT_EQ(call("POST", assets + "missing/archive", R"({"scope":"row"})").status, 404);
}

} // namespace
