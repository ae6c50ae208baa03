#include "ActionSurfaceFixture.h"

#include "actions/views/EmailIntentPanel.h"
#include "support/Screenshot.h"
#include "tasks/views/PlanStepView.h"
#include "ui/Appearance.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>

#include <algorithm>

using namespace keldra;
using namespace keldra::test;

namespace {

class EmailIntentPanelTest : public ActionSurfaceFixture {
protected:
    // The step's approaches are asked for on the task, which the stand-in knows once it has the
    // account's rows, as it does after the program's first sync.
    void SetUp() override { backend.server().seedDemoShapes("demo-user"); }
    // The appearance is shared by the whole process. Clearing the override in the destructor also
    // covers a Screenshots run that an ASSERT ended early, so later tests don't inherit dark mode.
    ~EmailIntentPanelTest() override { Appearance::shared().setOverride(std::nullopt); }

    // The event is delivered directly and handled before this returns, so the target needs neither
    // focus nor an active window.
    static void pressEscape(QWidget& target)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&target, &press);
    }

    // The callback holds the fixture's this, so a panel must be gone before the fixture is.
    std::unique_ptr<EmailIntentPanel> panel(ActionSurfaceViewModel& model)
    {
        return std::make_unique<EmailIntentPanel>(model, draftingStep, [this] { ++dismissed; });
    }

    // Compares the whole text and ignores visibility, so a hidden label also counts.
    static bool showsLabel(const QWidget& root, const QString& text)
    {
        const auto labels = root.findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(), [&](const QLabel* label) { return label->text() == text; });
    }

    // This initializer runs when the fixture is constructed, before SetUp seeds the rows.
    EmailDraftingStep draftingStep =
        PlanStepView::emailDraftingStep(PlanStepModel::Dependencies{backend.sharedClient(), nullptr});
    int dismissed = 0;
};

TEST_F(EmailIntentPanelTest, CancelAndEscapeCloseThePanelExceptWhileTheEmailIsBeingWritten)
{
    auto model = loaded("act-review");
    auto shown = panel(*model);
    auto* write = shown->findChild<QPushButton*>("step-primary");
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(write->text(), "Write the email");

    auto* step = shown->findChild<PlanStepView*>();
    write->click();
    // No events have been processed since the click, so the writing state must be set within the
    // click itself.
    ASSERT_TRUE(model->isWritingBody());
    EXPECT_FALSE(shown->cancelButton()->isEnabled());
    pressEscape(*step);
    // Qt ignores click() on a disabled button, so this holds through the state checked above.
    // Escape goes to the step by another way and has to be turned down separately.
    shown->cancelButton()->click();
    EXPECT_EQ(dismissed, 0);

    ASSERT_TRUE(waitUntil([&] { return !model->isWritingBody(); }));
    EXPECT_EQ(countOf("POST", std::string(actionsPath) + "/email-body"), 1u);
    EXPECT_TRUE(model->emailIntentDone());
    EXPECT_TRUE(shown->cancelButton()->isEnabled());
    pressEscape(*step);
    EXPECT_EQ(dismissed, 1);
    // The panel does not close itself: every request to close calls the callback again, which
    // takes the count from 1 to 2.
    shown->cancelButton()->click();
    EXPECT_EQ(dismissed, 2);
}

TEST_F(EmailIntentPanelTest, ThePanelHoldsTheCompactStepOfItsEmailAction)
{
    auto model = loaded("act-review");
    auto shown = panel(*model);
    auto* step = shown->findChild<PlanStepView*>();
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(step->isCompact());
    EXPECT_EQ(step->model().taskId(), model->taskId());
    EXPECT_EQ(step->model().action(), EmailIntentPanel::planAction(*model));
    EXPECT_FALSE(step->model().inputs().showsTypePicker);
    EXPECT_EQ(step->model().effectivePhase(), PlanStepModel::Phase::writes);
    // The approach takes the place of a note of its own; nothing about documents shows.
    EXPECT_TRUE(showsLabel(*step, "How to reply"));
    // A part may be missing or merely hidden. The panel is never shown here, so isVisible() would
    // be false for everything; isVisibleTo(step) tells whether the part would appear along with
    // the step.
    for (const char* absent : {"step-instruction", "step-type", "step-requirements"}) {
        const auto* part = step->findChild<QWidget*>(absent);
        EXPECT_FALSE(part && part->isVisibleTo(step)) << absent;
    }

    EXPECT_EQ(EmailIntentPanel::planAction(*model),
              (TaskPlanAction{model->taskId(), TaskActionType::email, model->title(), std::nullopt, std::nullopt}));
    EXPECT_EQ(EmailIntentPanel::planHeader(), (TaskPlanHeader{"", "", "", std::nullopt}));

    // Without a drafting step the panel builds no plan step but keeps its cancel button, so it can
    // still be closed.
    EmailIntentPanel bare(*model, {}, [] {});
    EXPECT_EQ(bare.findChild<PlanStepView*>(), nullptr);
    EXPECT_NE(bare.cancelButton(), nullptr);
}

