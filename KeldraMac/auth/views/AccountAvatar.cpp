#include "auth/views/AccountAvatar.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

#include <atomic>
#include <cmath>

namespace keldra {

namespace {

std::atomic<bool> loopbackHTTPAllowed{false};

// One manager for every avatar, owned by the application so it goes away before Qt does.
QNetworkAccessManager& pictureManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

bool isLoadable(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    return loopbackHTTPAllowed && url.scheme() == u"http" && url.host() == u"127.0.0.1";
}

} // namespace

AccountAvatar::AccountAvatar(int size, QWidget* parent)
    : QWidget(parent)
    , size_(size)
{
    setFixedSize(size, size);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void AccountAvatar::allowLoopbackHTTPForTesting(bool allow)
{
    loopbackHTTPAllowed = allow;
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

QFont AccountAvatar::initialsFont() const
{
    return Fonts::system(size_ * 0.36, QFont::DemiBold);
}

void AccountAvatar::load(const QUrl& url)
{
    if (!isLoadable(url))
        return;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = pictureManager().get(request);
    reply->setParent(this);
    reply_ = reply;
    received_.clear();
    connect(reply, &QNetworkReply::readyRead, this, &AccountAvatar::readChunk);
    connect(reply, &QNetworkReply::finished, this, &AccountAvatar::finishLoad);
}

void AccountAvatar::readChunk()
{
    const qint64 announced = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    received_ += reply_->readAll();
    if (announced > maximumPictureBytes || received_.size() > maximumPictureBytes)
        reply_->abort();
}

void AccountAvatar::finishLoad()
{
    QNetworkReply* reply = reply_;
    if (!reply)
        return;
    reply_ = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        received_ += reply->readAll();
        if (received_.size() <= maximumPictureBytes)
            picture_ = filled(received_);
    }
    received_.clear();
    update();
    emit loadFinished();
}

void AccountAvatar::stopLoad()
{
    if (QNetworkReply* reply = reply_) {
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    received_.clear();
}

// Decodes straight to the size that fills the disc (keeping the aspect ratio), so a large
// picture never takes its full size in memory.
QPixmap AccountAvatar::filled(const QByteArray& bytes) const
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(64); // megabytes: a small file may still claim a huge picture
    const QSize original = reader.size();
    if (original.isEmpty())
        return {};
    const qreal ratio = devicePixelRatioF();
    const qreal side = size_ * ratio;
    const qreal scale = std::max(side / original.width(), side / original.height());
    reader.setScaledSize(QSize(std::max(1, int(std::ceil(original.width() * scale))),
                               std::max(1, int(std::ceil(original.height() * scale)))));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    const int cropSide = int(std::round(side));
    image = image.copy((image.width() - cropSide) / 2, (image.height() - cropSide) / 2, cropSide, cropSide);
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

void AccountAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath disc;
    disc.addEllipse(QRectF(0, 0, size_, size_));
    painter.setClipPath(disc);
    if (showsPicture()) {
        painter.drawPixmap(QRect(0, 0, size_, size_), picture_);
        return;
    }
    painter.fillPath(disc, Palette::shared()[Palette::avatarFill].current());
    painter.setFont(initialsFont());
    painter.setPen(Palette::shared()[Palette::avatarInitials].current());
    painter.drawText(QRect(0, 0, size_, size_), Qt::AlignCenter, initials_);
}

} // namespace keldra
