// What the menu commands do beyond a single call: imports, a new tab and stepping through tabs.

#include "app/KeldraMacApp.h"

#include "app/AppModel.h"
#include "app/AppState.h"
#include "app/Navigation.h"

#include <algorithm>


namespace keldra {

void KeldraMacApp::importFromMenu(ImportMenuChoice choice)
{
    if (!model_.authState().isAuthenticated())
        return;
    // Leaves settings first, so the import does not start behind an open settings page.
    model_.appState().navigation().setSettingsSection(std::nullopt);
    model_.imports().choose(choice);
}

void KeldraMacApp::newTab()
{
    AppState& state = model_.appState();
    state.navigation().setSettingsSection(std::nullopt);
    // The new tab follows the selected sidebar section, except that work opens an empty document
    // in the write section. Sections not listed here fall back to a home tab.
    switch (state.navigation().selectedSection()) {
    case MacSection::memories:
        state.openTab(MacSection::memories, std::nullopt, QStringLiteral("Memories"), MacViewHint::default_);
        return;
    case MacSection::work:
        state.openTab(MacSection::write, std::nullopt, QStringLiteral("New Document"), MacViewHint::default_);
        return;
    case MacSection::debug:
        state.openTab(MacSection::debug, std::nullopt, QStringLiteral("Inspector"), MacViewHint::default_);
        return;
    default:
        state.openTab(MacSection::home, std::nullopt, QStringLiteral("Home"), MacViewHint::default_);
        return;
    }
}

void KeldraMacApp::cycleTab(int step)
{
    AppState& state = model_.appState();
    if (!state.activeTabId())
        return;
    const QList<MacTab>& tabs = state.tabs();
    const auto found = std::find_if(tabs.begin(), tabs.end(),
                                    [&](const MacTab& tab) { return tab.id == *state.activeTabId(); });
    // An active id that matches no tab changes nothing. This also covers an empty list, so the
    // count used as divisor below is at least 1.
    if (found == tabs.end())
        return;
    const qsizetype count = tabs.size();
    // Adding count keeps the left side from going negative, as % keeps the sign in C++. With 3
    // tabs, stepping -1 from index 0 gives (0 - 1 + 3) % 3 = 2, and +1 from index 2 gives 6 % 3 =
    // 0. The step must not be below -count.
    const qsizetype index = ((found - tabs.begin()) + step + count) % count;
    state.selectTab(tabs.at(index).id);
}

} // namespace keldra
