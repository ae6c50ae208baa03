// The sidebar's account switcher: the account menu, switching, and the pictures the menu shows.

#include "window/views/MacSidebarView.h"

#include "app/AppModel.h"
#include "app/Navigation.h"
#include "auth/AuthState.h"
#include "core/Detached.h"
#include "ui/Labels.h"
#include "ui/MacShellColors.h"
#include "ui/Symbols.h"
#include "window/views/AccountFaces.h"
#include "window/views/MacSidebarAccountButton.h"

#include <QCursor>
#include <QMenu>

namespace keldra {

namespace {

constexpr char accountMenuTag[] = "MacSidebarView";

// Stands for the pictures to load: followFaces compares it, so a changed picture, order or number
// of accounts starts a new load, while a changed name does not. An account without a picture keeps
// its place as an empty entry.
std::vector<std::optional<QString>> pictureKey(const AccountList& list)
{
    std::vector<std::optional<QString>> key;
    for (const Account& account : list.accounts)
        key.push_back(account.picture);
    return key;
}

} // namespace

// Joins what is known in a fixed order: an account with a server label that needs sign-in but has
// no email gives the label, then "Sign in again". With nothing to tell it returns no value, and
// the menu row gets no tab.
std::optional<QString> MacSidebarView::accountSubtitle(const Account& account)
{
    QStringList parts;
    if (account.email)
        parts << *account.email;
    if (const std::optional<QString> server = account.serverLabel())
        parts << *server;
    if (account.needsSignIn)
        parts << QStringLiteral("Sign in again");
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

// The caller owns the menu and gets one even when navigation_ or authState_ is null, then with no
// entries.
std::unique_ptr<QMenu> MacSidebarView::makeAccountMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("sidebar-account-menu"));
    menu->setToolTipsVisible(true);
    if (!navigation_ || !authState_)
        return menu;
    const AccountList& list = authState_->accountList();
    // Stays empty while signed out, so no row is checked and each one can be chosen unless a
    // blocker applies.
    std::optional<QString> activeKey;
    if (authState_->isAuthenticated()) {
        if (const std::optional<Account> active = list.activeAccount())
            activeKey = active->key;
    }
    const std::optional<QString> blocker = AppModel::accountSwitchBlockReason();

    QAction* header = menu->addAction(QStringLiteral("Switch Accounts"));
    header->setObjectName(QStringLiteral("account-menu-header"));
    header->setEnabled(false);
    QFont headerFont = header->font();
    headerFont.setBold(true);
    header->setFont(headerFont);

    const qreal ratio = menu->devicePixelRatioF();
    for (const Account& account : list.accounts) {
        const bool current = activeKey == account.key;
        QString text = Labels::menuText(account.displayName());
        // The subtitle takes the menu's trailing column.
        if (const std::optional<QString> subtitle = accountSubtitle(account))
            text += u'\t' + Labels::menuText(*subtitle);
        QAction* item = menu->addAction(QIcon(AccountFaces::shared().menuImage(account, ratio)), text);
        item->setObjectName(QStringLiteral("account-menu-") + account.key);
        item->setCheckable(true);
        item->setChecked(current);
        // The current row stays enabled under a blocker but gets no handler, so choosing it
        // switches nothing.
        item->setEnabled(current || !blocker);
        item->setToolTip(current ? QStringLiteral("The account in front")
                                 : QStringLiteral("Switch to ") + account.email.value_or(account.displayName()));
        if (!current) {
            // Captures the account by value, as the loop's reference does not outlive this method
            // and the handler runs later.
            connect(item, &QAction::triggered, this, [self = QPointer<MacSidebarView>(this), account] {
                if (self)
                    self->switchAccount(account);
            });
        }
    }
    if (blocker) {
        QAction* reason = menu->addAction(Labels::menuText(*blocker));
        reason->setObjectName(QStringLiteral("account-menu-blocker"));
        reason->setEnabled(false);
    }
    menu->addSeparator();
    QAction* settings = menu->addAction(Symbols::icon(QStringLiteral("gearshape"), 13, MacShellColors::quietForeground().current()),
                                        QStringLiteral("Settings…"));
    settings->setObjectName(QStringLiteral("account-menu-settings"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(settings, &QAction::triggered, this, [navigation = navigation_] {
        if (navigation)
            navigation->openSettings();
    });
    return menu;
}

void MacSidebarView::showAccountMenu()
{
    const std::unique_ptr<QMenu> menu = makeAccountMenu();
    // Blocks in its own event loop until a choice or dismissal; the menu is deleted on return.
    menu->exec(QCursor::pos());
}

void MacSidebarView::switchAccount(const Account& account)
{
    // The task holds the key and the auth pointer, not the sidebar, which the switch does not
    // need.
    detach(
        [auth = authState_, key = account.key]() -> QCoro::Task<void> {
            if (auth)
                co_await auth->switchAccount(key);
        },
        QLatin1String(accountMenuTag));
}

// Loads one account at a time from a copy of the list, which may change during a wait. A stop does
// not break off the load under way but is noticed before the next one: started at generation 4,
// the loop ends once stopFaces has made it 5.
QCoro::Task<void> MacSidebarView::loadFaces()
{
    const Bound bound(this);
    const int generation = facesGeneration_;
    const std::vector<Account> accounts = authState_ ? authState_->accountList().accounts : std::vector<Account>();
    for (const Account& account : accounts) {
        if (facesGeneration_ != generation)
            co_return;
        auto loading = bound(AccountFaces::shared().load(account));
        co_await loading;
    }
}

void MacSidebarView::followFaces()
{
    const bool running = isVisible() && authState_
                         && accountButton_->variant() == MacSidebarAccountButton::Variant::switcher;
    if (!running) {
        stopFaces();
        return;
    }
    std::vector<std::optional<QString>> key = pictureKey(authState_->accountList());
    // The key stays set after the loading ends, so the same pictures are not loaded again on a
    // later call.
    if (facesKey_ == key)
        return;
    // Must come before the key is stored, because stopFaces clears it, and before the new task,
    // which reads the raised generation.
    stopFaces();
    facesKey_ = std::move(key);
    detach(this, [this](Bound) { return loadFaces(); }, QLatin1String(accountMenuTag));
}

void MacSidebarView::stopFaces()
{
    // With the key gone, the next followFaces that finds the switcher visible loads again, even
    // for the same pictures.
    facesKey_.reset();
    ++facesGeneration_;
}

} // namespace keldra
