#pragma once

#include "core/MacSection.h"
#include "auth/Account.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace keldra {

class AppState;
class AuthState;
class LauncherController;
class MacSidebarAccountButton;
class MacSidebarItem;
class MacSidebarLauncherButton;
class Navigation;

// The narrow column at the window's left edge: a strip that drags the window, the launcher's
// compose and search buttons, the Home, Memories and Work items, and at the bottom the profile
// button (fewer than two stored accounts) or the account switcher (two or more). It changes the
// application and sign-in state only through their operations.
class MacSidebarView : public QWidget {
    Q_OBJECT

public:
    static constexpr int sidebarWidth = 80;
    static constexpr int topSpacing = 12;

    MacSidebarView(AppState& appState, AuthState& authState, LauncherController* launcher, QWidget* parent = nullptr);
    ~MacSidebarView() override;

    // Where the Work badge's count comes from: the number of work list entries that need the user.
    // Without a source there is no badge. Re-read whenever the work list changes.
    void setNeedsYouCount(std::function<int()> count);

    std::optional<MacSection> hoveredSection() const { return hoveredSection_; }
    MacSidebarItem* item(MacSection section) const;
    MacSidebarAccountButton* accountButton() const { return accountButton_; }

    // A section item's click: closes the settings overlay, then shows the section.
    void select(MacSection section);
    // The profile button's click: opens the settings overlay, or closes it when open.
    void toggleSettings();

    // The account switcher's click: pops the account menu up at the pointer.
    void showAccountMenu();
    // The menu the switcher pops up, built from the current state.
    std::unique_ptr<QMenu> makeAccountMenu();
    // Starts the switch without awaiting it; what it changes arrives through the sign-in state.
    void switchAccount(const Account& account);
    // The account's e-mail, server label and "Sign in again", those present, joined by " · ".
    static std::optional<QString> accountSubtitle(const Account& account);
    // Loads every stored account's picture for the menu, one after the other.
    QCoro::Task<void> loadFaces();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    void renderAccountArea();
    void refreshCount();
    void watchWorkList();
    void setHoveredSection(std::optional<MacSection> section);
    // Restarts the picture task when the stored pictures changed while the switcher is shown.
    void followFaces();
    void stopFaces();

    QPointer<AppState> appState_;
    QPointer<Navigation> navigation_;
    QPointer<AuthState> authState_;
    QPointer<LauncherController> launcher_;
    std::function<int()> needsYouCount_;
    std::optional<MacSection> hoveredSection_;
    std::map<MacSection, MacSidebarItem*> items_;
    MacSidebarLauncherButton* compose_;
    MacSidebarLauncherButton* search_;
    MacSidebarAccountButton* accountButton_;
    QMetaObject::Connection workListConnection_;
    // The pictures the running picture task was started for; none while no task runs.
    std::optional<std::vector<std::optional<QString>>> facesKey_;
    int facesGeneration_ = 0;
};

} // namespace keldra
