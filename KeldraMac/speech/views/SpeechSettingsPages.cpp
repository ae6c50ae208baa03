/*
 * Registers a factory for the models section that builds a new pane, on the shared manager, under
 * the given parent.
 */
#include "speech/views/SpeechSettingsPages.h"

#include "speech/views/MacModelsSettingsView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerSpeechSettingsPages(ScreenRegistry& registry)
{
    registry.registerSettingsPage(MacSettingsSection::models, [](const MacViewEnvironment&, QWidget* parent) {
        return new MacModelsSettingsView(parent);
    });
}

} // namespace keldra
