#include "support/MainWindowFixture.h"
#include "support/Screenshot.h"

#include "actions/ActionDrafts.h"
#include "actions/ActionSurfaceViewModel.h"
#include "actions/views/ActionSurfaceView.h"
#include "actions/views/EmailIntentPanel.h"
#include "app/AccountState.h"
#include "app/AppModel.h"
#include "app/AppState.h"
#include "app/KeldraMacApp.h"
#include "app/MacTab.h"
#include "app/Navigation.h"
#include "app/Screen.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "sync/ShapeSyncManager.h"
#include "tasks/TaskFlowRouter.h"
#include "tasks/views/ActionRoutedTaskView.h"
#include "tasks/views/MacTaskFlowNavigation.h"
#include "tasks/views/TaskFlowHost.h"
#include "tasks/views/TaskPlanView.h"
#include "threads/views/ThreadActionCard.h"
#include "ui/Appearance.h"
#include "window/views/MacDetailPaneView.h"
#include "window/views/MacMainView.h"
#include "window/SharedFeatureModels.h"

#include <SQLiteCpp/Database.h>

#include <QAbstractButton>
#include <QApplication>
#include <QUrl>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace keldra::test {
namespace {

class TaskFlowJourneyTest : public MainWindowFixture {
protected:
    void signIn()
    {
        server->seedDemoShapes("demo-user");
        database = signInWithSyncedThread();
        ASSERT_NE(database, nullptr);
    }

    void exec(const std::string& sql) const
    {
        database->dbQueue()->write([&](SQLite::Database& db) { db.exec(sql); });
    }

    // A task with a plan asset of one action, and the draft written for that action.
    void addTaskWithOneDraft(const std::string& taskId, const std::string& draftTitle) const
    {
        exec("INSERT INTO asset (id, assetType, title, createdAt, updatedAt, taskId, data) VALUES ('plan-" + taskId
             + "', 'taskplan', 'Plan', 'c', '2026-01-01', '" + taskId + "', '{\"actions\":[{\"id\":\"a1\",\"type\":\"email\"}]}')");
        exec("INSERT INTO asset (id, assetType, title, createdAt, updatedAt, taskId) VALUES ('draft-" + taskId
             + "', 'email', '" + draftTitle + "', 'c', '2026-01-02', '" + taskId + "')");
    }

    MacTaskFlowNavigation* taskScreen() const
    {
        return qobject_cast<MacTaskFlowNavigation*>(mainView()->detailPane()->content());
    }

    std::unique_ptr<ActionRoutedTaskView> routedView(const QString& taskId, bool hasExistingPlan)
    {
        auto view = std::make_unique<ActionRoutedTaskView>(model->viewEnvironment(), taskId, QStringLiteral("A task"),
                                                           hasExistingPlan, std::nullopt, nullptr, nullptr);
        view->resize(800, 600);
        view->show();
        return view;
    }

    std::shared_ptr<AppDatabase> database;
};

// Signed in, the user opens a Thread's action: its task tab resolves the route, builds the action's
// model over the account's services and shows the surface, which loads the action's gate.
TEST_F(TaskFlowJourneyTest, AThreadActionOpensItsTaskOnTheActionSurface)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    showRoot();
    app().openTab(MacSection::read, QStringLiteral("thr-demo-2"), QStringLiteral("Thread"), MacViewHint::default_);
    ThreadActionRow* row = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (ThreadActionRow* candidate : root->findChildren<ThreadActionRow*>(QStringLiteral("thread-own-action"))) {
            if (candidate->label().title == QStringLiteral("Email the landlord"))
                row = candidate;
        }
        return row != nullptr;
    }));
    row->click();

    ASSERT_TRUE(waitUntil([&] { return taskScreen() && taskScreen()->flow(); }));
    EXPECT_EQ(taskScreen()->taskId(), "task-demo-actions");
    ActionRoutedTaskView& flow = taskScreen()->flow()->flow();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ActionSurfaceView*>(flow.content()); }));
    EXPECT_EQ(flow.route(), TaskRoute::decide);
    auto* surface = qobject_cast<ActionSurfaceView*>(flow.content());
    ASSERT_TRUE(waitUntil([&] { return surface->face() == ActionSurfaceView::Face::gate; }));
    ASSERT_NE(flow.viewModel(), nullptr);
    EXPECT_NE(flow.viewModel()->connector(), nullptr);
    EXPECT_NE(flow.viewModel()->calendarWriter(), nullptr);
    EXPECT_TRUE(flow.viewModel()->draftWaiter());
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EXPECT_FALSE(isBlank(takeScreenshot(*root, dark ? "task-action-surface-dark" : "task-action-surface-light")));
    }
    Appearance::shared().setOverride(std::nullopt);
}

