#include "tasks/views/TaskPlanView.h"

#include "FreshDatabase.h"
#include "api/APITransport.h"
#include "devserver/TaskPlanRows.h"
#include "support/RunTask.h"
#include "support/ScreenshotLightAndDark.h"
#include "support/TestBackend.h"
#include "ui/Fonts.h"
#include "ui/InlineEditableText.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "ui/PlanSectionHeader.h"
#include "ui/RevealClip.h"
#include "app/AppState.h"
#include "app/AccountState.h"
#include "app/MacTabSession.h"
#include "sync/ShapeSyncFixture.h"
#include "sync/ShapeSyncManager.h"
#include "tasks/TaskTabState.h"
#include "tasks/views/PlanStepView.h"
#include "work/SharedWorkList.h"
#include "work/WorkInput.h"
#include "work/WorkListSnapshot.h"
#include "work/WorkListViewModel.h"
#include "work/views/MacPlanDocumentList.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCoroTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace keldra {
namespace {

using test::waitUntil;

// Task rows from addTask and the plan row written directly for t10 go into the shape log under
// this one user, so both belong to the same account.
constexpr char planUserId[] = "demo-user";

// A model whose pauses only let the event loop turn, so the backend-only waits end at once.
std::unique_ptr<TaskPlanViewModel> quickModel(const char* taskId)
{
    auto made = std::make_unique<TaskPlanViewModel>(taskId, "Offsite", false, std::nullopt);
    // The requested duration is ignored. The coroutine still suspends on a zero timer, so sockets,
    // posted events and layout get their turn between two polls; returning without suspending
    // would let a polling loop run on without them.
    made->setSleep([](std::chrono::milliseconds) -> QCoro::Task<void> {
        QTimer turn;
        turn.setSingleShot(true);
        turn.start(0);
        co_await turn;
    });
    return made;
}

// gtest builds a new fixture for each test, so each one starts with its own backend. That is why
// task ids such as t7 and t8 can be used by two tests without one seeing the other's plan.
class TaskPlanViewTest : public ::testing::Test {
protected:
    std::unique_ptr<TaskPlanViewModel> model(const char* taskId) { return quickModel(taskId); }

    // Moves the stand-in's run on by that many steps, once it has taken the trigger (its request is
    // logged before the run starts).
    void advanceRun(int steps)
    {
        // The call that first returns more than zero is itself step one, which is why the loop
        // below starts at 1: advanceRun(4) is one successful call in the wait and three in the
        // loop. The flag stops the wait from advancing again after that success. A failed ASSERT
        // here leaves only this helper, so the calling test carries on to its own wait.
        bool moved = false;
        ASSERT_TRUE(waitUntil([&] { return moved || (moved = backend.server().advancePlanGenerations() > 0); }));
        for (int step = 1; step < steps; ++step)
            backend.server().advancePlanGenerations();
    }

    // The row must exist before the view asks for the plan. The name matches the title quickModel
    // gives its model, so both sources agree on "Offsite".
    void addTask(const std::string& id)
    {
        backend.server().shapeLog().upsert(planUserId, "Task", {{"id", id}, {"name", "Offsite"}, {"status", "todo"},
                                                                {"createdAt", "2026-01-01"}, {"updatedAt", "2026-01-01"}});
    }

    // The prefix also fits plan-step-list and plan-step-view-step-1, so the search is limited to
    // buttons, which leaves one name per step row. The names come in the order findChildren walks
    // the object tree, not by position on screen.
    static QStringList stepNames(const QWidget& view)
    {
        QStringList names;
        for (const QAbstractButton* row : view.findChildren<QAbstractButton*>()) {
            if (row->objectName().startsWith(QStringLiteral("plan-step-")))
                names << row->objectName();
        }
        return names;
    }

