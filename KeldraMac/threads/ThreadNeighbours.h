#pragma once

#include "threads/MacThreadScope.h"

#include <QString>

#include <optional>

namespace keldra {

class AppState;
class ThreadsViewModel;

// The Threads before and after one in the list order of the tab's home scope.
using ThreadNeighbours = MacThreadNeighbors;

// Shows the neighbour in the active tab, titled as its list row or "Thread" when the list has no
// such row. Nothing happens without an id.
void openNeighbourThread(AppState& state, const ThreadsViewModel& threads, const std::optional<QString>& threadId);

} // namespace keldra
