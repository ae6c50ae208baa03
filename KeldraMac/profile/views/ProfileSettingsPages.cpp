/*
 * Registers a factory, so the experimental page is built when the registry calls it, with the
 * environment and parent given then.
 */
#include "profile/views/ProfileSettingsPages.h"

#include "profile/views/MacExperimentalSettingsView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerProfileSettingsPages(ScreenRegistry& registry)
{
    registry.registerSettingsPage(MacSettingsSection::experimental, [](const MacViewEnvironment& env, QWidget* parent) {
        return new MacExperimentalSettingsView(env, parent);
    });
}

} // namespace keldra
