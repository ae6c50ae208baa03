#include "threads/views/ThreadsScreens.h"

#include "app/MacTab.h"
#include "app/MacViewEnvironment.h"
#include "threads/views/MacThreadDetailView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerThreadsScreens(ScreenRegistry& registry)
{
    registry.registerItemScreen(MacSection::read, [](const MacViewEnvironment& env, const MacTab& tab,
                                                     const std::shared_ptr<MacTabSession>& session, QWidget* parent) {
        return new MacThreadDetailView(env.defaults, *tab.itemId, tab.id, session, parent);
    });
}

} // namespace keldra
