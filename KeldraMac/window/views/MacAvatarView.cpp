/*
 * Draws an account avatar on top of a shared base class, which holds the initials and picture that
 * setUser derives from a profile. Painting leaves the picture to the base and draws the initials
 * disc here, then adds the ring over either one.
 */
#include "window/views/MacAvatarView.h"

#include "core/Graphemes.h"
#include "core/TextLines.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QPainter>

namespace keldra {

namespace {

QString firstCharacter(const std::optional<QString>& name)
{
    // A missing name and a blank one both give an empty string, so initials can join the two
    // without checking them.
    return name ? leadingCharacters(trimmedBlanks(*name), 1) : QString();
}

} // namespace

MacAvatarView::MacAvatarView(int size, QWidget* parent)
    : AccountAvatar(size, parent)
{
    accessibility::setHidden(this, true);
}

QString MacAvatarView::initials(const std::optional<AuthState::UserProfile>& user)
{
    if (!user)
        return QStringLiteral("?");
    // " ada " with no last name gives "A"; with "Lovelace" it gives "AL".
    const QString joined = (firstCharacter(user->firstName) + firstCharacter(user->lastName)).toUpper();
    return joined.isEmpty() ? QStringLiteral("?") : joined;
}

std::optional<QUrl> MacAvatarView::pictureURL(const std::optional<AuthState::UserProfile>& user)
{
    if (!user || !user->picture)
        return std::nullopt;
    const QString text = trimmedBlanks(*user->picture);
    if (text.isEmpty())
        return std::nullopt;
    // Strict parsing rejects malformed text, where Qt's default mode would try to repair it.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;
    return url;
}

void MacAvatarView::setUser(const std::optional<AuthState::UserProfile>& user)
{
    setInitials(initials(user));
    const auto url = pictureURL(user);
    setPicture(url ? std::optional<QString>(url->toString()) : std::nullopt);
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
    if (showsPicture()) {
        AccountAvatar::paintEvent(event);
    } else {
        // This painter ends with the block, because a widget takes one active painter at a time
        // and the ring opens its own.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(opacity());
        QColor wash = Palette::accent();
        wash.setAlphaF(0.15);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawEllipse(rect());
        painter.setPen(Palette::accent());
        painter.setFont(Fonts::system(width() * 0.375, QFont::DemiBold));
        painter.drawText(rect(), Qt::AlignCenter, initialsText());
    }
    if (!isActive_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::accent(), 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    // A pen 2 wide covers 1 on each side of its path, so the inset of 1 puts the ring's outer edge
    // on the widget's edge.
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
}

} // namespace keldra
