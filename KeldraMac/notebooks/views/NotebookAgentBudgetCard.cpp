/*
 * Shows the notebook agent's budget and passes the user's changes to a NotebookAgentBudgetSetting,
 * which holds the values. Steps and saves go to the setting; its changed signal comes back to
 * sync, which writes the labels, the buttons' states and the problem text. The card stores no
 * budget of its own, so what it shows is what the setting last reported.
 */
#include "notebooks/views/NotebookAgentBudgetCard.h"

#include "core/Detached.h"
#include "notebooks/NotebookAgentBudgetSetting.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ValueStepper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace keldra {

NotebookAgentBudgetCard::NotebookAgentBudgetCard(std::shared_ptr<APIClient> client, QWidget* parent)
    : MacSettingsCard(QStringLiteral("NOTEBOOK AGENT"), parent)
    , setting_(new NotebookAgentBudgetSetting(std::move(client), this))
    , usd_(new ValueStepper(QStringLiteral("notebook-budget.usd"), this))
    , minutes_(new ValueStepper(QStringLiteral("notebook-budget.minutes"), this))
    , save_(new QPushButton(QStringLiteral("Save"), this))
    , problem_(PaletteWidgets::text(QStringLiteral("notebook-budget.problem"), Fonts::system(12), &Palette::accent, this))
{
    setObjectName(QStringLiteral("notebook-budget"));
    save_->setObjectName(QStringLiteral("notebook-budget.save"));
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(usd_);
    row->addWidget(minutes_);
    row->addStretch(1);
    row->addWidget(save_);
    content().addLayout(row);

    auto* explanation = PaletteWidgets::paragraph(
        QStringLiteral("notebook-budget.explanation"),
        QStringLiteral("What the AI may spend, and how long it may work, on one notebook task: a question in a "
                       "notebook's chat, a new notebook, or /python in chat. When it is nearly used, the AI finishes "
                       "the step in hand and says what is left."),
        Fonts::system(12), &Palette::mutedInk, this);
    content().addWidget(explanation);
    problem_->setWordWrap(true);
    content().addWidget(problem_);

    // The steppers do not change their own labels here. A step shows once the setting reports
    // changed and sync runs.
    connect(usd_, &ValueStepper::stepped, setting_, &NotebookAgentBudgetSetting::stepUsd);
    connect(minutes_, &ValueStepper::stepped, setting_, &NotebookAgentBudgetSetting::stepMinutes);
    // Each save runs to its end; a card gone by then drops the outcome with the setting.
    connect(save_, &QPushButton::clicked, setting_,
            [setting = setting_] { detach([setting] { return setting->save(); }, QStringLiteral("NotebookAgentBudget")); });
    connect(setting_, &NotebookAgentBudgetSetting::changed, this, &NotebookAgentBudgetCard::sync);
    // Fills the controls from the setting's first values, before any load has answered.
    sync();
}

void NotebookAgentBudgetCard::showEvent(QShowEvent* event)
{
    MacSettingsCard::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window
    // returns. It starts no load, so coming back to the window does not fetch again.
    if (!event->spontaneous())
        detach([setting = setting_] { return setting->load(); }, QStringLiteral("NotebookAgentBudget"));
}

// Rewrites every control from the setting and keeps no state between calls, so it may run at any
// time and any number of times.
void NotebookAgentBudgetCard::sync()
{
    using Setting = NotebookAgentBudgetSetting;
    const NotebookAgentBudget& budget = setting_->budget();
    usd_->setLabel(Setting::usdLabel(budget.usd));
    // The steps are asked in both directions from the current value, so a stepper at an end of its
    // range loses just the button that would leave it.
    usd_->setCanStep(Setting::usdSteps.canStep(budget.usd, -1), Setting::usdSteps.canStep(budget.usd, 1));
    minutes_->setLabel(Setting::minutesLabel(budget.minutes));
    minutes_->setCanStep(Setting::minuteSteps.canStep(budget.minutes, -1),
                         Setting::minuteSteps.canStep(budget.minutes, 1));
    save_->setEnabled(setting_->canSave());
    problem_->setText(setting_->problem().value_or(QString()));
    // Hidden without a problem, so that the empty label takes no room in the card.
    problem_->setVisible(setting_->problem().has_value());
}

} // namespace keldra
