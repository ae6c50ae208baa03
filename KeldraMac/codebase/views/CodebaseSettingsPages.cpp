/*
 * Registers two functions that build settings pages, so a page and what it needs are made when the
 * registry calls for it and not at registration.
 */
#include "codebase/views/CodebaseSettingsPages.h"

#include "app/MacViewEnvironment.h"
#include "codebase/BundledCLI.h"
#include "codebase/views/MacAssistantsSettingsView.h"
#include "codebase/views/MacActivityPane.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerCodebaseSettingsPages(ScreenRegistry& registry, PipelinesPageBuilder pipelines)
{
    registry.registerSettingsPage(MacSettingsSection::activity, [pipelines = std::move(pipelines)](
                                                                     const MacViewEnvironment& env, QWidget* parent) {
        // Holds the environment by reference, so it must live as long as the pane may still build
        // this tab; the builder is copied.
        auto tab = [&env, pipelines](QWidget* tabParent) { return pipelines(env, tabParent); };
        return new MacActivityPane(tab, env.shapeSyncManager(), parent);
    });
    registry.registerSettingsPage(MacSettingsSection::assistants, [](const MacViewEnvironment&, QWidget* parent) {
        // Looked up for each new page. Without an installed tool the page gets an empty value.
        const std::optional<BundledCLI> tool = BundledCLI::locateInstalled();
        return new MacAssistantsSettingsView(tool ? std::optional(tool->executable) : std::nullopt, parent);
    });
}

} // namespace keldra
