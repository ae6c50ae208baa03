#include "people/views/PeopleScreens.h"

#include "app/MacTab.h"
#include "people/views/MacPersonDetailView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerPeopleScreens(ScreenRegistry& registry)
{
    registry.registerItemScreen(MacSection::person, [](const MacViewEnvironment&, const MacTab& tab,
                                                       const std::shared_ptr<MacTabSession>&, QWidget* parent) {
        return new MacPersonDetailView(*tab.itemId, parent);
    });
}

} // namespace keldra