TEST_F(TaskFlowJourneyTest, TheRouteDecidesBetweenThePlanAndTheSurface)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    // Of the current generation, as synced tasks are: the task shape's first snapshot, which may land
    // after the Thread the sign-in waits for, removes older ones.
    exec("INSERT INTO task (id, name, createdAt, updatedAt, data, generation) VALUES "
         "('t-mail', 'Mail', 'c', 'u', '{\"capabilityId\":\"email-draft\"}', 1), ('t-plan', 'Plan', 'c', 'u', NULL, 1)");
    exec("INSERT INTO asset (id, assetType, title, createdAt, updatedAt, taskId) VALUES "
         "('p-mail', 'taskplan', 'Plan', 'c', 'u', 't-mail'), ('p-plan', 'taskplan', 'Plan', 'c', 'u', 't-plan')");
    struct Case {
        const char* taskId;
        bool hasExistingPlan;
        std::optional<TaskRoute> route;
        bool surface;
        bool planAfterLegacy;
    };
    const Case cases[] = {
        {"t-mail", false, TaskRoute::miniPlan, true, false},
        {"t-plan", false, TaskRoute::fullPlan, false, true},
        {"t-none", false, TaskRoute::decide, true, true},
        {"t-none", true, std::nullopt, false, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.taskId) + (test.hasExistingPlan ? " with a known plan" : ""));
        const auto view = routedView(QString::fromLatin1(test.taskId), test.hasExistingPlan);
        if (test.hasExistingPlan)
            EXPECT_TRUE(qobject_cast<TaskPlanView*>(view->content())) << "the plan shows at once";
        else
            ASSERT_TRUE(waitUntil([&] { return view->route().has_value(); }));
        EXPECT_EQ(view->route(), test.route);
        EXPECT_EQ(qobject_cast<ActionSurfaceView*>(view->content()) != nullptr, test.surface);
        EXPECT_EQ(view->viewModel() != nullptr, test.surface) << "a model only for the surface";
        view->legacy();
        EXPECT_EQ(view->usesTaskPlan(), test.planAfterLegacy);
        EXPECT_EQ(qobject_cast<TaskPlanView*>(view->content()) != nullptr, test.planAfterLegacy);
    }
}

// A task shown before the program's services exist waits on the background, and resolves its route
// when they come, without being shown again.
class LateServicesTaskFlowTest : public AppModelFixture {};

TEST_F(LateServicesTaskFlowTest, TheRouteIsResolvedWhenTheServicesCome)
{
    auto view = std::make_unique<ActionRoutedTaskView>(model->viewEnvironment(), QStringLiteral("t-none"),
                                                       QStringLiteral("A task"), false, std::nullopt, nullptr, nullptr);
    view->resize(800, 600);
    view->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->route()) << "no services, no route";
    EXPECT_EQ(view->content(), nullptr);

    runTask(model->start());
    ASSERT_TRUE(waitUntil([&] { return view->route().has_value(); }));
    EXPECT_EQ(view->route(), TaskRoute::decide) << "no account database yet";
    EXPECT_TRUE(qobject_cast<ActionSurfaceView*>(view->content()));
    EXPECT_NE(view->viewModel(), nullptr);
}

TEST_F(TaskFlowJourneyTest, WithoutCallbacksTheNavigationPathTakesTheDraftAndTheEnd)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const auto view = routedView(QStringLiteral("t-none"), true);
    Navigation& navigation = app().navigation();
    view->openDraft(QStringLiteral("asset-1"));
    EXPECT_EQ(navigation.navigationPath(), QList<Screen>{Screen::assetEditor("asset-1", "asset-1")});
    view->done();
    EXPECT_TRUE(navigation.navigationPath().isEmpty());
    view->done();
    EXPECT_TRUE(navigation.navigationPath().isEmpty()) << "an empty path stays empty";
}

