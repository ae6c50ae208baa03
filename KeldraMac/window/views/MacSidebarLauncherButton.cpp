/*
 * Paints a fixed-size rounded square with a symbol in its middle and, if asked, a soft shadow
 * under it. The colours are kept unresolved and looked up on each paint, so an appearance change
 * needs no more than a repaint.
 */
#include "window/views/MacSidebarLauncherButton.h"

#include "ui/Appearance.h"
#include "ui/Symbols.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

namespace keldra {

MacSidebarLauncherButton::MacSidebarLauncherButton(QString symbol, Color symbolColor, Color fill, bool withShadow,
                                                   QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(std::move(symbol))
    , symbolColor_(symbolColor)
    , fill_(fill)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    if (withShadow) {
        // The effect casts the shadow from what paintEvent draws, so it follows the rounded shape
        // and not the square widget.
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(QColor(0, 0, 0, 26));
        // Qt's blur radius is about twice the blur's standard deviation.
        shadow->setBlurRadius(8);
        shadow->setOffset(0, 4);
        setGraphicsEffect(shadow);
    }
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void MacSidebarLauncherButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(shape, fill_.current());
    const QPixmap symbol = Symbols::pixmap(symbol_, 16, symbolColor_.current(), devicePixelRatioF());
    // The logical size is needed here: at a ratio of 2, a pixmap 32 pixels wide is centred as 16.
    const QSizeF drawn = symbol.deviceIndependentSize();
    painter.drawPixmap(QPointF((side - drawn.width()) / 2, (side - drawn.height()) / 2), symbol);
}

} // namespace keldra
