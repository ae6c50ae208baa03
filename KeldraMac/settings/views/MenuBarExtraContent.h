#pragma once

#include "search/GlobalShortcutSlot.h"
#include "settings/MenuBarShortcut.h"

#include <QMenu>

#include <functional>
#include <optional>

namespace keldra {

class AuthState;
class Navigation;

// The menu of the menu-bar item: search and create through the launcher while someone is signed
// in, else signing in; then opening the main window or the settings, and quitting. Rebuilt whenever
// the signed-in state changes.
class MenuBarExtraContent : public QMenu {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> showMainWindow;
        // Shows the launcher in its search or create mode.
        std::function<void(GlobalShortcutSlot)> presentLauncher;
        std::function<void()> quit;
        // The saved shortcut of a launcher slot; none shows the item with its title alone.
        std::function<std::optional<MenuBarShortcut>(GlobalShortcutSlot)> shortcut;
    };

    MenuBarExtraContent(AuthState& authState, Navigation& navigation, Actions actions, QWidget* parent = nullptr);

    void rebuild();

private:
    void addLauncherItem(const QString& title, GlobalShortcutSlot slot);

    AuthState& authState_;
    Navigation& navigation_;
    Actions actions_;
};

} // namespace keldra
