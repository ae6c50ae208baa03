#pragma once

namespace keldra {

// What the launcher shows.
enum class LauncherMode { hidden, search, create, importFile };

// Why the launcher closed; only signedOut changes what closing does.
enum class LauncherDismissReason { cancel, resignKey, clickOutside, toggle, action, signedOut };

} // namespace keldra
