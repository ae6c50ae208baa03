/*
 * Gives the registry a factory that builds the profile page on demand, with the navigation,
 * sign-in state and API client of the environment passed in.
 */
#include "auth/views/AuthSettingsPages.h"

#include "app/MacViewEnvironment.h"
#include "auth/views/MacProfileSettingsView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerAuthSettingsPages(ScreenRegistry& registry)
{
    registry.registerSettingsPage(MacSettingsSection::profile, [](const MacViewEnvironment& env, QWidget* parent) {
        return new MacProfileSettingsView(env.navigation, env.authState, env.apiClient(), parent);
    });
}

} // namespace keldra
