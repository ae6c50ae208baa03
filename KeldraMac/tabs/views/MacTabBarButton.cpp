/*
 * Paints a symbol centred in a fixed frame, at an opacity that combines the owner's value with the
 * enabled state.
 */
#include "tabs/views/MacTabBarButton.h"

#include "ui/Appearance.h"
#include "ui/Symbols.h"

#include <QEvent>
#include <QPainter>

namespace keldra {

MacTabBarButton::MacTabBarButton(QString symbol, int pointSize, Color color, QSize frame, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(std::move(symbol))
    , pointSize_(pointSize)
    , color_(color)
    , frame_(frame)
{
    setFixedSize(frame);
    setFocusPolicy(Qt::NoFocus);
    // The colour is resolved at each paint, so a repaint is enough to follow an appearance change.
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void MacTabBarButton::setOpacity(double opacity)
{
    if (opacity == opacity_)
        return;
    opacity_ = opacity;
    update();
}

void MacTabBarButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void MacTabBarButton::paintEvent(QPaintEvent*)
{
    // Zero opacity skips only the drawing; the widget stays shown and clickable.
    if (drawnOpacity() <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(drawnOpacity());
    const QPixmap symbol = Symbols::pixmap(symbol_, pointSize_, color_.current(), devicePixelRatioF());
    // Centring needs logical units: a 20 pixel pixmap with ratio 2 counts as 10.
    const QSizeF drawn = symbol.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), symbol);
}

} // namespace keldra