// With several plan steps open, the compact step of an e-mail panel shown in one of them writes
// only from that step: it gives up the window's Ctrl+Return as the step around it does.
TEST_F(EmailIntentPanelTest, InsideAStepScopedToItselfTheCompactStepWritesOnlyFromThatStep)
{
    auto model = loaded("act-review");
    PlanStepModel::Inputs inputs;
    inputs.taskId = model->taskId();
    inputs.action = TaskPlanAction{QStringLiteral("brief-step"), TaskActionType::brief, QStringLiteral("Brief"),
                                   std::nullopt, std::nullopt};
    PlanStepView outer(inputs, nullptr, std::nullopt);
    // The scope is set before the panel is put inside, so the compact step has to pick it up from
    // the step around it on joining.
    outer.setShortcutScopedToStep(true);
    auto shown = panel(*model);
    shown->setParent(&outer);
    outer.resize(640, 720);
    outer.show();
    // Setting a new parent hides a widget in Qt, so the panel needs its own show() even though
    // outer is already on screen.
    shown->show();
    auto* step = shown->findChild<PlanStepView*>();
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(step->isShortcutScopedToStep());
    auto* write = shown->findChild<QPushButton*>("step-primary");
    ASSERT_NE(write, nullptr);
    EXPECT_TRUE(write->findChildren<QShortcut*>().empty()) << "no Ctrl+Return for the whole window";

    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    // The key press goes straight to the step and bypasses Qt's shortcut handling, so only the
    // step's own key handling can start the write.
    QApplication::sendEvent(step, &press);
    EXPECT_TRUE(model->isWritingBody()) << "Ctrl+Return inside the step writes the email";
    ASSERT_TRUE(waitUntil([&] { return !model->isWritingBody(); }));

    outer.setShortcutScopedToStep(false);
    EXPECT_FALSE(step->isShortcutScopedToStep()) << "alone again, the step takes the window's Ctrl+Return";
    // The panel now has two owners, the pointer and its Qt parent. Deleting it while outer is
    // alive takes it off outer's list of children, so it is deleted once.
    shown.reset();
}

// The approach replaces the note the panel once kept: it is saved as the task's own step, and
// that save reaches the backend before the email is written.
TEST_F(EmailIntentPanelTest, AnApproachPickedInThePanelIsSavedAsTheTasksStepBeforeTheEmailIsWritten)
{
    auto model = makeModel(QStringLiteral("act-demo-email"), QStringLiteral("task-demo-1"));
    runTask(model->load());
    auto shown = panel(*model);
    // The approaches come from the backend, so their buttons appear some time after the panel is
    // built.
    ASSERT_TRUE(waitUntil([&] { return shown->findChildren<QPushButton*>("stance-option").size() == 2; }));
    const auto options = shown->findChildren<QPushButton*>("stance-option");
    ASSERT_EQ(options.front()->accessibleName(), "Direct");
    options.front()->click();
    // Nothing waits between the pick and this click, so the save may still be under way when the
    // write is asked for. That is the case in which the order matters.
    shown->findChild<QPushButton*>("step-primary")->click();
    std::vector<std::string> writes;
    const auto written = [&] {
        // The list is rebuilt on each try, because requests keep arriving and appending to the old
        // list would repeat them.
        writes.clear();
        for (const auto& request : backend.server().requests())
            if (request.method != "GET" && request.path.starts_with("/api/private/mobile/tasks/task-demo-1/"))
                writes.push_back(request.method + " " + request.path.substr(request.path.rfind('/') + 1));
        // The written body is saved right after, so the e-mail's write need not stay the last one.
        return std::find(writes.begin(), writes.end(), "POST email-body") != writes.end();
    };
    ASSERT_TRUE(waitUntil(written));
    ASSERT_TRUE(waitUntil([&] { return !model->isWritingBody(); }));
    // Finds the first write of that name. The positions point into one vector, so comparing them
    // compares the order of arrival.
    const auto at = [&](const std::string& write) { return std::find(writes.begin(), writes.end(), write); };
    ASSERT_NE(at("PATCH step"), writes.end());
    ASSERT_NE(at("POST email-body"), writes.end());
    EXPECT_LT(at("PATCH step"), at("POST email-body"));
    EXPECT_EQ(backend.server().requests("PATCH", "/api/private/mobile/tasks/task-demo-1/step").front().body,
              R"({"stance":{"option":"Direct"}})");
}

