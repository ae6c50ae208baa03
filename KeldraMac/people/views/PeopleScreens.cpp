/*
 * Connects the person section of the tabs with its view, handing over the shared contacts and page
 * cache.
 */
#include "people/views/PeopleScreens.h"

#include "app/MacTab.h"
#include "app/MacViewEnvironment.h"
#include "people/ContactsStore.h"
#include "people/PersonPageCache.h"
#include "people/views/MacPersonDetailView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerPeopleScreens(ScreenRegistry& registry)
{
    registry.registerItemScreen(MacSection::person, [](const MacViewEnvironment& env, const MacTab& tab,
                                                       const std::shared_ptr<MacTabSession>&, QWidget* parent) {
        // The client is passed as a function and asked at each preparation, so a page made before
        // there is one can find it later.
        return new MacPersonDetailView(*tab.itemId,
                                       {env.appState, [env] { return env.apiClient(); }, ContactsStore::shared(),
                                        PersonPageCache::shared()},
                                       parent);
    });
}

} // namespace keldra