// A task whose single draft is written opens as that draft's document; opened on its plan, it shows
// the flow with the plan at once.
TEST_F(TaskFlowJourneyTest, AWrittenDraftTakesOverTheTaskTabUnlessTheTabIsOnThePlan)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    addTaskWithOneDraft("t-drafted", "Reply to Sam");
    showRoot();

    const QString tabId = app().openTab(MacSection::tasks, QStringLiteral("t-drafted"), QStringLiteral("Drafted"),
                                        MacViewHint::default_);
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<MacTab> tab = app().activeTab();
        return tab && tab->section == MacSection::write;
    }));
    EXPECT_EQ(app().activeTab()->id, tabId);
    EXPECT_EQ(app().activeTab()->itemId, "draft-t-drafted");
    EXPECT_EQ(app().activeTab()->title, "Reply to Sam");

    app().openTab(MacSection::tasks, QStringLiteral("t-drafted"), QStringLiteral("Drafted"), MacViewHint::plan);
    ASSERT_TRUE(waitUntil([&] { return taskScreen() && taskScreen()->flow(); }));
    EXPECT_TRUE(qobject_cast<TaskPlanView*>(taskScreen()->flow()->flow().content()));
    EXPECT_EQ(app().activeTab()->section, MacSection::tasks);
}

// Finishing closes the task's tab, or, as the window's only tab, sends it home.
TEST_F(TaskFlowJourneyTest, FinishingClosesTheTaskTabOrSendsTheLastTabHome)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    showRoot();
    const auto finishTask = [&](const QString& taskId) {
        app().openTab(MacSection::tasks, taskId, QStringLiteral("Task"), MacViewHint::plan);
        EXPECT_TRUE(waitUntil([&] { return taskScreen() && taskScreen()->flow(); }));
        taskScreen()->flow()->flow().done();
    };
    const auto tasksOpen = [&] {
        return std::count_if(app().tabs().begin(), app().tabs().end(),
                             [](const MacTab& tab) { return tab.section == MacSection::tasks; });
    };
    ASSERT_FALSE(app().tabs().isEmpty());
    const qsizetype before = app().tabs().size();
    finishTask(QStringLiteral("t-closed"));
    ASSERT_TRUE(waitUntil([&] { return tasksOpen() == 0; }));
    EXPECT_EQ(app().tabs().size(), before);

    // Home shows today's digest once it is known, and the stand-in makes one: the last tab goes
    // there, after the check, whatever the order in which the requests were answered.
    ASSERT_TRUE(waitUntil([&] { return app().account().todayDigestChecked(); }));
    while (app().tabs().size() > 1)
        app().closeTab(app().tabs().back().id);
    app().retargetTab(app().tabs().front().id, app().tabs().front().section, app().tabs().front().itemId,
                      MacSection::tasks, QStringLiteral("t-last"), QStringLiteral("Task"), MacViewHint::plan);
    ASSERT_TRUE(waitUntil([&] { return taskScreen() && taskScreen()->flow(); }));
    taskScreen()->flow()->flow().done();
    // The tab is home first; home's landing then opens the digest in the same tab.
    ASSERT_TRUE(waitUntil([&] { return app().tabs().front().section == MacSection::read; }));
    EXPECT_EQ(app().tabs().front().title, "Daily digest");
}

} // namespace
} // namespace keldra::test

namespace keldra::test {
namespace {

class TakenActionJourneyTest : public TaskFlowJourneyTest {
protected:
    // Waits for the button by its accessible name anywhere in the window, then clicks it once.
    void clickNamed(const QString& name)
    {
        QAbstractButton* found = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
                if (button->accessibleName() == name && button->isEnabled())
                    found = button;
            return found != nullptr;
        }, std::chrono::seconds(20))) << name.toStdString();
        found->click();
    }

    // The surface of the task tab that opened, once its load has ended.
    ActionSurfaceView* loadedSurface()
    {
        ActionSurfaceView* surface = nullptr;
        const bool loaded = waitUntil([&] {
            if (!taskScreen() || !taskScreen()->flow())
                return false;
            surface = qobject_cast<ActionSurfaceView*>(taskScreen()->flow()->flow().content());
            return surface && surface->face() != ActionSurfaceView::Face::loading &&
                   surface->face() != ActionSurfaceView::Face::none;
        }, std::chrono::seconds(20));
        return loaded ? surface : nullptr;
    }

    std::size_t firstUsefulUiReports() const
    {
        std::size_t reports = 0;
        for (const auto& request : server->requests("POST", "/api/private/mobile/actions/metrics"))
            reports += request.body.find("timeToFirstUsefulUiMs") != std::string::npos;
        return reports;
    }
};

