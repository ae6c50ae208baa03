/*
 * Fills the registry's memories section with three factories: one for the list, one for the start
 * screen and one for the screen of a single item. Each factory runs when its screen is built and
 * draws what that needs from the environment it is handed.
 */
#include "memories/views/MemoriesScreens.h"

#include "app/MacTab.h"
#include "app/MacViewEnvironment.h"
#include "memories/views/MacMemoriesEmptyView.h"
#include "memories/views/MacMemoriesListView.h"
#include "memories/views/MacMemoryDetailView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerMemoriesScreens(ScreenRegistry& registry)
{
    registry.registerList(MacSection::memories, [](const MacViewEnvironment& env, QWidget* parent) {
        // The getters hold their own copy of env, so they outlive this call and ask for the client
        // and sync manager afresh each time.
        return new MacMemoriesListView({env.appState, [env] { return env.apiClient(); },
                                        [env] { return env.shapeSyncManager(); }, env.imports},
                                       parent);
    });
    registry.registerStartScreen(MacSection::memories, [](const MacViewEnvironment& env, QWidget* parent) {
        return new MacMemoriesEmptyView(env.defaults, env.appState, env.imports, nullptr, parent);
    });
    registry.registerItemScreen(MacSection::memories, [](const MacViewEnvironment& env, const MacTab& tab,
                                                         const std::shared_ptr<MacTabSession>& session,
                                                         QWidget* parent) {
        // Requires a tab that carries an item id, since it is dereferenced directly.
        return new MacMemoryDetailView(env, *tab.itemId, tab.id, session, true, parent);
    });
}

} // namespace keldra
