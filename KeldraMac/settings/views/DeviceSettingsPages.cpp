/*
 * Gives the registry a factory that builds the display page under the parent it is handed.
 */
#include "settings/views/DeviceSettingsPages.h"

#include "settings/views/MacDisplaySettingsView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerDeviceSettingsPages(ScreenRegistry& registry)
{
    registry.registerSettingsPage(MacSettingsSection::display, [](const MacViewEnvironment&, QWidget* parent) {
        return new MacDisplaySettingsView(parent);
    });
}

} // namespace keldra
