#include "auth/views/AccountAvatar.h"

#include "auth/AccountPicture.h"
#include "platform/NetworkAccess.h"

#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

namespace keldra {

AccountAvatar::AccountAvatar(int size, QWidget* parent)
    : QWidget(parent)
    , size_(size)
{
    setFixedSize(size, size);
    // The account's name beside it says who it is.
    accessibility::setHidden(this, true);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void AccountAvatar::setInitials(const QString& initials)
{
    if (initials == initials_)
        return;
    initials_ = initials;
    update();
}

void AccountAvatar::setPicture(const std::optional<QString>& picture)
{
    if (picture == pictureText_)
        return;
    pictureText_ = picture;
    stopLoad();
    picture_ = QPixmap();
    update();
    if (picture)
        load(QUrl(*picture, QUrl::StrictMode));
}

void AccountAvatar::setOpacity(qreal opacity)
{
    if (opacity == opacity_)
        return;
    opacity_ = opacity;
    update();
}

QFont AccountAvatar::initialsFont() const
{
    return Fonts::system(size_ * 0.36, QFont::DemiBold);
}

void AccountAvatar::load(const QUrl& url)
{
    if (!AccountPicture::isLoadable(url))
        return;
    NetworkReply* reply = AccountPicture::get(url, this);
    reply_ = reply;
    received_.clear();
    connect(reply, &NetworkReply::readyRead, this, &AccountAvatar::readChunk);
    connect(reply, &NetworkReply::finished, this, &AccountAvatar::finishLoad);
}

void AccountAvatar::readChunk()
{
    AccountPicture::readChunk(*reply_, received_);
}

void AccountAvatar::finishLoad()
{
    NetworkReply* reply = reply_;
    if (!reply)
        return;
    reply_ = nullptr;
    reply->deleteLater();
    const QByteArray body = AccountPicture::acceptedBody(*reply, std::exchange(received_, {}));
    if (!body.isEmpty())
        picture_ = filled(body);
    update();
    emit loadFinished();
}

void AccountAvatar::stopLoad()
{
    if (NetworkReply* reply = reply_) {
        reply_ = nullptr;
        reply->disconnect(this);
        reply->transfer().abort();
        reply->deleteLater();
    }
    received_.clear();
}

// The picture cropped to the disc's square, centred.
QPixmap AccountAvatar::filled(const QByteArray& bytes) const
{
    const qreal ratio = devicePixelRatioF();
    const qreal side = size_ * ratio;
    const int sideInPixels = int(std::round(side));
    QImage image = AccountPicture::decode(bytes, QSize(sideInPixels, sideInPixels));
    if (image.isNull())
        return {};
    image = image.copy((image.width() - sideInPixels) / 2, (image.height() - sideInPixels) / 2, sideInPixels,
                       sideInPixels);
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

void AccountAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(opacity_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath disc;
    disc.addEllipse(QRectF(0, 0, size_, size_));
    painter.setClipPath(disc);
    if (showsPicture()) {
        painter.drawPixmap(QRect(0, 0, size_, size_), picture_);
        return;
    }
    painter.fillPath(disc, Palette::avatarFill());
    painter.setFont(initialsFont());
    painter.setPen(Palette::mutedInk());
    painter.drawText(QRect(0, 0, size_, size_), Qt::AlignCenter, initials_);
}

} // namespace keldra
