/*
 * Checks what an agent's progress view and a notebook card show for given progress and card
 * records. The helpers build records and collect label texts by object name, so expectations can
 * be written as plain lists. The budget rule is tested both as a static calculation and through
 * the bar it drives. Other tests update a live view or card and look at what appears or hides, and
 * the last one renders the widgets in light and dark.
 */
#include "chat/views/AgentBudgetBar.h"
#include "chat/views/AgentProgressView.h"
#include "chat/views/NotebookCardView.h"
#include "support/EqualDigitsChecks.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <limits>

namespace keldra {
namespace {

using State = AgentProgress::Item::State;

// The defaults use a quarter of the money (0.5 of 2) and a fifth of the time (120,000 of 600,000
// ms), both well under the warning level of 0.8. The waiting flag is left as AgentProgress sets
// it.
AgentProgress progressOf(std::vector<AgentProgress::Item> plan, double spent = 0.5, double budget = 2,
                         double elapsedMs = 120'000, double budgetMs = 600'000)
{
    AgentProgress progress;
    progress.plan = std::move(plan);
    progress.spentUsd = spent;
    progress.budgetUsd = budget;
    progress.elapsedMs = elapsedMs;
    progress.budgetMs = budgetMs;
    return progress;
}

NotebookCard cardIn(std::optional<QString> state, QString title = QStringLiteral("Revenue by region"))
{
    return NotebookCard{QStringLiteral("nb-1"), std::move(title), std::nullopt, std::move(state)};
}

// Searches the whole tree below the view, so labels in nested widgets count too, hidden ones
// included. An unknown name gives an empty list.
QStringList textsOf(const QWidget& view, const char* objectName)
{
    QStringList texts;
    for (const QLabel* label : view.findChildren<QLabel*>(QString::fromLatin1(objectName)))
        texts << label->text();
    return texts;
}

TEST(AgentProgressViewTest, BudgetBarTakesTheLargerRatioAndWarnsFromFourFifths)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The larger of money and time ratios wins: 0.79 against 0.81 gives 0.81. The result is capped
    // at 1, so 3 of 2 still reads as full, and 0.8 exactly already warns. A zero or negative
    // budget, or a spend that is not a number, leaves its ratio out, and the other one decides.
    const struct {
        double spent, budget, elapsed, budgetMs;
        double fraction;
        bool nearLimit;
    } cases[] = {
        {0.79, 1, 0.81, 1, 0.81, true},
        {0.5, 1, 0.5, 1, 0.5, false},
        {3, 2, 0, 0, 1, true},      // overspent: full and warned
        {5, 0, 9, 0, 0, false},     // no budgets: empty, however much was spent
        {5, -1, 1, 10, 0.1, false}, // a negative budget never warns by itself
        {0, 1, 0.8, 1, 0.8, true},
        {nan, 1, 0.25, 1, 0.25, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spent << "/" << c.budget << " " << c.elapsed << "/" << c.budgetMs);
        const AgentProgress progress = progressOf({}, c.spent, c.budget, c.elapsed, c.budgetMs);
        const AgentProgressView::BudgetUse use = AgentProgressView::budgetUse(progress);
        EXPECT_DOUBLE_EQ(use.fraction, c.fraction);
        EXPECT_EQ(use.nearLimit, c.nearLimit);
        // The widget is built from the same record as the static call, so the bar is held to the
        // same fraction and to a tint that matches the warning.
        AgentProgressView view(progress);
        const auto* bar = view.findChild<AgentBudgetBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_DOUBLE_EQ(bar->fraction(), c.fraction);
        EXPECT_EQ(bar->tint(), c.nearLimit ? Palette::accent() : Palette::selectionBlue());
        EXPECT_LE(bar->maximumWidth(), 120);
    }
}

TEST(AgentProgressViewTest, PlanRowsMarksWaitingLineAndBudgetText)
{
    AgentProgress progress = progressOf({{"Load the data", State::done}, {"Load the data", State::doing},
                                         {"Chart it", State::pending}});
    AgentProgressView view(progress);
    // Rows go by position: equal texts still give a row each.
    EXPECT_EQ(textsOf(view, "agent-progress-step-text"), QStringList({"Load the data", "Load the data", "Chart it"}));
    // The marks are compared through their symbol property, in row order: done, doing, pending.
    QStringList marks;
    for (const QLabel* mark : view.findChildren<QLabel*>(QStringLiteral("agent-progress-mark")))
        marks << mark->property("symbol").toString();
    EXPECT_EQ(marks, QStringList({"checkmark.circle.fill", "circle.dotted", "circle"}));
    const QList<QLabel*> steps = view.findChildren<QLabel*>(QStringLiteral("agent-progress-step-text"));
    // The step in progress stands out from the pending one by a heavier font.
    EXPECT_GT(steps[1]->font().weight(), steps[2]->font().weight());
    EXPECT_EQ(textsOf(view, "agent-progress-budget-text"), QStringList({progress.budgetText()}));
    test::expectEqualDigitsLabel(*view.findChild<QLabel*>(QStringLiteral("agent-progress-budget-text")));
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("agent-progress-budget"))->toolTip().startsWith("Spend and time used"));
    // findChild also returns hidden widgets, so a null here means the waiting line does not exist
    // yet.
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("agent-progress-waiting")), nullptr);

    // Only an explicit true shows the waiting line; false or none never does.
    for (const std::optional<bool> waiting : {std::optional<bool>(false), std::optional<bool>(), std::optional<bool>(true)}) {
        // One view is updated in turn with false, none and true. True has to come last, because
        // the check after the loop reads the waiting text it leaves behind.
        progress.waiting = waiting;
        view.setProgress(progress);
        EXPECT_EQ(textsOf(view, "agent-progress-waiting-text").size(), waiting.value_or(false) ? 1 : 0);
    }
    EXPECT_EQ(textsOf(view, "agent-progress-waiting-text"), QStringList({"Waiting for your computer to run Python"}));
}

