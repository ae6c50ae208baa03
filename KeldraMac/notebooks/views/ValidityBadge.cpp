/*
 * Draws a text label over a translucent orange capsule and repaints it when the appearance
 * changes.
 */
#include "notebooks/views/ValidityBadge.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QPainter>
#include <QPainterPath>

namespace keldra {

ValidityBadge::ValidityBadge(const QString& text, QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("validityBadge"));
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(Fonts::system(10, QFont::Medium));
    setContentsMargins(6, 1, 6, 1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    PaletteWidgets::followTextColour(*this, Palette::orange);
    // paintEvent reads the orange anew on each paint, so a repaint is enough to pick up the new
    // appearance.
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void ValidityBadge::paintEvent(QPaintEvent* event)
{
    {
        // The inner scope ends this painter before QLabel opens its own on the same widget; two
        // active painters on one device are not allowed.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        const QRectF area(rect());
        capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
        QColor fill = Palette::orange();
        fill.setAlphaF(0.12);
        painter.fillPath(capsule, fill);
    }
    QLabel::paintEvent(event);
}

} // namespace keldra
