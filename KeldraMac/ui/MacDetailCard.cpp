/*
 * Stacks widgets from the top down on a rounded card that it paints itself. The colours are looked
 * up at each paint, so a change of appearance needs no more than a repaint.
 */
#include "ui/MacDetailCard.h"

#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int detailCardPadding = 16;
constexpr int detailCardSpacing = 10;
constexpr qreal detailCardRadius = 16;

} // namespace

MacDetailCard::MacDetailCard(QWidget* parent)
    : QWidget(parent)
    , layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(detailCardPadding, detailCardPadding, detailCardPadding, detailCardPadding);
    layout_->setSpacing(detailCardSpacing);
    layout_->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void MacDetailCard::addContent(QWidget* content)
{
    // The layout makes the widget a child of the card, which then deletes it along with itself.
    layout_->addWidget(content);
}

void MacDetailCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border's centre runs half a point inside the edge, so all of it shows.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, detailCardRadius, detailCardRadius);
    // Filled before the border is drawn; the other way round, the fill would cover the inner half
    // of the line.
    painter.fillPath(shape, Palette::cardBackground());
    painter.setPen(QPen(Palette::cardBorder(), 1));
    painter.drawPath(shape);
}

} // namespace keldra
