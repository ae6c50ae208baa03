// The gate view: its choice list or action row, choosing, the sign-in's waiting state and its notice.

#include "ActionSurfaceFixture.h"

#include "actions/views/ActionGateView.h"
#include "actions/views/ActionNoticeLine.h"
#include "providers/ActionGateConnecting.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/PlanButtons.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace keldra {
namespace {

using GatePhase = ActionSurfaceViewModel::GatePhase;
using test::runTask;
using test::waitUntil;

// A browser sign-in that never comes back on its own: its return is handed in by the test.
class PendingSignIn : public ActionGateConnecting {
public:
    // Finishes at once without a status, so the model is left in its waiting phase. A test ends
    // that phase itself by passing an ActionGateReturn to receiveGateReturn(). Both arguments are
    // ignored.
    QCoro::Task<std::optional<ActionGateReturn::Status>> connect(std::vector<QString>, QString) override
    {
        ++starts;
        co_return std::nullopt;
    }

    // Tells a control that starts a sign-in from one that doesn't: the primary control brings it
    // to 1, the guidance control leaves it at 0.
    int starts = 0;
};

// The recommended flag and the account id are set when the caller asks for them and otherwise keep
// their defaults, so a plain choice names no account.
ActionChoice gateChoice(const char* value, const char* label, bool recommended = false, const char* accountId = nullptr)
{
    ActionChoice choice;
    choice.value = QString::fromUtf8(value);
    choice.label = QString::fromUtf8(label);
    if (recommended)
        choice.recommended = true;
    if (accountId)
        choice.accountId = QString::fromUtf8(accountId);
    return choice;
}

// Only the kind, the choices and the secondary control vary; the rest is fixed text. No list and
// an empty list are different inputs: std::nullopt leads to the primary button, an empty vector to
// neither rows nor a primary button.
ActionGatePresentation gateOf(const char* kind, std::optional<std::vector<ActionChoice>> choices, bool secondary)
{
    ActionGatePresentation gate;
    gate.kind = QString::fromLatin1(kind);
    gate.service = QStringLiteral("google_calendar");
    gate.title = QStringLiteral("Choose the calendar");
    gate.body = QStringLiteral("Pick where the event goes.");
    gate.primary = {QStringLiteral("Continue"), QStringLiteral("choose")};
    if (secondary)
        gate.secondary = ActionGatePresentation::Control{QStringLiteral("Not now"), QStringLiteral("dismiss")};
    gate.choices = std::move(choices);
    return gate;
}

// Work, at index 1, is the recommended one, so the suggestion mark is expected on row 1. Index 2
// is the row whose click must save cal-team.
const std::vector<ActionChoice> threeCalendars = {gateChoice("cal-home", "Home"),
                                                  gateChoice("cal-work", "Work", true),
                                                  gateChoice("cal-team", "Team")};

class ActionGateViewTest : public test::ActionSurfaceFixture {
protected:
    // signIn and connector share one object, so a test can read the start count of the connector
    // that the fixture holds. Both are set here, before a test body makes its first model.
    ActionGateViewTest()
    {
        signIn = std::make_shared<PendingSignIn>();
        connector = signIn;
    }

    // The override sits in a shared object, not in the test. Clearing it here also covers a test
    // that ends early on a failed assertion.
    void TearDown() override { Appearance::shared().setOverride(std::nullopt); }

    // The gate view of a loaded model, in a page laid out at a fixed width.
    ActionGateView* show(QWidget& page, ActionSurfaceViewModel& model, ActionGatePresentation gate,
                         std::function<void()> onGuidance = [] {})
    {
        page.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&page);
        // The page owns the view, and the view works on the model it is given. Callers therefore
        // declare the model before the page, so that the page and its view are destroyed first.
        auto* view = new ActionGateView(model, std::move(gate), std::move(onGuidance), &page);
        layout->addWidget(view);
        page.resize(420, 360);
        page.show();
        // Lets the layout settle, since callers read row positions straight after this returns.
        QApplication::processEvents();
        return view;
    }

    // Needs a model whose view, presentation and gate are all present, as nothing is checked
    // before the dereferences. The gate comes back as a copy that the test can hand on to show().
    static ActionGatePresentation loadedGate(const ActionSurfaceViewModel& model)
    {
        return *model.view()->presentation->gate;
    }

    // Searches the whole page by object name, so guidance controls count wherever the view places
    // them.
    static int guidanceButtons(const QWidget& page)
    {
        return static_cast<int>(page.findChildren<PlanSecondaryButton*>(QStringLiteral("action-gate-guidance")).size());
    }

    std::shared_ptr<PendingSignIn> signIn;
};

