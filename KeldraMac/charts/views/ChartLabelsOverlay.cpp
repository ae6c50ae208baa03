/*
 * Paints chart labels into a transparent pixmap and copies that pixmap on every repaint. New
 * labels, a new scale or a resize discard the pixmap, and the next paint event rebuilds it.
 * Opacity is applied only during the copy, so dimming needs no new text drawing. Label positions
 * follow the scale directly, while font sizes go through a rule with a lower bound.
 */
#include "charts/views/ChartLabelsOverlay.h"

#include "charts/ChartHexColor.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace keldra {

ChartLabelsOverlay::ChartLabelsOverlay(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    accessibility::setHidden(this, true);
}

void ChartLabelsOverlay::setLabels(std::vector<ChartLabel> labels, double scale)
{
    if (labels == labels_ && scale == scale_)
        return;
    labels_ = std::move(labels);
    scale_ = scale;
    // The paint event compares only pixmap sizes, so without this reset the old texts would stay
    // on screen.
    drawn_ = QPixmap();
    update();
}

void ChartLabelsOverlay::setOpacity(double opacity)
{
    if (opacity == opacity_)
        return;
    opacity_ = opacity;
    update();
}

double ChartLabelsOverlay::drawnSize(double fontSize, double scale)
{
    // A size of 10 at scale 1.5 gives 15; at scale 0.5 it stays 10 and is then raised to 12. A
    // size that is not finite becomes 12.
    const double size = scale > 1 ? fontSize * scale : fontSize;
    return std::isfinite(size) ? std::max(size, 12.0) : 12.0;
}

QFont ChartLabelsOverlay::labelFont(bool bold, double size)
{
    QFont font = Fonts::named(QStringLiteral("Charter-Roman"), size);
    if (bold)
        font.setWeight(QFont::DemiBold);
    return font;
}

ChartLabelsOverlay::Measure ChartLabelsOverlay::measureChartLabel(const QString& text, bool bold, double size)
{
    const QFontMetricsF metrics(labelFont(bold, size));
    return {metrics.horizontalAdvance(text), metrics.ascent()};
}

QColor ChartLabelsOverlay::labelColor(const ChartLabel& label)
{
    QColor color = chartHexColor(label.color).value_or(QColor(Qt::black));
    color.setAlphaF(float(std::clamp(label.opacity, 0.0, 1.0)));
    return color;
}

void ChartLabelsOverlay::paintLabels(QPainter& painter, const std::vector<ChartLabel>& labels, double scale)
{
    for (const ChartLabel& label : labels) {
        const QPointF anchor(label.point.x() * scale, label.point.y() * scale);
        // One label with an unusable position or angle is skipped, and the rest are still drawn.
        if (!std::isfinite(anchor.x()) || !std::isfinite(anchor.y()) || !std::isfinite(label.angle))
            continue;
        const double size = drawnSize(label.fontSize, scale);
        const Measure measure = measureChartLabel(label.text, label.bold, size);
        // The width is measured at the drawn size, so the alignment holds even when the font was
        // raised to the minimum. A text 40 wide shifts left by 0, 20 or 40.
        const double dx = label.anchor == ChartLabel::Anchor::start ? 0
            : label.anchor == ChartLabel::Anchor::middle            ? measure.width / 2
                                                                     : measure.width;
        painter.save();
        // Moving the origin first makes the text turn about its own anchor and not about the
        // widget's corner. The angle is in radians, while rotate takes degrees.
        painter.translate(anchor);
        painter.rotate(label.angle * 180 / M_PI);
        painter.setFont(labelFont(label.bold, size));
        painter.setPen(labelColor(label));
        // The baseline runs through the anchor.
        painter.drawText(QPointF(-dx, 0), label.text);
        painter.restore();
    }
}

void ChartLabelsOverlay::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    // Sizes are compared in device pixels: 300 by 200 at ratio 2 needs 600 by 400. A move to a
    // screen with another ratio therefore redraws the labels too.
    if (drawn_.isNull() || drawn_.size() != size() * ratio) {
        drawn_ = QPixmap(size() * ratio);
        drawn_.setDevicePixelRatio(ratio);
        drawn_.fill(Qt::transparent);
        QPainter painter(&drawn_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paintLabels(painter, labels_, scale_);
    }
    QPainter painter(this);
    painter.setOpacity(opacity_);
    painter.drawPixmap(0, 0, drawn_);
}

void ChartLabelsOverlay::resizeEvent(QResizeEvent*)
{
    drawn_ = QPixmap();
}

} // namespace keldra
