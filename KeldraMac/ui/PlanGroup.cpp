/*
 * Lays out a padded column and paints the card behind it, with colours read from the palette at
 * each paint.
 */
#include "ui/PlanGroup.h"

#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace keldra {

PlanGroup::PlanGroup(QWidget* parent)
    : QFrame(parent)
    , column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(16, 16, 16, 16);
    column_->setSpacing(12);
}

void PlanGroup::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-unit inset keeps the whole width of the 1-unit border, which is centred on the
    // path, inside the widget.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.fillPath(card, Palette::cardBackground());
    painter.setPen(QPen(Palette::border(), 1));
    painter.drawPath(card);
}

} // namespace keldra