// What the user writes in their own words is the note the email is written from; a picked
// approach sends none. Picking first and then choosing own words clears the pick.
TEST_F(EmailIntentPanelTest, TheOwnWordsAreTheNoteTheEmailIsWrittenFrom)
{
    // The rows are clicked in the order given, a null words types nothing, and sent is the
    // complete request body.
    struct Case {
        const char* name;
        std::vector<const char*> rows;
        const char* words;
        const char* sent;
    };
    const std::vector<Case> cases = {
        {"own words", {"stance-own-words"}, "  Mention the Thursday slot\n",
         R"({"actionId":"act-reply-sam","note":"Mention the Thursday slot","regenerate":true})"},
        {"a pick, then own words", {"stance-option", "stance-own-words"}, "Mention the Thursday slot",
         R"({"actionId":"act-reply-sam","note":"Mention the Thursday slot","regenerate":true})"},
        {"a pick", {"stance-option"}, nullptr, R"({"actionId":"act-reply-sam","regenerate":true})"},
    };
    // An action of the stand-in that has no draft yet, so the panel writes one.
    const std::string draftPath = "/api/private/mobile/tasks/task-demo-reply/operationalization/email-draft";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the count of one request below would include the earlier cases.
        backend.server().clearRequests();
        auto model = std::make_unique<ActionSurfaceViewModel>(
            QStringLiteral("task-demo-reply"), QStringLiteral("act-reply-sam"), QStringLiteral("Reply to Sam"), client,
            nullptr, nullptr, [](QString) -> QCoro::Task<QString> { co_return QString(); });
        runTask(model->load());
        // A new model starts each case with no opened draft, so the wait after the click can end
        // only through this case's own write.
        ASSERT_FALSE(model->openedDraftAssetId());
        auto shown = panel(*model);
        // The rows and the text field are picked by isVisible(), which is false until the panel
        // itself is on screen.
        shown->show();
        ASSERT_TRUE(waitUntil([&] { return shown->findChildren<QPushButton*>("stance-option").size() == 2; }));
        for (const char* name : c.rows) {
            // Rows are made anew on every pick; the ones on screen are the current ones.
            QCoreApplication::processEvents();
            const auto rows = shown->findChildren<QPushButton*>(name);
            const auto row = std::find_if(rows.begin(), rows.end(), [](const QPushButton* row) { return row->isVisible(); });
            ASSERT_NE(row, rows.end()) << name;
            (*row)->click();
        }
        if (c.words) {
            auto* field = shown->findChild<QPlainTextEdit*>("stance-text");
            ASSERT_TRUE(field && field->isVisible());
            // The first case has spaces in front and a line break at the end, and its expected
            // note has neither: the text is trimmed before it is sent.
            field->insertPlainText(QString::fromUtf8(c.words));
        }
        auto* write = shown->findChild<QPushButton*>("step-primary");
        ASSERT_TRUE(write && write->isEnabled());
        write->click();
        ASSERT_TRUE(waitUntil([&] { return model->openedDraftAssetId().has_value(); }));
        const auto asked = backend.server().requests("POST", draftPath);
        ASSERT_EQ(asked.size(), 1u);
        // The body is compared as text, so for a plain pick this also proves that the note key is
        // absent, not empty or null.
        EXPECT_EQ(asked.front().body, c.sent);
    }
}

TEST_F(EmailIntentPanelTest, TallContentScrollsWhileTheCancelRowStaysAtTheBottom)
{
    auto model = loaded("act-review");
    EmailIntentPanel panel(*model, draftingStep, [this] { ++dismissed; });
    panel.resize(420, 180);
    panel.show();
    // The layout and the scroll range are brought up to date by events, so they are read only
    // after these have run.
    QApplication::processEvents();
    EXPECT_GT(panel.scrollArea()->verticalScrollBar()->maximum(), 0);
    const QRect cancel = panel.cancelButton()->geometry();
    // The mapped point is the edge just below the button. At a height of 180 it must be at 156,
    // which leaves a margin of 24.
    EXPECT_EQ(panel.cancelButton()->mapTo(&panel, QPoint(0, cancel.height())).y(), panel.height() - 24);
    // QRect::right() is the last column inside the rectangle, one less than left plus width, hence
    // the extra 1: 420 - 24 - 1 = 395.
    EXPECT_EQ(cancel.right(), panel.width() - 24 - 1);

    panel.resize(420, 600);
    QApplication::processEvents();
    // A maximum of 0 means that all the content fits. The button must still move down, with its
    // lower edge at 576 of 600.
    EXPECT_EQ(panel.scrollArea()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(panel.cancelButton()->mapTo(&panel, QPoint(0, cancel.height())).y(), panel.height() - 24);
}

TEST_F(EmailIntentPanelTest, Screenshots)
{
    auto model = makeModel(QStringLiteral("act-demo-email"), QStringLiteral("task-demo-1"));
    runTask(model->load());
    for (const bool dark : {false, true}) {
        // The override is set before the panel is built, so each picture shows a panel made under
        // its own appearance.
        Appearance::shared().setOverride(dark);
        EmailIntentPanel panel(*model, draftingStep, [] {});
        panel.resize(480, 360);
        // Without this wait the picture could be taken before the approaches have loaded, and
        // isBlank would not notice.
        ASSERT_TRUE(waitUntil([&] { return panel.findChildren<QPushButton*>("stance-option").size() == 2; }));
        EXPECT_FALSE(isBlank(takeScreenshot(panel, dark ? "email-intent-dark" : "email-intent-light")));
    }
}

} // namespace
