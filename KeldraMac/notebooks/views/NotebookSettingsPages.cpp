/*
 * Each page is registered as a factory under its settings section, and the registry calls it with
 * an environment and a parent to make the widget.
 */
#include "notebooks/views/NotebookSettingsPages.h"

#include "app/MacViewEnvironment.h"
#include "codebase/CodebaseDesignController.h"
#include "notebooks/NotebookSetupStore.h"
#include "notebooks/views/MacAboutSettingsView.h"
#include "notebooks/views/NotebookSetupSettingsView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerNotebookSettingsPages(ScreenRegistry& registry)
{
    // The empty picker makes the view create its own folder dialog, and the cast gives null for
    // another kind of controller, which the view accepts.
    registry.registerSettingsPage(MacSettingsSection::setup, [](const MacViewEnvironment& env, QWidget* parent) {
        return new NotebookSetupSettingsView(env.apiClient(), NotebookSetupStore::shared(), {},
                                             dynamic_cast<CodebaseDesignController*>(env.codebase), parent);
    });
    // About sits with the block viewer, whose fixtures it shows.
    registry.registerSettingsPage(MacSettingsSection::about, [](const MacViewEnvironment&, QWidget* parent) {
        return new MacAboutSettingsView(parent);
    });
}

} // namespace keldra
