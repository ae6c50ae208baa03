/*
 * Shows an agent's progress as a column: a waiting row when needed, one row for each plan step,
 * then the budget line. The view keeps the last AgentProgress and, when a different one arrives,
 * throws away the content widget and builds it again from scratch. The free functions build single
 * rows from the data they are given, and budgetUse works out how full the budget bar is and
 * whether its colour should warn.
 */
#include "chat/views/AgentProgressView.h"

#include "chat/views/AgentBudgetBar.h"
#include "core/PlatformWords.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

constexpr int agentProgressSpacing = 4;
constexpr int agentRowSpacing = 8;
constexpr int agentRowFontSize = 12;
constexpr int agentBudgetFontSize = 11;
constexpr double agentBudgetWarning = 0.8;

// A ratio that is not a number counts as nothing used; an infinite one as everything.
double agentBudgetRatio(double used, double budget)
{
    // Written this way, the test also catches a NaN budget, along with zero and negative ones;
    // none of them may reach the division.
    if (!(budget > 0))
        return 0;
    const double ratio = used / budget;
    // NaN can still come from a NaN amount or from infinity divided by infinity. It must not reach
    // std::max in budgetUse, where the result would depend on the order of the arguments.
    return std::isnan(ratio) ? 0 : ratio;
}

QString agentMarkSymbol(AgentProgress::Item::State state)
{
    switch (state) {
    case AgentProgress::Item::State::pending:
        return QStringLiteral("circle");
    case AgentProgress::Item::State::doing:
        return QStringLiteral("circle.dotted");
    case AgentProgress::Item::State::done:
        return QStringLiteral("checkmark.circle.fill");
    }
    return {};
}

// The state shows in three ways: the symbol, a heavier font for the step being done, and a green
// mark with dimmer text for a finished one.
QWidget* agentPlanRow(const AgentProgress::Item& item, QWidget* parent)
{
    using State = AgentProgress::Item::State;
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("agent-progress-step"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(agentRowSpacing);
    const bool done = item.state == State::done;
    QLabel* mark = PaletteWidgets::symbol(agentMarkSymbol(item.state), agentRowFontSize,
        done ? &Palette::systemGreen : &Palette::tertiaryLabel, row);
    mark->setObjectName(QStringLiteral("agent-progress-mark"));
    mark->setProperty("symbol", agentMarkSymbol(item.state));
    QLabel* text = PaletteWidgets::text(QStringLiteral("agent-progress-step-text"),
        Fonts::system(agentRowFontSize, item.state == State::doing ? QFont::DemiBold : QFont::Normal),
        done ? &Palette::secondaryLabel : &Palette::label, row);
    text->setText(item.text);
    text->setWordWrap(true);
    // Top alignment keeps the mark beside the first line when a long text wraps, and the stretch
    // gives the text the remaining width.
    layout->addWidget(mark, 0, Qt::AlignTop);
    layout->addWidget(text, 1, Qt::AlignTop);
    return row;
}

QWidget* agentWaitingRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("agent-progress-waiting"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(agentProgressSpacing);
    layout->addWidget(PaletteWidgets::symbol(QStringLiteral("hourglass"), agentRowFontSize, &Palette::secondaryLabel, row));
    QLabel* text = PaletteWidgets::text(QStringLiteral("agent-progress-waiting-text"), Fonts::system(agentRowFontSize),
        &Palette::secondaryLabel, row);
    text->setText(PlatformWords::local(QStringLiteral("Waiting for your Mac to run Python")));
    layout->addWidget(text);
    layout->addStretch(1);
    return row;
}

QWidget* agentBudgetLine(const AgentProgress& progress, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("agent-progress-budget"));
    line->setToolTip(PlatformWords::local(QStringLiteral(
        "Spend and time used of this task's budget, which you can change in Settings \u203a Setup on the Mac")));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(agentRowSpacing);
    auto* bar = new AgentBudgetBar(line);
    const AgentProgressView::BudgetUse use = AgentProgressView::budgetUse(progress);
    bar->setFraction(use.fraction);
    // The colour function itself is passed, not its result, so the bar can ask again at each
    // paint.
    bar->setTint(use.nearLimit ? &Palette::accent : &Palette::selectionBlue);
    QLabel* text = PaletteWidgets::equalDigits(QStringLiteral("agent-progress-budget-text"),
        Fonts::system(agentBudgetFontSize), &Palette::tertiaryLabel, line);
    text->setText(progress.budgetText());
    layout->addWidget(bar, 1, Qt::AlignVCenter);
    layout->addWidget(text, 0, Qt::AlignVCenter);
    layout->addStretch(0);
    return line;
}

} // namespace

AgentProgressView::BudgetUse AgentProgressView::budgetUse(const AgentProgress& progress)
{
    const double larger = std::max(agentBudgetRatio(progress.spentUsd, progress.budgetUsd),
        agentBudgetRatio(progress.elapsedMs, progress.budgetMs));
    return {std::clamp(larger, 0.0, 1.0), larger >= agentBudgetWarning};
}

AgentProgressView::AgentProgressView(AgentProgress progress, QWidget* parent)
    : QWidget(parent)
    , progress_(std::move(progress))
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("agent-progress"));
    layout_->setContentsMargins(0, agentProgressSpacing, 0, agentProgressSpacing);
    layout_->setSpacing(0);
    rebuild();
}

void AgentProgressView::setProgress(AgentProgress progress)
{
    if (progress == progress_)
        return;
    progress_ = std::move(progress);
    rebuild();
}

void AgentProgressView::rebuild()
{
    // Deleting the old widget also deletes its rows and takes it out of layout_, so the layout
    // holds one content widget at a time. Pointers to earlier rows are invalid after this, and
    // content_ must be null or a live widget on entry.
    delete content_;
    content_ = new QWidget(this);
    auto* stack = new QVBoxLayout(content_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(agentProgressSpacing);
    stack->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    // A missing waiting flag counts as not waiting.
    if (progress_.waiting.value_or(false))
        stack->addWidget(agentWaitingRow(content_));
    // Rows go by position: two steps with the same text are still two rows.
    for (const AgentProgress::Item& item : progress_.plan)
        stack->addWidget(agentPlanRow(item, content_));
    stack->addWidget(agentBudgetLine(progress_, content_));
    layout_->addWidget(content_);
}

} // namespace keldra
