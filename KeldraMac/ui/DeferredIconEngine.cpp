#include "ui/DeferredIconEngine.h"

namespace keldra {

QIcon DeferredIconEngine::icon(std::function<QIcon()> make)
{
    return QIcon(new DeferredIconEngine(std::make_shared<Making>(Making{std::move(make), {}})));
}

const QIcon& DeferredIconEngine::made() const
{
    if (making_->make) {
        making_->made = making_->make();
        making_->make = nullptr;
    }
    return making_->made;
}

void DeferredIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    made().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize DeferredIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return made().actualSize(size, mode, state);
}

// At a ratio of 1 the made icon's own engine answers for exactly this size; the ratio the caller
// asked for is set on the picture by QIcon afterwards.
QPixmap DeferredIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return made().pixmap(size, 1.0, mode, state);
}

// Above a ratio of 1 QIcon asks for the device size and the ratio, which the made icon's engine uses
// to choose among pictures made for several ratios; it is asked again with the size it is shown at.
QPixmap DeferredIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    return made().pixmap(size / scale, scale, mode, state);
}

QList<QSize> DeferredIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return made().availableSizes(mode, state);
}

QIconEngine* DeferredIconEngine::clone() const
{
    return new DeferredIconEngine(making_);
}

} // namespace keldra
