#include "window/views/MacAvatarView.h"

#include "ui/MacShellColors.h"

#include <QPainter>
#include <QStringList>

namespace keldra {

MacAvatarView::MacAvatarView(int size, QWidget* parent)
    : AccountAvatar(size, parent)
{
}

QString MacAvatarView::initials(const std::optional<AuthState::UserProfile>& user)
{
    Account account;
    if (user) {
        const QStringList parts{user->firstName.value_or(QString()), user->lastName.value_or(QString())};
        const QString name = parts.join(u' ').trimmed();
        if (!name.isEmpty())
            account.name = name;
        account.email = user->email;
    }
    return account.initials();
}

void MacAvatarView::setUser(const std::optional<AuthState::UserProfile>& user)
{
    setInitials(initials(user));
    setPicture(user ? user->picture : std::nullopt);
}

void MacAvatarView::setActive(bool active)
{
    if (active == isActive_)
        return;
    isActive_ = active;
    update();
}

void MacAvatarView::paintEvent(QPaintEvent* event)
{
    AccountAvatar::paintEvent(event);
    if (!isActive_)
        return;
    const Color ring = MacShellColors::accent();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ring.current(), 2));
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
}

} // namespace keldra
