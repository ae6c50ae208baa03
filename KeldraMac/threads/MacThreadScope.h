#pragma once

#include "threads/ThreadTrack.h"

#include <vector>

namespace keldra {

// The scopes the home list narrows its Threads to; each tab keeps its own.
enum class MacThreadScope { all, action, other, resolved, archived };

namespace mac_thread_scope {
// The tracks the home list shows under the scope, in display order: for all, the action, other and
// resolved runs one after the other; archived Threads come from the archived list, so none here.
std::vector<ThreadTrack> tracks(MacThreadScope scope, const std::vector<ThreadTrack>& threads);
} // namespace mac_thread_scope

} // namespace keldra
