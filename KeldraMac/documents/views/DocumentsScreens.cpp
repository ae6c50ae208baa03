/*
 * Hands the registry factories rather than finished widgets: the work and write sections share one
 * empty start view, while an item's detail view is registered for write alone and is built from
 * the tab, its session and the services in the environment.
 */
#include "documents/views/DocumentsScreens.h"

#include "app/MacTab.h"
#include "app/MacViewEnvironment.h"
#include "documents/views/MacDocumentDetailView.h"
#include "documents/views/MacDocumentsEmptyView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerDocumentsScreens(ScreenRegistry& registry)
{
    for (const MacSection section : {MacSection::work, MacSection::write}) {
        registry.registerStartScreen(
            section, [](const MacViewEnvironment& env, QWidget* parent) { return new MacDocumentsEmptyView(env.appState, parent); });
    }
    // The factory dereferences tab.itemId, so it has to be run for a tab that holds an item.
    registry.registerItemScreen(MacSection::write, [](const MacViewEnvironment& env, const MacTab& tab,
                                                      const std::shared_ptr<MacTabSession>& session, QWidget* parent) {
        return new MacDocumentDetailView(env.defaults, *tab.itemId, tab.id, session, true, parent,
                                         {env.apiClient(), env.shapeSyncManager(), &env.appState, nullptr,
                                          &env.authState, env.deps, env.codebase});
    });
}

} // namespace keldra
