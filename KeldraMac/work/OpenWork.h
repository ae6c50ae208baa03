#pragma once

#include "work/WorkTarget.h"

namespace keldra {

class AppState;

// Opens what a work target stands for in a tab: the chosen document, else the task's plan, else the
// row's own document.
void openWork(const WorkTarget& target, AppState& appState);

} // namespace keldra