    // As a fixture member it outlives the views, which are locals of the test bodies, so a view
    // can still reach its server while it is being destroyed.
    test::TestBackend backend;
};

TEST_F(TaskPlanViewTest, ShowsTheSkeletonThenTheWrittenPlanRecommendedFirst)
{
    // With no client there is nothing to send a request with, so the skeleton is there at once and
    // holds still for the screenshots.
    TaskPlanView signedOut(model("t1"), std::nullopt, nullptr, nullptr);
    signedOut.resize(720, 560);
    EXPECT_TRUE(signedOut.findChild<QWidget*>(QStringLiteral("plan-loading")));
    test::screenshotsLightAndDark(signedOut, QStringLiteral("task-plan-loading"));

    addTask("t1");
    // The last argument is the sync manager. It is null here, so the plan has to come back through
    // the backend client alone.
    TaskPlanView view(model("t1"), std::nullopt, backend.sharedClient(), nullptr);
    view.resize(720, 560);
    // Seeing the POST proves that the view triggered a generation by itself. The run may not have
    // started yet at this point, and the wait inside advanceRun covers that gap.
    ASSERT_TRUE(waitUntil([&] { return !backend.server().requests("POST", "/api/private/mobile/tasks/t1/plan").empty(); }));
    advanceRun(4);
    ASSERT_TRUE(waitUntil([&] { return view.findChild<QWidget*>(QStringLiteral("plan-sections")) != nullptr; }));
    // value(0) gives an empty string for an empty list, so a missing row fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(stepNames(view).value(0), "plan-step-step-1") << "the recommended step leads";
    EXPECT_EQ(stepNames(view).size(), 3);
    EXPECT_EQ(view.findChild<PlanSectionHeader*>(QStringLiteral("plan-actions-heading"))->count(), 3);
    // The steps sit flush with a divider between each two; each entry pads itself by 8.
    auto* steps = view.findChild<QWidget*>(QStringLiteral("plan-step-list"));
    ASSERT_TRUE(steps);
    EXPECT_EQ(steps->layout()->spacing(), 0);
    EXPECT_EQ(steps->layout()->count(), 5) << "three steps and two dividers";
    // The row button's parent is the step's entry, which holds the row and, when the step is open,
    // the step view below it. The margins and the indent further down are measured on this entry.
    const QWidget* firstEntry = view.findChild<QWidget*>(QStringLiteral("plan-step-step-1"))->parentWidget();
    EXPECT_EQ(firstEntry->parentWidget(), steps);
    EXPECT_EQ(firstEntry->layout()->contentsMargins(), QMargins(0, 8, 0, 8));
    EXPECT_EQ(firstEntry->layout()->spacing(), 8);
    // The header: the task's own title in the serif's bold, then its texts 24 apart.
    auto* title = view.findChild<QLabel*>(QStringLiteral("plan-title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Offsite");
    // The family and size are compared with what Fonts::named returns on this machine, not with
    // literals, so the check holds whatever family name and point size it resolves to.
    EXPECT_EQ(title->font().family(), Fonts::named(QStringLiteral("Charter-Bold"), 22).family());
    EXPECT_EQ(title->font().pointSizeF(), Fonts::named(QStringLiteral("Charter-Bold"), 22).pointSizeF());
    EXPECT_EQ(title->palette().color(QPalette::WindowText), Palette::headingInk());
    auto* header = view.findChild<QWidget*>(QStringLiteral("plan-header-section"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->layout()->spacing(), 24);
    EXPECT_EQ(header->parentWidget()->layout()->spacing(), 24) << "the header, the actions and the documents";
    test::screenshotsLightAndDark(view, QStringLiteral("task-plan-plan"));
    // No setStep call came before this: the view opened the recommended step on its own when the
    // plan arrived.
    const QWidget* opened = view.findChild<QWidget*>(QStringLiteral("plan-step-view-step-1"));
    ASSERT_TRUE(opened);
    const QWidget* openedEntry = view.findChild<QWidget*>(QStringLiteral("plan-step-step-1"))->parentWidget();
    EXPECT_EQ(opened->mapTo(openedEntry, QPoint(0, 0)).x(), 50) << "the open step stands in from its label";

    // Why it matters is edited in place: two paragraphs become importance and cost of inaction.
    auto* why = view.findChild<InlineEditableText*>(QStringLiteral("plan-why"));
    ASSERT_TRUE(why);
    // Ending the edit relies on a real focus-out event, and Qt delivers those only in the active
    // window. Without showing and activating the view, clearFocus would not end the edit.
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    why->startEditing();
    auto* editor = why->findChild<QPlainTextEdit*>();
    // The blank line splits the text and the outer spaces are trimmed: "Soon" becomes the
    // importance, and "  Late otherwise  " becomes the cost of inaction "Late otherwise". Each
    // goes out as a PATCH of its own, importance first, which is why two requests are awaited.
    editor->setPlainText(QStringLiteral("Soon\n\n  Late otherwise  "));
    // Leaving the editor ends the edit.
    editor->clearFocus();
    ASSERT_TRUE(waitUntil([&] { return backend.server().requests("PATCH", "/api/private/mobile/tasks/t1/plan").size() == 2; }));
    const auto patches = backend.server().requests("PATCH", "/api/private/mobile/tasks/t1/plan");
    EXPECT_EQ(patches[0].body, R"({"header":{"importance":"Soon"}})");
    EXPECT_EQ(patches[1].body, R"({"header":{"costOfInaction":"Late otherwise"}})");
    // The requests are logged before their answers are handled. Waiting for the pending edits to
    // empty shows that both saves were settled, and leaves none in flight when the view goes.
    ASSERT_TRUE(waitUntil([&] { return view.viewModel().editable().pending.empty(); }));
}

TEST_F(TaskPlanViewTest, AFailedGenerationOffersTryAgain)
{
    addTask("t2");
    // The run is deliberately not advanced here, so the model's polling finds no plan. Because its
    // pauses take no real time, the waits run out quickly and the failed state appears.
    TaskPlanView view(model("t2"), std::nullopt, backend.sharedClient(), nullptr);
    view.resize(720, 560);
    ASSERT_TRUE(waitUntil([&] { return view.findChild<QWidget*>(QStringLiteral("plan-failed")) != nullptr; }));
    EXPECT_EQ(view.viewModel().error(), "Local sync unavailable") << "no plan came back through the backend alone";
    // The search has no name, so it takes the first push button in the view; the accessible name
    // below confirms that it is the retry button.
    auto* retry = view.findChild<QPushButton*>();
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->accessibleName(), "Try Again");
    // The state's symbol above its title, which is set semibold.
    auto* symbol = view.findChild<QLabel*>(QStringLiteral("plan-state-symbol"));
    ASSERT_TRUE(symbol);
    EXPECT_FALSE(symbol->pixmap().isNull());
    auto* title = view.findChild<QLabel*>(QStringLiteral("plan-state-title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Failed to generate plan");
    EXPECT_EQ(title->font().weight(), QFont::DemiBold);
    EXPECT_EQ(title->font().pointSizeF(), Fonts::system(15).pointSizeF());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The height a wrapped label needs depends on its width, which is settled only once the window
    // has been laid out and shown. A label lower than heightForWidth would cut off its last lines.
    for (QLabel* wrapped : {title, view.findChild<QLabel*>(QStringLiteral("plan-state-message"))})
        EXPECT_GE(wrapped->height(), wrapped->heightForWidth(wrapped->width())) << "all of it shows";
    test::screenshotsLightAndDark(view, QStringLiteral("task-plan-failed"));

    // The run moves on five steps in all, 1 + 4, while the failed state is still showing. The
    // click therefore comes after the server's work, and the retry has a plan to fetch.
    advanceRun(1);
    advanceRun(4);
    retry->click();
    ASSERT_TRUE(waitUntil([&] { return view.findChild<QWidget*>(QStringLiteral("plan-sections")) != nullptr; }));
}

// The first showing opens the recommended step; the tab remembers the open steps in plan order,
// none at all too, and the plan shown again opens exactly those, brought to the top.
TEST_F(TaskPlanViewTest, TheTabRemembersTheOpenStepsAndThePlanOpensThemAgain)
{
    addTask("t5");
    MacTabSession session("tab", MacSection::tasks, QString("t5"), true);
    // The views receive a plain pointer to this state, which belongs to the session, so the
    // session is declared outside the inner scope and outlives all three views.
    TaskTabState& tabState = session.state<TaskTabState>();
    {
        TaskPlanView view(model("t5"), std::nullopt, backend.sharedClient(), nullptr);
        // Set before the event loop turns, so the state is in place when the plan arrives and the
        // first automatic choice is recorded in it.
        view.setOpenStepsState(&tabState);
        advanceRun(4);
        ASSERT_TRUE(waitUntil([&] { return view.findChild<QWidget*>(QStringLiteral("plan-sections")) != nullptr; }));
        EXPECT_TRUE(view.isStepOpen(QStringLiteral("step-1"))) << "the recommended step opens first";
        EXPECT_EQ(tabState.planOpenSteps().at("t5"), QStringList{"step-1"});
        // Step 3 is opened before step 2, yet the list reads step-2, step-3: the memory follows
        // the plan's order and not the order of the clicks.
        view.setStep(QStringLiteral("step-1"), false);
        view.setStep(QStringLiteral("step-3"), true);
        view.setStep(QStringLiteral("step-2"), true);
        EXPECT_EQ(tabState.planOpenSteps().at("t5"), (QStringList{"step-2", "step-3"})) << "in plan order";
        // Objects released with deleteLater normally wait until control returns to an event loop.
        // This call carries out those deletions for every receiver now, before the view and the
        // backend are torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // No run is advanced for this view or the third one, since the first view's run already left a
    // written plan on the server.
    TaskPlanView again(model("t5"), std::nullopt, backend.sharedClient(), nullptr);
    again.setOpenStepsState(&tabState);
    // The low window makes the plan taller than its viewport, so the scroll bar has room to bring
    // a step's row to the top.
    again.resize(720, 300);
    again.show();
    ASSERT_TRUE(waitUntil([&] { return again.stepView(QStringLiteral("step-3")) != nullptr; }));
    EXPECT_TRUE(again.isStepOpen(QStringLiteral("step-2")));
    EXPECT_FALSE(again.isStepOpen(QStringLiteral("step-1"))) << "the memory wins over the recommendation";
    // True when the bar's value equals the row's y within the scrolled content, which means that
    // the row sits exactly at the top edge of the viewport.
    const auto scrolledTo = [&again](const char* row) {
        auto* scroll = again.findChild<QScrollArea*>(QStringLiteral("plan-sections"));
        const QWidget* step = scroll->widget()->findChild<QWidget*>(QString::fromLatin1(row));
        return scroll->verticalScrollBar()->value() == step->mapTo(scroll->widget(), QPoint()).y();
    };
    EXPECT_TRUE(waitUntil([&] { return scrolledTo("plan-step-step-2"); })) << "the first open step in plan order";

    again.setStep(QStringLiteral("step-2"), false);
    again.setStep(QStringLiteral("step-3"), false);
    // at() throws for a missing key, so this also proves that the task keeps an entry holding an
    // empty list. The third view depends on that difference: no entry means the recommended step
    // opens, an empty one means nothing does.
    EXPECT_EQ(tabState.planOpenSteps().at("t5"), QStringList{}) << "every step closed is a memory too";
    TaskPlanView third(model("t5"), std::nullopt, backend.sharedClient(), nullptr);
    third.setOpenStepsState(&tabState);
    ASSERT_TRUE(waitUntil([&] { return third.findChild<QWidget*>(QStringLiteral("plan-sections")) != nullptr; }));
    EXPECT_FALSE(third.isStepOpen(QStringLiteral("step-1")));
    // The closed steps go once the loop turns, while the backend they talk to is still there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A step asked for at creation opens alone and the tab's memory is ignored; one the plan lacks gives
// the recommended step.
TEST_F(TaskPlanViewTest, ARequestedStepOpensFirstWhateverTheTabRemembers)
{
    addTask("t11");
    {
        // This first view exists only to get the plan generated once; the cases below then load
        // the finished plan without advancing anything.
        TaskPlanView written(model("t11"), std::nullopt, backend.sharedClient(), nullptr);
        advanceRun(4);
        ASSERT_TRUE(waitUntil([&] { return written.findChild<QWidget*>(QStringLiteral("plan-sections")) != nullptr; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // One row per kind of request: the step passed to the view's constructor, and the exact set of
    // steps that must be open afterwards.
    struct Case {
        std::optional<QString> requested;
        QStringList open;
    };
    // The tab remembers step-2 in each case. Asking for step-3 opens step-3 alone; asking for a
    // step the plan lacks opens the recommended step-1, not the remembered one; only with no
    // request does step-2 come back.
    const Case cases[] = {
        {QStringLiteral("step-3"), {"step-3"}},
        {QStringLiteral("missing"), {"step-1"}},
        {std::nullopt, {"step-2"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.requested.value_or(QStringLiteral("none")).toStdString());
        MacTabSession session("tab", MacSection::tasks, QString("t11"), true);
        TaskTabState& tabState = session.state<TaskTabState>();
        tabState.setPlanOpenSteps({{"t11", {"step-2"}}});
        TaskPlanView view(model("t11"), test.requested, backend.sharedClient(), nullptr);
        view.setOpenStepsState(&tabState);
        ASSERT_TRUE(waitUntil([&] { return view.findChild<QWidget*>(QStringLiteral("plan-sections")) != nullptr; }));
        for (const char* step : {"step-1", "step-2", "step-3"})
            EXPECT_EQ(view.isStepOpen(QString::fromLatin1(step)), test.open.contains(QString::fromLatin1(step))) << step;
        // The memory was seeded with step-2, so in the first two cases this shows that it was
        // overwritten with what was actually opened.
        EXPECT_EQ(tabState.planOpenSteps().at("t11"), test.open) << "the choice is remembered";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// "Open Plan" elsewhere leaves the step to open: it is taken once the plan has it, and again while
// the plan is shown; a step the plan lacks waits.
TEST_F(TaskPlanViewTest, AStepAskedForElsewhereOpensOnceThePlanHasIt)
{
    addTask("t9");
    AppState state;
    // The map goes from task id to step id and is filled before the view exists. The entry for
    // "other" belongs to a different task and must still be there after this view has taken its
    // own.
    state.account().setPendingPlanSteps({{"t9", "step-3"}, {"other", "step-1"}});
    TaskPlanView view(model("t9"), std::nullopt, backend.sharedClient(), nullptr);
    view.setWorkList(&state);
    view.resize(720, 300);
    view.show();
    advanceRun(4);
    ASSERT_TRUE(waitUntil([&] { return view.findChild<QWidget*>(QStringLiteral("plan-sections")) != nullptr; }));
    EXPECT_TRUE(view.isStepOpen(QStringLiteral("step-3")));
    EXPECT_FALSE(view.isStepOpen(QStringLiteral("step-1"))) << "the step asked for is the first choice";
    EXPECT_EQ(state.account().pendingPlanSteps(), (std::map<QString, QString>{{"other", "step-1"}}));
    auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("plan-sections"));
    // The position is compared with the row's place in the content. The check above zero keeps the
    // comparison from passing merely because both values are still 0 before layout.
    EXPECT_TRUE(waitUntil([&] {
        const QWidget* row = scroll->widget()->findChild<QWidget*>(QStringLiteral("plan-step-step-3"));
        return scroll->verticalScrollBar()->value() == row->mapTo(scroll->widget(), QPoint()).y()
            && scroll->verticalScrollBar()->value() > 0;
    }));

    // There is no wait between setting the steps and checking them: a view already showing its
    // plan reacts within the call. Step-9 stays in the map, and the next call replaces it with
    // step-2, which is taken at once.
    state.account().setPendingPlanSteps({{"t9", "step-9"}});
    EXPECT_EQ(state.account().pendingPlanSteps().size(), 1u) << "not in the plan: it waits";
    state.account().setPendingPlanSteps({{"t9", "step-2"}});
    EXPECT_TRUE(view.isStepOpen(QStringLiteral("step-2")));
    EXPECT_TRUE(view.isStepOpen(QStringLiteral("step-3"))) << "a step asked for is added to the open ones";
    EXPECT_TRUE(state.account().pendingPlanSteps().empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A work item of the task, tied to the step (or to none).
WorkAsset workItem(const QString& id, const QString& taskId, std::optional<QString> stepId)
{
    WorkAsset asset;
    asset.id = id;
    asset.assetType = QStringLiteral("work-item");
    asset.title = id;
    asset.taskId = taskId;
    // The link to a step is the step's id in actionId. An empty one leaves the item tied to the
    // task alone.
    asset.actionId = std::move(stepId);
    return asset;
}

TEST_F(TaskPlanViewTest, LinkedWorkGoesToItsStepOrToThePlansDocuments)
{
    addTask("t3");
    AppState state;
    // The time function always returns the same default Timestamp that the snapshots are built
    // with, so the list does not depend on the real clock. The test keeps its own pointer to the
    // model in order to push snapshots later.
    auto workList = std::make_shared<WorkListViewModel>(nullptr, WorkListViewModel::LocalRuntime{},
                                                        [] { return Timestamp{}; });
    SharedWorkList::of(state).setModel(workList);
    TaskPlanView view(model("t3"), std::nullopt, backend.sharedClient(), nullptr);
    view.setWorkList(&state);
    advanceRun(4);
    ASSERT_TRUE(waitUntil([&] { return view.findChild<QWidget*>(QStringLiteral("plan-sections")) != nullptr; }));
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("plan-documents-section"))) << "nothing to list yet";

    WorkInput input;
    // One item per outcome: on-step goes to step-1; gone-step names step-9, which the plan lacks,
    // and falls back to the plan's own documents; no-step goes there too; other-task belongs to t4
    // and is left out. Hence one item on the step and a document count of 2.
    input.assets = {workItem("on-step", "t3", QStringLiteral("step-1")), workItem("gone-step", "t3", QStringLiteral("step-9")),
                    workItem("no-step", "t3", std::nullopt), workItem("other-task", "t4", std::nullopt)};
    workList->setSnapshot(WorkListSnapshot{WorkListSnapshot::build(input, WorkLocalRuntime::empty(), Timestamp{})});
    const auto ids = [](const std::vector<WorkListItem>& items) {
        QStringList list;
        for (const WorkListItem& item : items)
            list << item.row.root.id;
        return list;
    };
    EXPECT_EQ(ids(view.linkedWork(QStringLiteral("step-1"))), QStringList{"on-step"});
    EXPECT_EQ(ids(view.linkedWork(std::nullopt)), (QStringList{"gone-step", "no-step"}));
    auto* heading = view.findChild<PlanSectionHeader*>(QStringLiteral("plan-documents-heading"));
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->shownTitle(), "DOCUMENTS");
    EXPECT_EQ(heading->count(), 2);
    // Passing no step asks for the plan-wide list; a step id asks for the list held inside that
    // open step.
    ASSERT_TRUE(view.documentsPane(std::nullopt));
    EXPECT_EQ(view.documentsPane(std::nullopt)->linkedRows().size(), 2u);
}

TEST_F(TaskPlanViewTest, AnOpenStepListsItsLinkedWorkAndTheDocumentsThatComeLater)
{
    addTask("t6");
    AppState state;
    auto workList = std::make_shared<WorkListViewModel>(nullptr, WorkListViewModel::LocalRuntime{},
                                                        [] { return Timestamp{}; });
    SharedWorkList::of(state).setModel(workList);
    TaskPlanView view(model("t6"), std::nullopt, backend.sharedClient(), nullptr);
    view.setWorkList(&state);
    // isVisible is true only if all ancestors are shown as well, so the view has to be on screen
    // for the pane checks to mean anything.
    view.resize(720, 900);
    view.show();
    advanceRun(4);
    ASSERT_TRUE(waitUntil([&] { return view.findChild<QWidget*>(QStringLiteral("plan-sections")) != nullptr; }));
    view.setStep(QStringLiteral("step-2"), true);
    PlanStepView* step = view.stepView(QStringLiteral("step-2"));
    MacPlanDocumentList* pane = view.documentsPane(QStringLiteral("step-2"));
    ASSERT_TRUE(step && pane);
    EXPECT_TRUE(step->isAncestorOf(pane)) << "the open step holds its own list";
    EXPECT_FALSE(pane->isVisible()) << "nothing to list yet";

    WorkInput input;
    input.assets = {workItem("for-two", "t6", QStringLiteral("step-2")), workItem("for-three", "t6", QStringLiteral("step-3"))};
    workList->setSnapshot(WorkListSnapshot{WorkListSnapshot::build(input, WorkLocalRuntime::empty(), Timestamp{})});
    // The same pointers after the snapshot show that new work is put into the existing list.
    // Building the step again would lose whatever the user had under way in it.
    EXPECT_EQ(view.stepView(QStringLiteral("step-2")), step) << "the step keeps its state";
    EXPECT_EQ(view.documentsPane(QStringLiteral("step-2")), pane);
    ASSERT_EQ(pane->linkedRows().size(), 1u);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_FALSE(view.documentsPane(QStringLiteral("step-3"))) << "a closed step shows linked work only once it has documents";

    // Closing a step only schedules its widgets for deletion, so the deletions are run before
    // checking that its pane is gone.
    view.setStep(QStringLiteral("step-2"), false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view.documentsPane(QStringLiteral("step-2")));
}

TEST_F(TaskPlanViewTest, TheArrowsOpenAndCloseAFocusedStepAndItKeepsTheFocus)
{
    addTask("t7");
    TaskPlanView view(model("t7"), std::nullopt, backend.sharedClient(), nullptr);
    view.resize(720, 900);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    advanceRun(4);
    ASSERT_TRUE(waitUntil([&] { return view.findChild<QWidget*>(QStringLiteral("plan-sections")) != nullptr; }));
    // Looked up afresh on each use, because opening or closing a step makes the rows again and a
    // kept pointer could refer to the old row.
    const auto row = [&view] { return view.findChild<QAbstractButton*>(QStringLiteral("plan-step-step-3")); };
    row()->setFocus();
    QTest::keyClick(row(), Qt::Key_Right);
    EXPECT_TRUE(view.isStepOpen(QStringLiteral("step-3")));
    ASSERT_TRUE(row()->hasFocus()) << "the row made again takes the focus";
    QTest::keyClick(row(), Qt::Key_Left);
    EXPECT_FALSE(view.isStepOpen(QStringLiteral("step-3")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A step opens and closes on a spring from where it stands, its view fading with it, and its
// holder goes once it has folded away; with less motion both come at once.
TEST_F(TaskPlanViewTest, AStepUnfoldsAndFoldsOnASpring)
{
    addTask("t7");
    TaskPlanView view(model("t7"), std::nullopt, backend.sharedClient(), nullptr);
    view.resize(720, 900);
    view.show();
    advanceRun(4);
    ASSERT_TRUE(waitUntil([&] { return view.findChild<QWidget*>(QStringLiteral("plan-sections")) != nullptr; }));
    // The open step's view sits directly inside the RevealClip that animates it. A closed step has
    // no step view, so this gives null even while the clip is still folding away.
    const auto holder = [&view]() -> RevealClip* {
        PlanStepView* step = view.stepView(QStringLiteral("step-3"));
        return step ? qobject_cast<RevealClip*>(step->parentWidget()) : nullptr;
    };

    view.setStep(QStringLiteral("step-3"), true);
    ASSERT_TRUE(holder());
    // Kept separately because holder() can no longer find the clip once the step is closed,
    // although it lives on until the fold ends.
    RevealClip* opening = holder();
    EXPECT_TRUE(opening->isMoving());
    // Read right after setStep, before the event loop has turned, so the spring has been started
    // but has not yet moved.
    EXPECT_EQ(opening->shownExtent(), 0) << "the step unfolds from nothing";
    EXPECT_NE(opening->part()->graphicsEffect(), nullptr) << "and fades in";
    ASSERT_TRUE(waitUntil([&] { return !opening->isMoving(); }));
    // At rest the clip shows the full height its content needs at the current width, and the
    // effect used for the fade has been removed.
    EXPECT_EQ(opening->shownExtent(), opening->heightForWidth(opening->width()));
    EXPECT_EQ(opening->part()->graphicsEffect(), nullptr);

    view.setStep(QStringLiteral("step-3"), false);
    EXPECT_EQ(view.stepView(QStringLiteral("step-3")), nullptr) << "the closed step's state is gone";
    EXPECT_TRUE(opening->isMoving()) << "its view folds away";
    // QPointer turns null when the clip is deleted, so one wait covers both the end of the fold
    // and the deletion. The raw pointer must not be used after this.
    QPointer<RevealClip> closing = opening;
    ASSERT_TRUE(waitUntil([&] { return closing.isNull(); }));

    // True asks for less motion: the step then has its extent as soon as setStep returns, with no
    // wait.
    MotionPreference::shared().setOverride(true);
    view.setStep(QStringLiteral("step-3"), true);
    ASSERT_TRUE(holder());
    EXPECT_FALSE(holder()->isMoving());
    EXPECT_GT(holder()->shownExtent(), 0);
    // The preference is shared by the whole process, so the override is cleared to let later tests
    // animate again.
    MotionPreference::shared().setOverride(std::nullopt);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Picking an approach deep in a long plan saves the step, and the plan that comes back is made
// again: the user stays where they were, scrolled as far and with the focus in that step.
TEST_F(TaskPlanViewTest, AMadeAgainPlanKeepsItsScrollAndTheFocusInAnOpenStep)
{
    addTask("t8");
    TaskPlanView view(model("t8"), std::nullopt, backend.sharedClient(), nullptr);
    view.resize(720, 420);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    advanceRun(4);
    ASSERT_TRUE(waitUntil([&] { return view.findChild<QWidget*>(QStringLiteral("plan-sections")) != nullptr; }));
    view.setStep(QStringLiteral("step-3"), true);
    PlanStepView* step = view.stepView(QStringLiteral("step-3"));
    ASSERT_TRUE(step);
    QAbstractButton* control = nullptr;
    // Takes the first button in the step that is visible and accepts focus. It waits because
    // nothing in the unfolding step needs to be visible right after setStep.
    ASSERT_TRUE(waitUntil([&] {
        for (QAbstractButton* button : step->findChildren<QAbstractButton*>())
            if (!control && button->isVisible() && button->focusPolicy() != Qt::NoFocus)
                control = button;
        return control != nullptr;
    }));
    control->setFocus();
    const auto bar = [&view] {
        return view.findChild<QScrollArea*>(QStringLiteral("plan-sections"))->verticalScrollBar();
    };
    // There is nothing to scroll until the opened step has been laid out, and at a maximum of 0
    // the check for a kept position would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return bar()->maximum() > 0; }));
    bar()->setValue(bar()->maximum());
    const int scrolled = bar()->value();

    // Step 2 must still be closed, so that the next call is a real change and makes the plan
    // again.
    ASSERT_FALSE(view.isStepOpen(QStringLiteral("step-2")));
    view.setStep(QStringLiteral("step-2"), true);
    // Opening step 2 makes the content longer, so it is the offset that must be kept and not the
    // place at the bottom. The focus is compared by pointer, so step 3's view has to be carried
    // over into the new plan and not rebuilt.
    ASSERT_TRUE(waitUntil([&] { return bar()->value() == scrolled; })) << bar()->value();
    EXPECT_EQ(QApplication::focusWidget(), control);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A field in an open step clicked with the mouse, then the plan made again: the focus waits on the
// plan instead of running down the old rows (each of them scrolled to and woken while the plan is
// half made), and comes back to the field.
TEST_F(TaskPlanViewTest, AMadeAgainPlanNeverPassesTheFocusThroughTheOldRows)
{
    addTask("t8");
    TaskPlanView view(model("t8"), std::nullopt, backend.sharedClient(), nullptr);
    view.resize(720, 420);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    advanceRun(4);
    ASSERT_TRUE(waitUntil([&] { return view.findChild<QWidget*>(QStringLiteral("plan-sections")) != nullptr; }));
    view.setStep(QStringLiteral("step-3"), true);
    PlanStepView* step = view.stepView(QStringLiteral("step-3"));
    ASSERT_TRUE(step);
    QPlainTextEdit* field = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QPlainTextEdit* edit : step->findChildren<QPlainTextEdit*>())
            if (!field && edit->isVisible() && !edit->isReadOnly())
                field = edit;
        return field != nullptr;
    }));
    auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("plan-sections"));
    // The field may lie below the visible part of the low window, and the click has to land on
    // something that is showing.
    scroll->ensureWidgetVisible(field);
    // A text edit receives its mouse events through its viewport, which passes the focus on to the
    // edit itself.
    QTest::mouseClick(field->viewport(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), field);

    // Widgets seen here may be deleted before they are checked. QPointer then reads null, which
    // matches neither the view nor the field and fails the check; so does a change that leaves no
    // widget focused.
    std::vector<QPointer<QWidget>> focused;
    const QMetaObject::Connection watch = QObject::connect(qApp, &QApplication::focusChanged, &view,
                                                           [&focused](QWidget*, QWidget* now) { focused.emplace_back(now); });
    int scrolls = 0;
    // Connected to the bar fetched before the change, and counted only up to the check right after
    // setStep, so it catches scrolling done while the plan is being made again.
    QObject::connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, &view, [&scrolls] { ++scrolls; });
    view.setStep(QStringLiteral("step-2"), true);
    // Ends the record as soon as setStep returns, so only focus changes made within that call are
    // judged.
    QObject::disconnect(watch);
    EXPECT_EQ(scrolls, 0) << "the old plan was scrolled while it went";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QWidget>& widget : focused)
        EXPECT_TRUE(widget == &view || widget == field) << "the focus went to "
                                                        << (widget ? qPrintable(widget->objectName()) : "a widget now deleted");
    EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST_F(TaskPlanViewTest, APlanWithoutActionsSaysSoWithoutACount)
{
    addTask("t10");
    const nlohmann::ordered_json plan{
        {"taskId", "t10"},
        {"header", {{"title", "Offsite"}, {"context", "The venue is booked."}, {"importance", "The team meets."}}},
        {"actions", nlohmann::ordered_json::array()}};
    // The finished plan is written straight into the shape log, so no run has to be advanced and
    // the view has a plan to load from the start.
    devserver::writePlanRow(backend.server().shapeLog(), planUserId, plan);
    TaskPlanView view(model("t10"), std::nullopt, backend.sharedClient(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return view.findChild<QWidget*>(QStringLiteral("plan-sections")) != nullptr; }));
    auto* heading = view.findChild<PlanSectionHeader*>(QStringLiteral("plan-actions-heading"));
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->shownTitle(), "ACTIONS");
    EXPECT_EQ(heading->count(), std::nullopt) << "no count for none";
    auto* none = view.findChild<QLabel*>(QStringLiteral("plan-no-actions"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text(), "No suggested actions yet.");
    EXPECT_EQ(none->font().pointSizeF(), Fonts::system(13).pointSizeF()) << "13 as the other texts, not 13 points";
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("plan-skeleton-action")));
}

// The account's sync manager, whose database opens only when the test says so.
class TaskPlanViewLateDatabaseTest : public test::ShapeSyncFixture {
protected:
    TaskPlanViewLateDatabaseTest()
    {
        // The base fixture has already opened a database; its queue is closed before the pointer
        // is replaced by the fresh one.
        database->dbQueue()->close();
        database = test::freshTaskDatabase(QStringLiteral("plan-view-"));
    }

    ~TaskPlanViewLateDatabaseTest() override
    {
        // This body runs before the members and the base fixture are destroyed, so the syncs are
        // stopped and waited for while the clock, monitor and database they use still exist.
        manager->stopAll();
        manager->waitForStoppedSyncs();
    }

    // The pause function finishes at once, so waits inside the manager take no time. The clock and
    // monitor are passed by address and belong to the base, which is built before this member and
    // destroyed after it.
    std::shared_ptr<ShapeSyncManager> manager = std::make_shared<ShapeSyncManager>(ShapeSyncManager::Options{
        &clock, [](std::chrono::milliseconds, std::stop_token) -> QCoro::Task<void> { co_return; }, &monitor});
    std::shared_ptr<APIClient> client = std::make_shared<APIClient>(std::make_shared<APITransport>(builder, tokens), builder);
};

// The plan went on without the database and ended without a plan; the database that opens later
// gives the plan once its row arrives.
TEST_F(TaskPlanViewLateDatabaseTest, ThePlanLoadsAgainOnceTheAccountDatabaseOpens)
{
    log().upsert(user, "Task", {{"id", "late"}, {"name", "Offsite"}, {"status", "todo"},
                                {"createdAt", "2026-01-01T00:00:00.000Z"}, {"updatedAt", "2026-01-01T00:00:00.000Z"}});
    TaskPlanView view(quickModel("late"), std::nullopt, client, manager);
    // A manager without a database ends the same way as no manager at all, with the same error
    // text.
    ASSERT_TRUE(waitUntil([&] { return view.viewModel().error().has_value(); }));
    EXPECT_EQ(view.viewModel().error(), "Local sync unavailable");

    const nlohmann::ordered_json plan{
        {"taskId", "late"},
        {"header", {{"title", "Offsite"}, {"context", "The venue is booked."}, {"importance", "The team meets."}}},
        {"actions", nlohmann::ordered_json::array({{{"id", "a1"}, {"type", "brief"}, {"title", "Book the room"}}})}};
    // The plan row is in the log before the database is handed over, so the sync that then starts
    // has it to deliver. Nothing touches the view in between, so leaving the error state is its
    // own doing.
    devserver::writePlanRow(log(), user, plan);
    manager->setDatabase(database, builder, tokens);
    ASSERT_TRUE(waitUntil([&] { return view.findChild<QWidget*>(QStringLiteral("plan-sections")) != nullptr; }));
    // The plan's single action is opened as the first choice, even though the row marks no step as
    // recommended.
    EXPECT_TRUE(view.isStepOpen(QStringLiteral("a1")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace keldra
