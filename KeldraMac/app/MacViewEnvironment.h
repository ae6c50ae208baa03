#pragma once

#include <functional>
#include <memory>

class QObject;

namespace keldra {

class APIClient;
class AccountState;
class AppDependencies;
class AppState;
class AssetsService;
class AuthState;
class CacheManager;
class CodebaseDesignCapability;
class DatabasePool;
class Defaults;
class ImportCoordinator;
class LauncherController;
class Navigation;
class ShapeSyncManager;
class TasksService;

// What the main window's views read from around them, by part, so that a view takes and includes
// only the parts it uses: the tabs and history, the navigation, the account's side, the sign-in
// state, the defaults and, where the program has them, the services, the imports and the launcher.
// Views keep a copy; everything it names outlives the window.
struct MacViewEnvironment {
    // The composition root, read when used: none before the program has started.
    using Dependencies = std::function<const AppDependencies*()>;
    // Calls `changed` whenever the composition root comes or goes, for as long as the receiver lives.
    using DependenciesWatch = std::function<void(QObject* receiver, std::function<void()> changed)>;

    // The navigation and the account's side are the app state's own parts.
    MacViewEnvironment(AppState& appState, AuthState& authState, Defaults& defaults, Dependencies deps = {},
                       ImportCoordinator* imports = nullptr, LauncherController* launcher = nullptr);

    // The tabs and the history; the features hang the models their screens share on it.
    AppState& appState;
    Navigation& navigation;
    AccountState& account;
    AuthState& authState;
    Defaults& defaults;
    Dependencies deps;
    // None where the composition root never comes later.
    DependenciesWatch watchDeps;
    ImportCoordinator* imports;
    LauncherController* launcher;
    // The connected codebases the chats ask and show Codex activity from; none where the program
    // has none.
    CodebaseDesignCapability* codebase = nullptr;
    // The model cache the window hands down to its screens; none where it hands down none.
    std::shared_ptr<CacheManager> cacheManager;

    // The composition root's services; none before the program has started.
    std::shared_ptr<APIClient> apiClient() const;
    std::shared_ptr<ShapeSyncManager> shapeSyncManager() const;
    // The account's database; none while no account's database is bound.
    std::shared_ptr<DatabasePool> databasePool() const;
    AssetsService* assetsService() const;
    TasksService* tasksService() const;
};

} // namespace keldra
