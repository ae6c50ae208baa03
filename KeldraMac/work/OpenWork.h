#pragma once

#include "app/MacContainerOrigin.h"
#include "work/WorkTarget.h"

#include <optional>

namespace keldra {

class AppState;

// Opens what a work target stands for in place: a work item's Thread, a task's plan or document
// in the tab of its plan container, else the document itself. No origin means the work list.
void openWork(const WorkTarget& target, AppState& appState, const std::optional<MacContainerOrigin>& origin = std::nullopt);
// Opens the target in a tab of its own; a tab already showing it is selected instead.
void openWorkInNewTab(const WorkTarget& target, AppState& appState);
// Opens the row's Thread in a tab of its own; nothing without one.
void openWorkThread(const WorkRow& row, AppState& appState);

} // namespace keldra
