/*
 * Registers the same inspector view as the debug section's start screen and as its item screen;
 * each factory call builds a new one. The item factory ignores its tab and session, so neither
 * affects what is shown.
 */
#include "logging/views/DebugScreens.h"

#include "logging/views/MacDebugInspectorView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerDebugScreens(ScreenRegistry& registry)
{
    registry.registerStartScreen(MacSection::debug, [](const MacViewEnvironment& env, QWidget* parent) {
        return new MacDebugInspectorView(env, parent);
    });
    registry.registerItemScreen(MacSection::debug, [](const MacViewEnvironment& env, const MacTab&,
                                                      const std::shared_ptr<MacTabSession>&, QWidget* parent) {
        return new MacDebugInspectorView(env, parent);
    });
}

} // namespace keldra
