/*
 * Downloads account pictures, keeps them in memory by address and paints them as round menu
 * images. load fills the store and announces a new picture with picturesChanged; menuImage only
 * reads the store and never starts a download. A face not loaded yet therefore comes out as
 * initials, and has to be asked for again after the signal to show the picture.
 */
#include "window/views/AccountFaces.h"

#include "auth/AccountPicture.h"
#include "core/Detached.h"
#include "platform/ReplyFinished.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/MacShellColors.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

namespace keldra {


AccountFaces& AccountFaces::shared()
{
    static AccountFaces* faces = new AccountFaces(QCoreApplication::instance());
    return *faces;
}

void AccountFaces::setLoading(const QString& address, bool loading)
{
    // insert and erase both report whether the set really changed, so a repeated call emits
    // nothing.
    const bool changed = loading ? loading_.insert(address).second : loading_.erase(address) > 0;
    if (changed)
        emit loadingChanged();
}

QCoro::Task<void> AccountFaces::load(Account account)
{
    if (!account.picture)
        co_return;
    const QString address = *account.picture;
    if (pictures_.contains(address) || loading_.contains(address))
        co_return;
    const QUrl url(address, QUrl::StrictMode);
    if (!AccountPicture::isLoadable(url))
        co_return;
    const Bound bound(this);
    // Marked before the wait below, so a second load of the same address meanwhile returns at the
    // check above.
    setLoading(address, true);
    const QByteArray bytes = co_await bound(download(url));
    QImage image = bytes.isEmpty() ? QImage() : AccountPicture::decode(bytes);
    // A failed download or decode stores nothing, so a later load of the address tries again.
    if (!image.isNull()) {
        pictures_.emplace(address, std::move(image));
        emit picturesChanged();
    }
    setLoading(address, false);
}

// The reply's body within the picture rules, whatever its status (a server's placeholder picture
// is a picture), else nothing.
QCoro::Task<QByteArray> AccountFaces::download(QUrl url)
{
    QPointer<NetworkReply> reply = AccountPicture::get(url);
    QByteArray received;
    QObject::connect(reply.data(), &NetworkReply::readyRead, reply.data(),
                     [reply, &received] { AccountPicture::readChunk(*reply, received); });
    co_await untilFinished(reply);
    // The reply may have been destroyed during the wait, which leaves the pointer null.
    if (!reply)
        co_return QByteArray();
    reply->deleteLater();
    // The readyRead handler holds a reference to received, so it is cut off before received is
    // moved out. The reply itself lives on until the event loop runs, so its body can still be
    // read.
    reply->disconnect();
    co_return AccountPicture::body(*reply, std::move(received));
}

QPixmap AccountFaces::menuImage(const Account& account, qreal devicePixelRatio) const
{
    const QRectF rect(0, 0, menuImageSize, menuImageSize);
    QPixmap pixmap(QSize(menuImageSize, menuImageSize) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath oval;
    oval.addEllipse(rect);
    const auto picture = account.picture ? pictures_.find(*account.picture) : pictures_.end();
    if (picture != pictures_.end()) {
        const QImage& image = picture->second;
        const qreal width = std::max<qreal>(image.width(), 1);
        const qreal height = std::max<qreal>(image.height(), 1);
        // The larger ratio makes the picture cover the circle. In a 20-point square, a 200 by 100
        // picture scales by 0.2 to 40 by 20, and the clip cuts 10 points from each side.
        const qreal scale = std::max(rect.width() / width, rect.height() / height);
        const QSizeF drawn(width * scale, height * scale);
        painter.setClipPath(oval);
        painter.drawImage(QRectF(rect.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), image);
        return pixmap;
    }
    const bool dark = Appearance::shared().isDark();
    QColor tint = MacShellColors::accent().resolve(dark);
    tint.setAlphaF(0.18f);
    painter.fillPath(oval, tint);
    painter.setFont(Fonts::system(8.8, QFont::DemiBold));
    painter.setPen(MacShellColors::accent().resolve(dark));
    painter.drawText(rect, Qt::AlignCenter, account.initials());
    return pixmap;
}

} // namespace keldra
