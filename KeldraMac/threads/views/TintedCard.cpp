/*
 * Paints a rounded card whose fill and outline are one colour at two opacities. The colour is a
 * function called in each paint, and an appearance change asks for a repaint, so the card follows
 * the palette without storing a colour.
 */
#include "threads/views/TintedCard.h"

#include "ui/Appearance.h"
#include "ui/Color.h"

#include <QPainter>
#include <QPainterPath>

namespace keldra {

namespace {

constexpr qreal cardRadius = 16;


} // namespace

TintedCard::TintedCard(PaletteWidgets::Role colour, qreal fillOpacity, qreal strokeOpacity, QWidget* parent)
    : QWidget(parent), colour_(colour), fillOpacity_(fillOpacity), strokeOpacity_(strokeOpacity)
{
    // QWidget::update has several overloads; qOverload<>() picks the one without arguments.
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void TintedCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = colour_();
    QPainterPath outline;
    // Half a unit of inset keeps the outline, 1 wide, from being clipped at the widget's edge.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
    painter.fillPath(outline, Color::withOpacity(colour, fillOpacity_));
    painter.strokePath(outline, QPen(Color::withOpacity(colour, strokeOpacity_), 1));
}

} // namespace keldra