// Runs a table of gates through one model that is never loaded: what is shown must follow from the
// gate passed in, not from a view the model has fetched.
TEST_F(ActionGateViewTest, TheGateShowsChoicesOrItsActionRow)
{
    struct Case {
        const char* name;
        ActionGatePresentation gate;
        int rows;
        int suggestedRow; // -1: none
        bool primary;
        int guidance;
    };
    // The last row gives two choices the same value and label but different accounts; both must
    // stay as rows. Its secondary control yields one guidance button, while the account gate
    // without a list yields two.
    const std::vector<Case> cases = {
        {"three calendars", gateOf("choose_calendar", threeCalendars, false), 3, 1, false, 0},
        {"account gate without a list", gateOf("choose_account", std::nullopt, true), 0, -1, true, 2},
        {"empty list", gateOf("choose_account", std::vector<ActionChoice>{}, false), 0, -1, false, 0},
        {"connect without guidance", gateOf("connect", std::nullopt, false), 0, -1, true, 0},
        {"one value for two accounts",
         gateOf("choose_account", std::vector{gateChoice("me@x.org", "me@x.org", false, "acc-1"),
                                              gateChoice("me@x.org", "me@x.org", false, "acc-2")}, true),
         2, -1, false, 1},
    };
    auto model = makeModel(QStringLiteral("act-review"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh page for each case keeps the lookups by object name from finding widgets of the
        // case before.
        QWidget page;
        ActionGateView* view = show(page, *model, c.gate);
        // Stops the test on a mismatch, because the loop below indexes the rows up to c.rows.
        ASSERT_EQ(static_cast<int>(view->choiceRows().size()), c.rows);
        EXPECT_EQ(view->primaryButton() != nullptr, c.primary);
        EXPECT_EQ(guidanceButtons(page), c.guidance);
        for (int i = 0; i < c.rows; ++i) {
            const QAbstractButton& row = *view->choiceRows()[i];
            EXPECT_EQ(row.objectName(), QStringLiteral("action-gate-choice"));
            EXPECT_EQ(row.findChild<QLabel*>(QStringLiteral("action-gate-choice-label"))->text(), c.gate.choices->at(i).label);
            // The mark must exist on the suggested row and be absent from the others. With -1 no
            // index matches, so no row may have it.
            EXPECT_EQ(row.findChild<QLabel*>(QStringLiteral("action-gate-choice-suggested")) != nullptr, i == c.suggestedRow);
            // A divider between each row and the next, none before the first.
            if (i > 0) {
                // QRect::bottom() is the last pixel inside the row, so bottom() + 1 is the first
                // one below it. A row at y 0 with height 40 ends at 39; the next must start at 41
                // or later, which leaves at least one pixel between them.
                EXPECT_GT(row.y(), view->choiceRows()[i - 1]->geometry().bottom() + 1);
            }
        }
        if (auto* list = page.findChild<QWidget*>(QStringLiteral("action-gate-choices"))) {
            const auto parts = list->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
            // Rows plus the dividers between them: 3 rows give 5 parts, 2 give 3. With no rows the
            // formula gives -1, which std::max lifts to 0. Counting direct children leaves out the
            // labels inside the rows.
            EXPECT_EQ(static_cast<int>(parts.size()), std::max(0, 2 * c.rows - 1));
        }
        if (c.primary) {
            EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Continue"));
        }
        EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("action-gate-body"))->text(), c.gate.body);
        // Asks the accessibility layer, as a screen reader would, so the title must be announced
        // as a heading and not just look like one.
        QAccessibleInterface* title = QAccessible::queryAccessibleInterface(page.findChild<QLabel*>(QStringLiteral("action-gate-title")));
        EXPECT_EQ(title->role(), QAccessible::Heading);
        EXPECT_EQ(title->text(QAccessible::Name), c.gate.title);
    }
}

// Clicks real rows and reads the PATCH that reaches the backend, once for an account and once for
// a calendar, because the gate's kind decides which input field is written.
TEST_F(ActionGateViewTest, AChoiceIsSavedIntoItsField)
{
    // The stand-in's account gate goes once an account is chosen.
    {
        auto model = loaded("act-choose");
        QWidget page;
        ActionGateView* view = show(page, *model, loadedGate(*model));
        ASSERT_EQ(view->choiceRows().size(), 2u);
        view->choiceRows()[1]->click();
        // The save runs asynchronously after the click, so the test waits for its effect on the
        // model before it reads the request.
        ASSERT_TRUE(waitUntil([&] { return !model->view()->presentation->gate; }));
        EXPECT_EQ(bodies("PATCH", actionsPath).back()["inputs"]["account"], "demo@keldra.app");
        EXPECT_EQ(model->stage(), ActionStage::review);
    }
    // A calendar gate saves the "calendar" field.
    auto model = loaded("act-review");
    QWidget page;
    ActionGateView* view = show(page, *model, gateOf("choose_calendar", threeCalendars, false));
    // Taken before the click, so the wait below can tell the new save from any earlier one.
    const std::size_t saves = countOf("PATCH", actionsPath);
    view->choiceRows()[2]->click();
    // The higher count shows that the request arrived; isSaving() turning false shows that the
    // model is done with the reply.
    ASSERT_TRUE(waitUntil([&] { return countOf("PATCH", actionsPath) > saves && !model->isSaving(); }));
    EXPECT_EQ(bodies("PATCH", actionsPath).back()["inputs"]["calendar"], "cal-team");
}

