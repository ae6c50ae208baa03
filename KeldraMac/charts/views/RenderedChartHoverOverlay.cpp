#include "charts/views/RenderedChartHoverOverlay.h"

#include "charts/views/RenderedChartView.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace keldra {

namespace {

void paintReadoutShadow(QPainter& painter, const QRectF& card)
{
    // A soft 16-point blur of 6% black, stepped.
    constexpr int steps = 8;
    painter.setPen(Qt::NoPen);
    for (int step = steps; step >= 1; --step) {
        const double spread = 16.0 * step / steps;
        painter.setBrush(QColor(0, 0, 0, int(255 * 0.06 / steps)));
        painter.drawRoundedRect(card.adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2), 8 + spread / 2,
            8 + spread / 2);
    }
}

void paintReadoutCard(QPainter& painter, const RenderedChartView::ReadoutCard& card, const QRectF& rect)
{
    paintReadoutShadow(painter, rect);
    painter.setBrush(Palette::panelBackground());
    painter.setPen(QPen(Palette::border(), 1));
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    double y = rect.top() + 6;
    const double left = rect.left() + 8;
    if (card.title) {
        const QFont font = Fonts::system(11, QFont::DemiBold);
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(Palette::label());
        painter.drawText(QPointF(left, y + metrics.ascent()), *card.title);
        y += metrics.height() + 3;
    }
    const QFont font = Fonts::system(11);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    const double lineHeight = std::max(8.0, metrics.height());
    for (const auto& line : card.lines) {
        double x = left;
        if (line.swatch) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(*line.swatch);
            painter.drawRoundedRect(QRectF(x, y + (lineHeight - 8) / 2, 8, 8), 2, 2);
            x += 12;
        }
        painter.setPen(Palette::secondaryLabel());
        painter.drawText(QPointF(x, y + (lineHeight - metrics.height()) / 2 + metrics.ascent()), line.text);
        y += lineHeight + 3;
    }
}

} // namespace

RenderedChartHoverOverlay::RenderedChartHoverOverlay(const RenderedChartView& view, QWidget* parent)
    : QWidget(parent)
    , view_(view)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    accessibility::setHidden(this, true);
}

void RenderedChartHoverOverlay::paintEvent(QPaintEvent*)
{
    const auto overlay = view_.hoverOverlay(size());
    if (!overlay)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor rule = Palette::faintInk();
    rule.setAlphaF(0.7f);
    painter.fillRect(overlay->rule, rule);
    painter.setPen(QPen(Palette::panelBackground(), 1.5));
    for (const auto& dot : overlay->dots) {
        painter.setBrush(dot.fill);
        painter.drawEllipse(dot.center, 3.5, 3.5);
    }
    paintReadoutCard(painter, overlay->card, overlay->cardRect);
}

} // namespace keldra
