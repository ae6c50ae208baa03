#include "ui/MacSkeletonShimmer.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

namespace keldra {

MacSkeletonShimmer::MacSkeletonShimmer(QWidget* content)
    : QGraphicsEffect(content)
    , sweep_(new QVariantAnimation(this))
{
    sweep_->setStartValue(startPhase);
    sweep_->setEndValue(endPhase);
    sweep_->setDuration(sweepMilliseconds);
    sweep_->setLoopCount(-1);
    connect(sweep_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    content->installEventFilter(this);
    content->setGraphicsEffect(this);
    if (content->isVisible())
        sweep_->start();
}

qreal MacSkeletonShimmer::phase() const
{
    return sweep_->state() == QAbstractAnimation::Stopped ? startPhase : sweep_->currentValue().toReal();
}

std::pair<qreal, qreal> MacSkeletonShimmer::bandSpan(qreal width) const
{
    const qreal left = phase() * width;
    return {left, left + bandWidth * width};
}

bool MacSkeletonShimmer::isSweeping() const
{
    return sweep_->state() == QAbstractAnimation::Running;
}

bool MacSkeletonShimmer::eventFilter(QObject* watched, QEvent* event)
{
    // Every showing starts a fresh sweep from the left; nothing animates while hidden.
    if (event->type() == QEvent::Show)
        sweep_->start();
    else if (event->type() == QEvent::Hide)
        sweep_->stop();
    return QGraphicsEffect::eventFilter(watched, event);
}

void MacSkeletonShimmer::draw(QPainter* painter)
{
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    const auto [left, right] = bandSpan(bounds.width());
    // While the band lies outside the content it lights nothing: the content is drawn as it is,
    // without first copying the whole skeleton into a pixmap.
    if (right <= 0 || left >= bounds.width()) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    QPixmap lit = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (lit.isNull())
        return;
    if (right > left) {
        // SourceAtop keeps the content's alpha: the band shows only where the content is drawn,
        // dimmed where the content is translucent.
        QPainter band(&lit);
        band.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        QLinearGradient gradient(left, 0, right, 0);
        gradient.setColorAt(0, Qt::transparent);
        gradient.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.35f));
        gradient.setColorAt(1, Qt::transparent);
        band.fillRect(QRectF(left, 0, right - left, bounds.height()), gradient);
    }
    painter->drawPixmap(offset, lit);
}

} // namespace keldra
