#pragma once

#include <QString>

#include <memory>

namespace keldra {

class ActionSurfaceViewModel;

// A sheet's item for the email intent panel of one action: keyed by the task and action, so two
// models of the same action present as the same item.
struct EmailIntentPresentation {
    std::shared_ptr<ActionSurfaceViewModel> model;

    // The task id followed directly by the action id (nothing without one).
    QString id() const;

    bool operator==(const EmailIntentPresentation& other) const { return id() == other.id(); }
};

} // namespace keldra
