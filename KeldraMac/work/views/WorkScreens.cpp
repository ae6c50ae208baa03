#include "work/views/WorkScreens.h"

#include "ui/ScreenRegistry.h"
#include "work/views/MacWorkListView.h"

namespace keldra {

void registerWorkScreens(ScreenRegistry& registry)
{
    registry.registerList(MacSection::work,
                          [](const MacViewEnvironment& env, QWidget* parent) { return new MacWorkListView(env, parent); });
}

} // namespace keldra
