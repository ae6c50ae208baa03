#pragma once

#include <functional>

class QWidget;

namespace keldra {

class ActionSurfaceViewModel;

// Builds the drafting step the email intent panel shows for an action's model. The task plan
// screens own that step and the account's services it writes through, so whoever presents the
// surface hands one in; the action views never reach up for it.
using EmailDraftingStep = std::function<QWidget*(ActionSurfaceViewModel& model, QWidget* parent)>;

} // namespace keldra
