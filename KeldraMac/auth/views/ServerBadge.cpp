/*
 * Paints a short text centred in a capsule and sizes the widget to fit it. sizeHint measures with
 * the same font paintEvent draws with, and the fixed size policy holds the widget to that hint.
 */
#include "auth/views/ServerBadge.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace keldra {

namespace {

constexpr qreal horizontalPadding = 6;
constexpr qreal verticalPadding = 2;

} // namespace

ServerBadge::ServerBadge(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Colours are asked of the palette at paint time, so a repaint is enough to follow a changed
    // appearance.
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void ServerBadge::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text);
    // The hint depends on the text, so the layout must ask for it again besides the repaint.
    updateGeometry();
    update();
}

QFont ServerBadge::font()
{
    return Fonts::system(11, QFont::DemiBold);
}

QSize ServerBadge::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(text_) + 2 * horizontalPadding)),
            int(std::ceil(metrics.height() + 2 * verticalPadding))};
}

void ServerBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath capsule;
    // A radius of half the height turns the short ends into half circles.
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, Palette::badgeFill());
    painter.setFont(font());
    painter.setPen(Palette::badgeText());
    painter.drawText(bounds, Qt::AlignCenter, text_);
}

} // namespace keldra
