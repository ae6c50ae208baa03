#include "ui/KeptPushButton.h"

#include <QPainter>
#include <QStyle>

namespace keldra {

bool KeptPushButton::showsAsKept(const QStyleOptionButton& option, qreal ratio) const
{
    const QStyleOptionButton& kept = keptOption_;
    return !kept_.isNull() && kept_.devicePixelRatio() == ratio && keptStyle_ == style() &&
           keptStyleSheet_ == styleSheet() && option.rect == kept.rect && option.state == kept.state &&
           option.direction == kept.direction && option.palette.cacheKey() == kept.palette.cacheKey() &&
           font() == keptFont_ &&
           option.features == kept.features && option.text == kept.text && option.iconSize == kept.iconSize &&
           option.icon.cacheKey() == kept.icon.cacheKey();
}

void KeptPushButton::paintEvent(QPaintEvent*)
{
    // What the base class draws, onto a clear image first.
    QStyleOptionButton option;
    initStyleOption(&option);
    const qreal ratio = devicePixelRatioF();
    if (!showsAsKept(option, ratio)) {
        kept_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        kept_.setDevicePixelRatio(ratio);
        kept_.fill(Qt::transparent);
        QPainter drawing(&kept_);
        drawing.setPen(QPen(palette().brush(foregroundRole()), 1));
        drawing.setFont(font());
        style()->drawControl(QStyle::CE_PushButton, &option, &drawing, this);
        drawing.end();
        keptOption_ = option;
        keptFont_ = font();
        keptStyleSheet_ = styleSheet();
        keptStyle_ = style();
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), kept_);
}

} // namespace keldra
