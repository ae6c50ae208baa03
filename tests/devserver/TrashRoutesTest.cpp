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

    Reply trash(const std::string& path, const std::string& userId)
    {
        const auto match = router.find("DELETE", path);
        if (!match) {
            ADD_FAILURE() << "no route for DELETE " << path;
            return {};
        }
        EXPECT_TRUE(match->route->requiresAuth);
        httplib::Request http;
        http.method = "DELETE";
        http.path = path;
        return match->route->handler(RouteRequest{http, match->params, userId});
    }

    ShapeLog::Row row(const std::string& table, const std::string& id, const std::string& userId = "demo-user")
    {
        const ShapeLog::Page page = shapes.read({userId, table, std::pair{std::string("id"), id}, {}}, -1, 1);
        return page.operations.empty() ? ShapeLog::Row{} : page.operations.front().value;
    }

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
        const std::int64_t before = shapes.lastSeenLsn();

        EXPECT_EQ(trash(c.prefix + id, "someone-else").status, 404);
        EXPECT_EQ(trash(c.prefix + "missing", "demo-user").status, 404);
        EXPECT_EQ(shapes.lastSeenLsn(), before);

        const Reply first = trash(c.prefix + id, "demo-user");
        EXPECT_EQ(first.status, 200);
        EXPECT_EQ(ordered_json::parse(first.body), (ordered_json{{"success", true}}));
        const ShapeLog::Row deleted = row(c.table, id);
        ASSERT_TRUE(deleted.at("deletedAt").has_value());
        EXPECT_EQ(deleted.at("updatedAt"), deleted.at("deletedAt"));
        EXPECT_EQ(deleted.at("name"), c.seeded.at("name"));
        // Clients behind in the log learn of it as a change of the row.
        const ShapeLog::Page changes = shapes.read({"demo-user", c.table, std::nullopt, {}}, before, 10);
        ASSERT_EQ(changes.operations.size(), 1u);
        EXPECT_EQ(changes.operations.front().operation, "update");

        const std::int64_t afterFirst = shapes.lastSeenLsn();
        EXPECT_EQ(trash(c.prefix + id, "demo-user").status, 200);
        EXPECT_EQ(row(c.table, id).at("deletedAt"), deleted.at("deletedAt"));
        EXPECT_EQ(shapes.lastSeenLsn(), afterFirst);
    }
}

} // namespace
