/*
 * Registers a factory that builds the shortcuts page from the shared app model.
 */
#include "search/views/SearchSettingsPages.h"

#include "app/AppModel.h"
#include "search/views/MacShortcutsSettingsView.h"
#include "settings/LaunchAtLoginModel.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

void registerSearchSettingsPages(ScreenRegistry& registry)
{
    registry.registerSettingsPage(MacSettingsSection::shortcuts, [](const MacViewEnvironment&, QWidget* parent) {
        AppModel& model = AppModel::shared();
        // The page owns its new LaunchAtLoginModel; the store and menu-bar objects are held by
        // reference and must outlive it.
        return new MacShortcutsSettingsView(model.shortcuts(), std::make_unique<LaunchAtLoginModel>(), model.menuBar(),
                                            parent);
    });
}

} // namespace keldra
