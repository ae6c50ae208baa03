/*
 * Every paint gathers the current style option and compares it with the one behind the kept image.
 * Only a difference, or the first paint with no image yet, has the style draw again; the image is
 * then copied to the widget.
 */
#include "ui/KeptPushButton.h"

#include "ui/WidgetImage.h"

#include <QPainter>
#include <QStyle>

namespace keldra {

bool KeptPushButton::showsAsKept(const QStyleOptionButton& option, qreal ratio) const
{
    const QStyleOptionButton& kept = keptOption_;
    // Palettes and icons are compared by cache key: equal ones built separately count as
    // different, which costs one redraw.
    return !kept_.isNull() && kept_.devicePixelRatio() == ratio && keptStyle_ == style() &&
           keptStyleSheet_ == styleSheet() && font() == keptFont_ && option.rect == kept.rect &&
           option.state == kept.state && option.direction == kept.direction &&
           option.palette.cacheKey() == kept.palette.cacheKey() && option.features == kept.features &&
           option.text == kept.text && option.iconSize == kept.iconSize && option.icon.cacheKey() == kept.icon.cacheKey();
}

void KeptPushButton::paintEvent(QPaintEvent*)
{
    // What the base class draws, onto a clear image first.
    QStyleOptionButton option;
    initStyleOption(&option);
    const qreal ratio = devicePixelRatioF();
    if (!showsAsKept(option, ratio)) {
        kept_ = widgetImage(*this, [&](QPainter& drawing) {
            style()->drawControl(QStyle::CE_PushButton, &option, &drawing, this);
        });
        // Stored only with a new image, so that these always describe kept_.
        keptOption_ = option;
        keptFont_ = font();
        keptStyleSheet_ = styleSheet();
        keptStyle_ = style();
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), kept_);
}

} // namespace keldra
