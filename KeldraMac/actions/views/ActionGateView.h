#pragma once

#include "api/models/ActionOperationalizationView.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QVBoxLayout;

namespace keldra {

class ActionNoticeLine;
class ActionSurfaceViewModel;
class PlanPrimaryButton;

// The step an action waits on before it can be previewed: connecting a provider, granting it more,
// or choosing the account or calendar it uses. A choice is saved into the action; the primary
// control starts the provider's sign-in; the guidance control hands back to the surface. An
// invitation can be copied into the user's calendar from here too.
class ActionGateView : public QWidget {
    Q_OBJECT

public:
    ActionGateView(ActionSurfaceViewModel& viewModel, ActionGatePresentation gate, std::function<void()> onGuidance,
                   QWidget* parent = nullptr);

    // "choose_account" and "choose_calendar" gates list their choices.
    static bool isChoiceGate(const ActionGatePresentation& gate);
    // The field a choice of this gate is saved into.
    static QString choiceField(const ActionGatePresentation& gate);

    const ActionGatePresentation& gate() const { return gate_; }
    // The choice rows in the list's order; empty without a list.
    const std::vector<QAbstractButton*>& choiceRows() const { return choiceRows_; }
    // The primary control; nullptr while the gate shows a choice list.
    PlanPrimaryButton* primaryButton() const { return primary_; }

private:
    QWidget* buildChoiceList();
    QWidget* buildActionRow();
    void choose(const ActionChoice& choice);
    void refresh();

    ActionSurfaceViewModel& viewModel_;
    const ActionGatePresentation gate_;
    std::function<void()> onGuidance_;
    ActionNoticeLine* notice_;
    PlanPrimaryButton* primary_ = nullptr;
    std::vector<QAbstractButton*> choiceRows_;
};

} // namespace keldra
