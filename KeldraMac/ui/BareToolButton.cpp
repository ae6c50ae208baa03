#include "ui/BareToolButton.h"

#include <QPainter>
#include <QPixmap>

namespace keldra {

void BareToolButton::paintEvent(QPaintEvent*)
{
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const QPixmap glyph = icon().pixmap(iconSize(), devicePixelRatioF(), mode, isChecked() ? QIcon::On : QIcon::Off);
    if (glyph.isNull())
        return;
    // Centred as the style aligns an item's pixmap: an odd pixel of room goes after it.
    const QSize drawn = glyph.deviceIndependentSize().toSize();
    QPainter painter(this);
    painter.drawPixmap(QPoint((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), glyph);
}

} // namespace keldra
