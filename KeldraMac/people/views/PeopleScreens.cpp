#include "people/views/PeopleScreens.h"

#include "app/MacTab.h"
#include "people/views/MacPersonDetailView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerPeopleScreens(ScreenRegistry& registry)
{
    registry.registerItemScreen(MacSection::person, [](const MacViewEnvironment& env, const MacTab& tab,
                                                       const std::shared_ptr<MacTabSession>&, QWidget* parent) {
        return new MacPersonDetailView(env, *tab.itemId, parent);
    });
}

} // namespace keldra
