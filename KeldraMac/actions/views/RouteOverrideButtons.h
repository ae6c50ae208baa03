#pragma once

#include "api/models/ActionOperationalizationView.h"

#include <QWidget>

namespace keldra {

class ActionSurfaceViewModel;
class PlanSecondaryButton;

// "Make a plan" and "Do this directly", each only when the backend offers that route; a press asks
// the model to decide the action again with that route. Empty, it takes no room.
class RouteOverrideButtons : public QWidget {
    Q_OBJECT

public:
    RouteOverrideButtons(ActionSurfaceViewModel& viewModel, ActionRouteOverrides overrides, QWidget* parent = nullptr);

    // The override value each button sends.
    static constexpr char planOverride[] = "plan";
    static constexpr char directOverride[] = "direct";

    PlanSecondaryButton* makeAPlanButton() const { return makeAPlan_; }
    PlanSecondaryButton* doDirectlyButton() const { return doDirectly_; }

private:
    void choose(const QString& route);

    ActionSurfaceViewModel& viewModel_;
    PlanSecondaryButton* makeAPlan_ = nullptr;
    PlanSecondaryButton* doDirectly_ = nullptr;
};

} // namespace keldra
