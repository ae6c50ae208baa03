/*
 * Ties the calendars section of the settings to a factory that builds its view from the
 * environment and parent passed in.
 */
#include "providers/views/ProviderSettingsPages.h"

#include "providers/views/MacCalendarsSettingsView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerProviderSettingsPages(ScreenRegistry& registry)
{
    registry.registerSettingsPage(MacSettingsSection::calendars, [](const MacViewEnvironment& env, QWidget* parent) {
        return new MacCalendarsSettingsView(env, parent);
    });
}

} // namespace keldra