TEST(AgentProgressViewTest, NotebookCardStatusSpinnerRunAndOpen)
{
    const AgentProgress run = progressOf({{"Query", State::done}, {"Plot", State::doing}, {"Explain", State::pending}});
    // The step count covers finished steps: with Query done and Plot still under way it says 1 of
    // 3. A missing state reads as starting, with the spinner on, while the unknown "Running" gets
    // the same word but neither spinner nor run. A finished card hides the run even though
    // progress is passed in.
    const struct {
        std::optional<QString> state;
        std::optional<AgentProgress> progress;
        const char* status;
        bool spinner;
        bool showsRun;
    } cases[] = {
        {std::nullopt, run, "Starting \u00b7 1 of 3 steps", true, true},
        {QStringLiteral("running"), run, "Building \u00b7 1 of 3 steps", true, true},
        {QStringLiteral("waiting"), std::nullopt, "Waiting for your computer to run Python", true, false},
        {QStringLiteral("running"), progressOf({}), "Building", true, false}, // an empty plan: label alone
        {QStringLiteral("done"), run, "Built", false, false},
        {QStringLiteral("Running"), run, "Starting", false, false}, // states compare exactly
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(NotebookCardView::statusText(cardIn(c.state), c.progress), QString::fromUtf8(c.status));
        NotebookCardView view(cardIn(c.state), c.progress);
        EXPECT_EQ(textsOf(view, "notebook-card-status"), QStringList({QString::fromUtf8(c.status)}));
        // The view is not shown here, so isVisible() would be false for its children in each case.
        // isHidden() tells whether the card itself hid them.
        EXPECT_EQ(!view.findChild<QWidget*>(QStringLiteral("notebook-card-spinner"))->isHidden(), c.spinner);
        EXPECT_EQ(!view.findChild<AgentProgressView*>()->isHidden(), c.showsRun);
        // No open callback was passed, and without one the button stays hidden.
        EXPECT_TRUE(view.findChild<QPushButton*>(QStringLiteral("notebook-card-open"))->isHidden());
    }

    // The card follows its record: the build ends and the run disappears.
    int opened = 0;
    NotebookCardView view(cardIn(QStringLiteral("running")), run, [&opened] { ++opened; });
    auto* open = view.findChild<QPushButton*>(QStringLiteral("notebook-card-open"));
    EXPECT_FALSE(open->isHidden());
    // The click reaches the callback before it returns, so the counter can be read at once.
    open->click();
    EXPECT_EQ(opened, 1);
    // Only the card record changes; the progress passed earlier is not cleared, yet the run must
    // disappear.
    view.setCard(cardIn(QStringLiteral("done")));
    EXPECT_TRUE(view.findChild<AgentProgressView*>()->isHidden());
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("notebook-card-spinner"))->isHidden());
    // An empty callback takes the button away again, through the pointer fetched earlier.
    view.setOnOpen({});
    EXPECT_TRUE(open->isHidden());
}

TEST(AgentProgressViewTest, LongTitleKeepsToTwoLines)
{
    const QString title = QStringLiteral("Quarterly revenue by region and product line, with the forecast for the "
                                         "coming year, churn by cohort and the cost of acquiring each customer");
    NotebookCardView view(cardIn(QStringLiteral("done"), title));
    // How the title breaks depends on the width, so the view is sized, shown and laid out before
    // the label is read.
    view.resize(320, view.sizeHint().height());
    view.show();
    view.layout()->activate();
    const auto* label = view.findChild<QLabel*>(QStringLiteral("notebook-card-title"));
    // The line break is part of the label's text: one newline means two lines, and the ellipsis
    // marks the cut. The full title remains in the tooltip.
    EXPECT_EQ(label->text().count(u'\n'), 1);
    EXPECT_TRUE(label->text().endsWith(u'\u2026'));
    EXPECT_LE(label->height(), 2 * label->fontMetrics().lineSpacing() + 2);
    EXPECT_EQ(label->toolTip(), title);
}

TEST(AgentProgressViewTest, Screenshots)
{
    // Money is at 1.7 of 2, or 0.85, and time at 0.4, so the picture includes the bar in its
    // warning state.
    AgentProgress run = progressOf({{"Read the sales table", State::done}, {"Group by region", State::doing},
                                    {"Draw the chart", State::pending}},
                                   1.7, 2, 240'000, 600'000);
    run.waiting = true;
    for (const bool dark : {false, true}) {
        // The override is set before the widgets are built, so they are created under the
        // appearance being pictured. It belongs to a shared object and outlives the page.
        Appearance::shared().setOverride(dark);
        QWidget page;
        page.setAutoFillBackground(true);
        auto* stack = new QVBoxLayout(&page);
        stack->addWidget(new AgentProgressView(run, &page));
        stack->addWidget(new NotebookCardView(cardIn(QStringLiteral("running")), run, [] {}, &page));
        stack->addWidget(new NotebookCardView(cardIn(QStringLiteral("done")), std::nullopt, [] {}, &page));
        page.resize(460, page.sizeHint().height());
        page.show();
        EXPECT_FALSE(test::isBlank(test::takeScreenshot(page, dark ? "agent-progress-dark" : "agent-progress-light")));
    }
    // The loop ends in dark; without this reset, tests that run later in the same process would
    // inherit it.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
