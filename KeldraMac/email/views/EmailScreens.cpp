/*
 * Registers the factory that builds the detail view for an email tab.
 */
#include "email/views/EmailScreens.h"

#include "app/MacTab.h"
#include "email/views/MacEmailDetailView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerEmailScreens(ScreenRegistry& registry)
{
    registry.registerItemScreen(MacSection::email, [](const MacViewEnvironment& env, const MacTab& tab,
                                                      const std::shared_ptr<MacTabSession>&, QWidget* parent) {
        // The tab must carry an item id, as it is dereferenced unchecked.
        return new MacEmailDetailView(*tab.itemId, tab.id, env, parent);
    });
}

} // namespace keldra
