/*
 * Registers a factory that builds a new Updates page, tied to the environment's sign-in state and
 * the one shared updater, whenever the registry calls it.
 */
#include "launch/views/LaunchSettingsPages.h"

#include "app/MacViewEnvironment.h"
#include "launch/DirectUpdater.h"
#include "launch/views/MacUpdatesSettingsView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerLaunchSettingsPages(ScreenRegistry& registry)
{
    registry.registerSettingsPage(MacSettingsSection::updates, [](const MacViewEnvironment& env, QWidget* parent) {
        return new MacUpdatesSettingsView(env.authState, DirectUpdater::shared(), parent);
    });
}

} // namespace keldra
