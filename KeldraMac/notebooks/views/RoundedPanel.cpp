#include "notebooks/views/RoundedPanel.h"

#include "ui/Appearance.h"

#include <QPainter>
#include <QPainterPath>

namespace keldra {

RoundedPanel::RoundedPanel(PaletteWidgets::Role fill, qreal opacity, QWidget* parent)
    : QWidget(parent), fill_(fill), opacity_(opacity)
{
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void RoundedPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    QColor colour = fill_();
    colour.setAlphaF(colour.alphaF() * opacity_);
    painter.fillPath(shape, colour);
}

} // namespace keldra
