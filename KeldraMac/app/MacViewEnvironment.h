#pragma once

#include <functional>

namespace keldra {

class AppDependencies;
class AppState;
class AuthState;
class Defaults;
class ImportCoordinator;
class LauncherController;

// What the main window's views read from around them: the navigation and sign-in state, the
// defaults, and, where the program has them, the services, the imports and the launcher. Views keep
// a copy; everything it names outlives the window.
struct MacViewEnvironment {
    AppState& appState;
    AuthState& authState;
    Defaults& defaults;
    // The composition root, read when used: none before the program has started.
    std::function<const AppDependencies*()> deps;
    ImportCoordinator* imports = nullptr;
    LauncherController* launcher = nullptr;

    const AppDependencies* dependencies() const { return deps ? deps() : nullptr; }
};

} // namespace keldra
