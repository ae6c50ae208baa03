#include "logging/views/DebugScreens.h"

#include "logging/views/MacDebugInspectorView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerDebugScreens(ScreenRegistry& registry)
{
    registry.registerStartScreen(MacSection::debug, [](const MacViewEnvironment&, QWidget* parent) {
        return new MacDebugInspectorView(parent);
    });
    registry.registerItemScreen(MacSection::debug, [](const MacViewEnvironment&, const MacTab&,
                                                      const std::shared_ptr<MacTabSession>&, QWidget* parent) {
        return new MacDebugInspectorView(parent);
    });
}

} // namespace keldra
