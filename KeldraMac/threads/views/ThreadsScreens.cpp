/*
 * Registers the factory that builds a thread's screen for a tab in the read section. The
 * controller gets a source of services rather than the services themselves, then moves into the
 * view, and the sections are attached to that view last. When a sync manager exists, its database
 * changes are passed on to the controller.
 */
#include "threads/views/ThreadsScreens.h"

#include "app/AppDependencies.h"
#include "app/MacTab.h"
#include "app/MacViewEnvironment.h"
#include "sync/ShapeSyncManager.h"
#include "threads/ThreadDetailFetching.h"
#include "threads/ThreadDetailScreenController.h"
#include "threads/views/MacThreadDetailSections.h"
#include "threads/views/MacThreadDetailView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

namespace {

// Read each time the screen asks: the services come with sign-in and the database with the account.
ThreadDetailScreenController::ServicesSource threadScreenServices(const MacViewEnvironment& env)
{
    // Captures its own copy of deps, not the environment reference, because it runs after this
    // function has returned. Without dependencies or an API client there are no services; with a
    // client but no sync manager there are, and their database is null.
    return [deps = env.deps]() -> std::optional<ThreadDetailScreenController::Services> {
        const AppDependencies* found = deps ? deps() : nullptr;
        if (!found || !found->apiClient())
            return std::nullopt;
        return ThreadDetailScreenController::Services{
            found->apiClient(), std::make_shared<APIThreadDetailFetcher>(found->apiClient()),
            found->shapeSyncManager() ? found->shapeSyncManager()->database() : nullptr};
    };
}

} // namespace

void registerThreadsScreens(ScreenRegistry& registry)
{
    registry.registerItemScreen(MacSection::read, [](const MacViewEnvironment& env, const MacTab& tab,
                                                     const std::shared_ptr<MacTabSession>& session, QWidget* parent) {
        // The tab must carry an item id, as it is dereferenced here.
        auto controller = std::make_unique<ThreadDetailScreenController>(env.appState, threadScreenServices(env),
                                                                         *tab.itemId, tab.id, session);
        if (const std::shared_ptr<ShapeSyncManager> sync = env.shapeSyncManager()) {
            // Moving the unique_ptr into the view below leaves the controller at the same address,
            // so this connection stays valid.
            QObject::connect(sync.get(), &ShapeSyncManager::databaseChanged, controller.get(),
                             &ThreadDetailScreenController::servicesChanged);
        }
        auto* view = new MacThreadDetailView(env.defaults, std::move(controller), parent);
        new MacThreadDetailSections(*view, env);
        return view;
    });
}

} // namespace keldra