TEST_F(ActionGateViewTest, AFailedChoiceLeavesTheGateAsItWas)
{
    auto model = loaded("act-choose");
    QWidget page;
    ActionGateView* view = show(page, *model, loadedGate(*model));
    // Cut off after loading, so the gate is there and it is the save that fails.
    unplug();
    view->choiceRows()[0]->click();
    ASSERT_TRUE(waitUntil([&] { return model->errorMessage().has_value(); }));
    EXPECT_TRUE(model->view()->presentation->gate);
    EXPECT_EQ(view->choiceRows().size(), 2u);
    // The error stays on the model: the gate neither opens its notice line nor, as the loop below
    // checks, repeats the text in any of its labels.
    EXPECT_FALSE(view->findChild<ActionNoticeLine*>(QStringLiteral("action-gate-notice"))->isVisible());
    for (const QLabel* label : view->findChildren<QLabel*>())
        EXPECT_NE(label->text(), *model->errorMessage());
}

TEST_F(ActionGateViewTest, ThePrimaryControlWaitsForTheSignInAndShowsItsNotice)
{
    auto model = loaded("act-gate");
    QWidget page;
    ActionGateView* view = show(page, *model, loadedGate(*model));
    PlanPrimaryButton* primary = view->primaryButton();
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->text(), QStringLiteral("Connect Gmail"));
    primary->click();
    // One start, and no status from it, is the state in which the waiting text and the busy button
    // are expected.
    ASSERT_TRUE(waitUntil([&] { return signIn->starts == 1; }));
    EXPECT_EQ(model->gatePhase(), GatePhase::waiting);
    EXPECT_EQ(primary->text(), QStringLiteral("Waiting for sign-in…"));
    EXPECT_TRUE(primary->isBusy());
    // A disabled button ignores click(), so a second press can't start another sign-in while this
    // one is pending.
    EXPECT_FALSE(primary->isEnabled());

    // Hands in the declined return with the model's current resume token. The same button must
    // then be usable again, with its first text back.
    runTask(model->receiveGateReturn(ActionGateReturn{ActionGateReturn::Status::declined, model->resumeToken()}));
    EXPECT_EQ(primary->text(), QStringLiteral("Connect Gmail"));
    EXPECT_FALSE(primary->isBusy());
    EXPECT_TRUE(primary->isEnabled());
    auto* notice = view->findChild<ActionNoticeLine*>(QStringLiteral("action-gate-notice"));
    // Both the comparison and the visibility below depend on a notice being present, so stop here
    // if the model has none.
    ASSERT_TRUE(model->notice());
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), *model->notice());
}

TEST_F(ActionGateViewTest, TheGuidanceControlHandsBack)
{
    auto model = loaded("act-gate");
    int asked = 0;
    QWidget page;
    // The callback only counts, which separates the view's duty to hand back from whatever the
    // surface does next.
    show(page, *model, loadedGate(*model), [&asked] { ++asked; });
    auto* guidance = page.findChild<PlanSecondaryButton*>(QStringLiteral("action-gate-guidance"));
    ASSERT_TRUE(guidance);
    EXPECT_EQ(guidance->text(), QStringLiteral("Not now"));
    guidance->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(signIn->starts, 0);
}

TEST_F(ActionGateViewTest, Screenshots)
{
    auto connect = loaded("act-gate");
    auto choose = loaded("act-choose");
    // Applied before any page is built, so both connect pictures show the state that a stale
    // return leaves behind.
    runTask(connect->receiveGateReturn(ActionGateReturn{ActionGateReturn::Status::stale, connect->resumeToken()}));
    for (const bool dark : {false, true}) {
        // Set before the pages are made, so that each view is built under the appearance it is
        // pictured in. The two models are reused for both rounds.
        Appearance::shared().setOverride(dark);
        const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
        QWidget connectPage;
        show(connectPage, *connect, loadedGate(*connect));
        EXPECT_FALSE(test::isBlank(test::takeScreenshot(connectPage, QStringLiteral("action-gate-connect-") + appearance)));
        QWidget choosePage;
        show(choosePage, *choose, loadedGate(*choose));
        EXPECT_FALSE(test::isBlank(test::takeScreenshot(choosePage, QStringLiteral("action-gate-choice-") + appearance)));
    }
}

} // namespace
} // namespace keldra
