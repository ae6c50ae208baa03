/*
 * Fills a QMenu from the signed-in state, through a rebuild that clears it and creates its items
 * afresh. The rebuild runs at construction, when the authentication state changes and just before
 * the menu shows. Triggered items go out through the callbacks in Actions or to Navigation. Both
 * references are kept, not copied, so their objects must outlive the menu.
 */
#include "settings/views/MenuBarExtraContent.h"

#include "app/Navigation.h"
#include "auth/AuthState.h"

namespace keldra {

MenuBarExtraContent::MenuBarExtraContent(AuthState& authState, Navigation& navigation, Actions actions,
                                         QWidget* parent)
    : QMenu(parent)
    , authState_(authState)
    , navigation_(navigation)
    , actions_(std::move(actions))
{
    setObjectName(QStringLiteral("menu-bar-extra"));
    connect(&authState_, &AuthState::isAuthenticatedChanged, this, &MenuBarExtraContent::rebuild);
    // The saved shortcuts may have changed since the menu was last shown.
    connect(this, &QMenu::aboutToShow, this, &MenuBarExtraContent::rebuild);
    rebuild();
}

void MenuBarExtraContent::rebuild()
{
    // Deletes the actions the menu owns, so a QAction pointer from an earlier build must not be
    // kept.
    clear();
    // Copied into the handlers below; the callback is tested when an item is triggered, and an
    // unset one does nothing.
    const auto showMainWindow = [this] {
        if (actions_.showMainWindow)
            actions_.showMainWindow();
    };
    if (authState_.isAuthenticated()) {
        addLauncherItem(QStringLiteral("Search Keldra…"), GlobalShortcutSlot::search);
        addLauncherItem(QStringLiteral("Create New…"), GlobalShortcutSlot::create);
        addSeparator();
        addAction(QStringLiteral("Open Keldra"), this, showMainWindow);
    } else {
        addAction(QStringLiteral("Sign in to Keldra"), this, showMainWindow);
    }
    addAction(QStringLiteral("Settings…"), this, [this, showMainWindow] {
        showMainWindow();
        navigation_.openSettings();
    });
    addSeparator();
    QAction* quit = addAction(QStringLiteral("Quit Keldra"), this, [this] {
        if (actions_.quit)
            actions_.quit();
    });
    quit->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Q));
}

void MenuBarExtraContent::addLauncherItem(const QString& title, GlobalShortcutSlot slot)
{
    // An unset callback counts as no saved shortcut, so the item still appears.
    const auto saved = actions_.shortcut ? actions_.shortcut(slot) : std::nullopt;
    const MenuBarLauncherItem item = launcherItem(title, saved);
    QAction* action = addAction(item.title, this, [this, slot] {
        if (actions_.presentLauncher)
            actions_.presentLauncher(slot);
    });
    if (item.keys)
        action->setShortcut(*item.keys);
}

} // namespace keldra
