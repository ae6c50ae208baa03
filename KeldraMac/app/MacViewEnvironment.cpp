/*
 * Gives views one bundle of references to the app's parts and looks up services through the
 * composition root at each call. Nothing is cached, so a service that appears after the bundle was
 * copied is found by the next call.
 */
#include "app/MacViewEnvironment.h"

#include "app/AppDependencies.h"
#include "app/AppState.h"
#include "storage/AppDatabase.h"
#include "sync/ShapeSyncManager.h"

namespace keldra {

namespace {

const AppDependencies* compositionRoot(const MacViewEnvironment::Dependencies& deps)
{
    // Calling an empty std::function would throw, so an unset deps counts as no root.
    return deps ? deps() : nullptr;
}

} // namespace

// The initializers read the parameters, not the members of the same name. The members without a
// parameter here keep their defaults until the creator sets them.
MacViewEnvironment::MacViewEnvironment(AppState& appState, AuthState& authState, Defaults& defaults,
                                       Dependencies deps, ImportCoordinator* imports, LauncherController* launcher)
    : appState(appState)
    , navigation(appState.navigation())
    , account(appState.account())
    , authState(authState)
    , defaults(defaults)
    , deps(std::move(deps))
    , imports(imports)
    , launcher(launcher)
{
}

std::shared_ptr<APIClient> MacViewEnvironment::apiClient() const
{
    const AppDependencies* root = compositionRoot(deps);
    return root ? root->apiClient() : nullptr;
}

std::shared_ptr<ShapeSyncManager> MacViewEnvironment::shapeSyncManager() const
{
    const AppDependencies* root = compositionRoot(deps);
    return root ? root->shapeSyncManager() : nullptr;
}

std::shared_ptr<DatabasePool> MacViewEnvironment::databasePool() const
{
    // Each link may be missing: no root, no sync manager or no database all end in null.
    const std::shared_ptr<ShapeSyncManager> sync = shapeSyncManager();
    const std::shared_ptr<AppDatabase> database = sync ? sync->database() : nullptr;
    return database ? database->dbQueue() : nullptr;
}

AssetsService* MacViewEnvironment::assetsService() const
{
    const AppDependencies* root = compositionRoot(deps);
    // The pointer is borrowed: the caller takes no share in the service's lifetime.
    return root ? root->assetsService().get() : nullptr;
}

TasksService* MacViewEnvironment::tasksService() const
{
    const AppDependencies* root = compositionRoot(deps);
    return root ? root->tasksService().get() : nullptr;
}

} // namespace keldra
