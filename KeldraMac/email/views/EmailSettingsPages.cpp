/*
 * Registers the factory that builds the email settings page, with the parent given by the caller.
 */
#include "email/views/EmailSettingsPages.h"

#include "email/views/MacEmailSettingsView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerEmailSettingsPages(ScreenRegistry& registry)
{
    registry.registerSettingsPage(MacSettingsSection::email, [](const MacViewEnvironment& env, QWidget* parent) {
        return new MacEmailSettingsView(env, parent);
    });
}

} // namespace keldra
