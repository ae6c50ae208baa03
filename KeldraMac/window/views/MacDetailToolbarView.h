#pragma once

#include "app/MacTab.h"
#include "app/MacViewEnvironment.h"

#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QMenu;

namespace keldra {

class MacTabBarButton;
class MacWorkBreadcrumb;

// The bar above the active tab's content: what the tab shows on the left (its title, or the work
// breadcrumb of a task shown as its plan) and the commands of that kind of item on the right:
// copying a link, favouring, moving to a workspace and moving to the trash for a chat; the same but
// favouring for a task; opening the message in Gmail for an email. It keeps nothing of its own and
// redraws from the application state whenever what it reads there changes.
//
// Commands act on the tab as drawn when they are chosen and do nothing when that tab shows no item.
// Server changes run in the background, unawaited; their failures are dropped and nothing is
// retried. Without the services, the commands that reach the server do nothing at all.
class MacDetailToolbarView : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 48;

    explicit MacDetailToolbarView(const MacViewEnvironment& env, QWidget* parent = nullptr);
    ~MacDetailToolbarView() override;

    // The title on the left; none while the work breadcrumb stands there.
    std::optional<QString> shownTitle() const;
    // The work breadcrumb, while it is shown.
    MacWorkBreadcrumb* breadcrumb() const { return breadcrumb_; }
    QAbstractButton* copyLinkButton() const;
    QAbstractButton* moreButton() const;
    QAbstractButton* gmailButton() const;
    // The chat's favourite flag as the menu shows it: its first entry among the home recents.
    bool isFavorite() const;

    // The "More" menu of the tab as drawn; none for tabs without one.
    std::unique_ptr<QMenu> makeMoreMenu();

public slots:
    void copyLink();
    // Flips the favourite flag shown: the home recents first, then the server.
    void toggleFavorite();
    // Moves the item to the workspace, or out of any with none.
    void setWorkspace(std::optional<QString> workspaceId);
    // Deletes the item on the server, then closes its tab unless it was pointed elsewhere meanwhile;
    // also when the deletion failed.
    void moveToTrash();
    void openInGmail();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();
    void renderLeft(const std::optional<MacTab>& tab);
    void renderRight(const std::optional<MacTab>& tab);
    void watchWorkList();
    void applyColors();
    void showMoreMenu();

    void copyLink(const MacTab& tab) const;
    void setFavorite(const MacTab& tab, bool isFavorite) const;
    void setWorkspace(const MacTab& tab, std::optional<QString> workspaceId) const;
    void moveToTrash(const MacTab& tab) const;
    void openInGmail(const MacTab& tab) const;
    bool isFavorite(const MacTab& tab) const;

    MacViewEnvironment env_;
    // The active tab as last drawn.
    std::optional<MacTab> drawnTab_;
    QHBoxLayout* row_;
    QWidget* title_;
    MacWorkBreadcrumb* breadcrumb_ = nullptr;
    QWidget* right_;
    MacTabBarButton* copyLink_;
    MacTabBarButton* more_;
    QAbstractButton* gmail_;
    QMetaObject::Connection workListConnection_;
};

} // namespace keldra
