/*
 * Posts planned tasks to a DevServer and checks that it accepts the program's action types as
 * deliverables and refuses other values. Accepted tasks are counted in "made" and compared with
 * the Task rows in the ShapeLog, so a refusal that still wrote a row would show in the last
 * comparison.
 */
#include "api/models/TaskActionType.h"
#include "devserver/DevServer.h"
#include "devserver/ShapeLog.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using keldra::devserver::DevServer;
using keldra::devserver::ShapeLog;
using nlohmann::ordered_json;

namespace {

constexpr const char* tasksPath = "/api/private/mobile/tasks";

class CreationRoutesTest : public ::testing::Test {
protected:
    CreationRoutesTest()
    {
        server.start();
        server.acceptToken("owner-token", "demo-user");
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
    }

    httplib::Result createTask(const ordered_json& body)
    {
        return client->Post(tasksPath, {{"Authorization", "Bearer owner-token"}}, body.dump(), "application/json");
    }

    std::size_t taskRows()
    {
        // Only the id column is requested, as just the number of rows matters. The read stops at
        // 1000 operations, far above what the test creates.
        return server.shapeLog().read(ShapeLog::Query{"demo-user", "Task", std::nullopt, {"id"}}, -1, 1000).operations.size();
    }

    QTemporaryDir dataDir;
    DevServer server{DevServer::Options{dataDir.path().toStdString()}};
    std::unique_ptr<httplib::Client> client;
};

// A planned task names what it delivers by the program's raw action types; the planner knows no
// other, so anything else is refused before a task is made.
TEST_F(CreationRoutesTest, APlannedTaskDeliversOneOfTheActionTypesOrIsRefused)
{
    std::size_t made = 0;
    // Goes through the program's own list, so a type added there is tried here without a change,
    // and the server has to know it too.
    for (const keldra::TaskActionType type : keldra::task_action_type::allCases()) {
        const std::string raw = keldra::task_action_type::toRaw(type).toStdString();
        SCOPED_TRACE(raw);
        const auto result = createTask({{"title", "Plan the " + raw}, {"deliverable", raw}, {"origin", "launcher"}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200) << result->body;
        // Compared after each request, so one accepted task must add exactly one row.
        EXPECT_EQ(taskRows(), ++made);
    }
    const auto automatic = createTask({{"title", "The planner decides"}, {"origin", "launcher"}});
    ASSERT_TRUE(automatic);
    EXPECT_EQ(automatic->status, 200) << "no deliverable leaves it to the planner";
    ++made;

    // Matching is exact: "Email" with a capital and "email " with a trailing space are both
    // refused, and nothing is trimmed or folded to fit.
    for (const char* unknown : {"Email", "notebook", "", "automatic", "email "}) {
        SCOPED_TRACE(unknown);
        const auto result = createTask({{"title", "Plan it"}, {"deliverable", unknown}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400);
        const auto error = ordered_json::parse(result->body);
        EXPECT_EQ(error["code"], "invalid_deliverable");
        const std::string message = error["message"];
        EXPECT_NE(message.find(std::string("\"") + unknown + "\""), std::string::npos) << message;
        EXPECT_NE(message.find("slides"), std::string::npos) << "it names the ones it knows";
    }
    // A deliverable that isn't a string is a bad request as well, and must not be treated like one
    // that was left out.
    const auto mistyped = createTask({{"title", "Plan it"}, {"deliverable", 3}});
    ASSERT_TRUE(mistyped);
    EXPECT_EQ(mistyped->status, 400);
    EXPECT_EQ(taskRows(), made) << "a refused task leaves no row";
}

} // namespace
