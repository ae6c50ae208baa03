#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"
#include "threads/ThreadActionsController.h"
#include "threads/ThreadDetailViewModel.h"

#include "devserver/ShapeLog.h"

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

const QString threadId = QStringLiteral("thr-seed-0000");
const QString taskId = QStringLiteral("task-demo-1");

struct SeededBackend : TestBackend {
    SeededBackend() { server().seedDemoShapes("demo-user"); }
};

// A Thread of the stand-in loaded into its model, with the one own action the stand-in gives it.
class ThreadActionsControllerTest : public ::testing::Test {
protected:
    ThreadActionsControllerTest()
        : model(threadId, {}, std::make_shared<APIThreadDetailFetcher>(backend.sharedClient())),
          controller(&model, backend.sharedClient(), nullptr, hooks())
    {
        runTask(model.load(true));
    }

    ThreadActionsController::Hooks hooks()
    {
        return {.openTab = [this](MacSection section, const QString& itemId, const QString& title) {
                    opened.push_back({section, itemId, title});
                },
                .closeTabs = [this](MacSection section, const QString& itemId) { closed.push_back({section, itemId, {}}); }};
    }

    std::vector<QString> ownIds() const
    {
        std::vector<QString> ids;
        for (const APIThreadAction& action : controller.lists().own)
            ids.push_back(action.taskId);
        return ids;
    }

    struct Tab {
        MacSection section;
        QString itemId;
        QString title;
        bool operator==(const Tab&) const = default;
    };

    SeededBackend backend;
    std::vector<Tab> opened;
    std::vector<Tab> closed;
    ThreadDetailViewModel model;
    ThreadActionsController controller;
};

TEST_F(ThreadActionsControllerTest, TrashHidesTheActionAtOnceAndClosesItsTaskTabOnceAccepted)
{
    const APIThreadAction action = controller.lists().own.at(0);
    const int generation = model.loadGeneration();
    controller.trashOwnAction(action);
    EXPECT_TRUE(ownIds().empty());
    EXPECT_TRUE(closed.empty());

    ASSERT_TRUE(waitUntil([&] { return model.loadGeneration() > generation; }));
    EXPECT_EQ(closed, (std::vector<Tab>{{MacSection::tasks, taskId, {}}}));
    const auto page = backend.server().shapeLog().read(
        {"demo-user", "Task", std::pair{std::string("id"), taskId.toStdString()}, {"id", "deletedAt"}}, -1, 1);
    EXPECT_TRUE(page.operations.front().value.at("deletedAt").has_value());
    // The reloaded Thread still names the task until the backend drops it: it stays hidden.
    EXPECT_TRUE(ownIds().empty());
    EXPECT_EQ(controller.actionDeleteError(), std::nullopt);
}

TEST_F(ThreadActionsControllerTest, RefusedTrashBringsTheActionBackWithTheBackendsSentence)
{
    backend.server().failNext("DELETE", "/api/private/mobile/tasks/task-demo-1",
                              scriptedReply(404, R"({"error":"Task not found"})"));
    controller.trashOwnAction(controller.lists().own.at(0));
    EXPECT_TRUE(ownIds().empty());

    ASSERT_TRUE(waitUntil([&] { return controller.actionDeleteError().has_value(); }));
    EXPECT_EQ(ownIds(), std::vector<QString>{taskId});
    EXPECT_FALSE(controller.actionDeleteError()->isEmpty());
    EXPECT_NE(*controller.actionDeleteError(), ThreadActionsController::trashFailedText);
    EXPECT_TRUE(closed.empty());
}

TEST_F(ThreadActionsControllerTest, OpeningAnOwnActionOpensItsTaskTab)
{
    controller.openOwnAction(controller.lists().own.at(0));
    EXPECT_EQ(opened, (std::vector<Tab>{{MacSection::tasks, taskId, QStringLiteral("Draft the budget slides")}}));
}

} // namespace
} // namespace keldra::test