// A memory's action item opens one task tab whose surface loads the action the stand-in made for it
// and reports its first useful view once; the Thread's calendar invitation opens on its gate.
TEST_F(TakenActionJourneyTest, AMemoryActionItemAndAThreadInvitationEachOpenOneTabOnALoadedSurface)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    showRoot({1400, 900});
    app().openTab(MacSection::memories, QStringLiteral("mem-demo-1"), QStringLiteral("Planning sync"),
                  MacViewHint::default_);
    const qsizetype before = app().tabs().size();
    ASSERT_NO_FATAL_FAILURE(clickNamed(QStringLiteral("Take action: Send Dana the agenda")));
    ActionSurfaceView* surface = loadedSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(app().tabs().size(), before + 1);
    EXPECT_NE(surface->face(), ActionSurfaceView::Face::error);
    ActionSurfaceViewModel* action = taskScreen()->flow()->flow().viewModel();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->status(), ActionSurfaceViewModel::Status::ready);
    EXPECT_FALSE(action->errorMessage());
    ASSERT_TRUE(waitUntil([&] { return firstUsefulUiReports() > 0; }));
    QTest::qWait(50);
    EXPECT_EQ(firstUsefulUiReports(), 1u);

    app().openTab(MacSection::read, QStringLiteral("thr-demo-2"), QStringLiteral("Thread"), MacViewHint::default_);
    const qsizetype withThread = app().tabs().size();
    ASSERT_NO_FATAL_FAILURE(clickNamed(QStringLiteral("Invite the team to the budget review")));
    ASSERT_TRUE(waitUntil([&] { return taskScreen() && taskScreen()->taskId() == "task-demo-invite"; }));
    surface = loadedSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(app().tabs().size(), withThread + 1);
    EXPECT_EQ(surface->face(), ActionSurfaceView::Face::gate);
    EXPECT_TRUE(taskScreen()->flow()->flow().viewModel()->isCalendarInvitation());
}

} // namespace
} // namespace keldra::test

namespace keldra::test {
namespace {

// The browser hands back a gate's return to the running program: the surface on screen that waits
// for it refreshes its action; a return nobody waits for (its gate was started in an earlier run)
// opens its task's tab on the action it names, which the backend is asked for.
class GateReturnJourneyTest : public TakenActionJourneyTest {
protected:
    void handBack(KeldraMacApp& program, const QString& resume)
    {
        program.handleOpenURL(QStringLiteral("ai.keldraapp.mac://oauth/complete?status=success&resume=") + resume);
        QApplication::processEvents();
    }

    std::vector<std::string> decidedActions(const std::string& taskId) const
    {
        std::vector<std::string> actions;
        for (const auto& request :
             server->requests("POST", "/api/private/mobile/tasks/" + taskId + "/operationalization")) {
            const auto body = nlohmann::json::parse(request.body);
            actions.push_back(body.value("actionId", std::string("(task)")));
        }
        return actions;
    }
};

TEST_F(GateReturnJourneyTest, AReturnNoSurfaceWaitsForOpensItsActionAndAWaitedOneRefreshesInPlace)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    KeldraMacApp program(*model, KeldraMacApp::Options{.installProcessHandlers = false});
    attachSharedFeatureModels(app());
    showRoot({1400, 900});

    // No gate was started in this run: the task opens on the named action.
    handBack(program, QStringLiteral("task-demo-actions:act-invite"));
    ASSERT_TRUE(waitUntil([&] { return taskScreen() && taskScreen()->taskId() == "task-demo-actions"; }));
    ASSERT_NE(loadedSurface(), nullptr);
    ActionSurfaceViewModel* action = taskScreen()->flow()->flow().viewModel();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->actionId(), "act-invite");
    EXPECT_TRUE(action->isCalendarInvitation());
    EXPECT_EQ(decidedActions("task-demo-actions"), std::vector<std::string>{"act-invite"});

    // The same task's tab is on screen with its own action: a return for another of its actions
    // turns the flow to that one.
    const qsizetype tabs = app().tabs().size();
    handBack(program, QStringLiteral("task-demo-actions:act-choose"));
    ASSERT_TRUE(waitUntil([&] {
        return taskScreen() && taskScreen()->flow() && taskScreen()->flow()->flow().viewModel() &&
               taskScreen()->flow()->flow().viewModel()->actionId() == "act-choose";
    }));
    EXPECT_EQ(app().tabs().size(), tabs);

    // A surface waits for this one: it refreshes there, and no tab opens.
    server->clearRequests();
    ASSERT_NE(loadedSurface(), nullptr);
    handBack(program, QStringLiteral("task-demo-actions:act-choose"));
    ASSERT_TRUE(waitUntil([&] { return !decidedActions("task-demo-actions").empty(); }));
    EXPECT_EQ(decidedActions("task-demo-actions"), std::vector<std::string>{"act-choose"});
    EXPECT_EQ(app().tabs().size(), tabs);
}

} // namespace
} // namespace keldra::test
