/*
 * Paints the hover rule, the dots and the readout card from a stored layout. hoverChanged fetches
 * that layout from the view, keeps it in overlay_ and requests a repaint of the old and new areas,
 * and paintEvent draws what is stored without working it out again. The card's surface and shadow
 * come from a cached pixmap, with the text painted over it. drawnArea must cover whatever
 * paintEvent draws, or traces stay behind when the pointer moves.
 */
#include "charts/views/RenderedChartHoverOverlay.h"

#include "ui/AccessibilityHiding.h"
#include "ui/CachedDropShadow.h"
#include "ui/EqualDigits.h"
#include "ui/Palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegion>

namespace keldra {

namespace {

constexpr double kReadoutShadowBlur = 16;

// 6% black blurred by 16 points all round, under the card's rounded outline.
const CachedDropShadow::Look& readoutShadow()
{
    static const CachedDropShadow::Look look{.kind = QStringLiteral("chart-readout"),
                                             .blurRadius = kReadoutShadowBlur,
                                             .offset = QPointF(0, 0),
                                             .colour = QColor::fromRgbF(0, 0, 0, 0.06),
                                             .outline = [](QPainter& painter, const QRectF& rect) {
                                                 painter.setRenderHint(QPainter::Antialiasing);
                                                 painter.setPen(Qt::NoPen);
                                                 painter.setBrush(Qt::black);
                                                 painter.drawRoundedRect(rect, 8, 8);
                                             }};
    return look;
}

// The padding, swatch width and row gaps must match RenderedChartView::readoutCardSize, which
// sized the rectangle; a change in one place alone makes the text sit wrongly in the card.
void paintReadoutLines(QPainter& painter, const RenderedChartView::ReadoutCard& card, const QRectF& rect)
{
    double y = rect.top() + 6;
    const double left = rect.left() + 8;
    if (card.title) {
        const QFontMetricsF metrics(RenderedChartView::readoutTitleFont());
        painter.setFont(RenderedChartView::readoutTitleFont());
        painter.setPen(Palette::label());
        // drawText takes the baseline, so the ascent is added to the row's top.
        painter.drawText(QPointF(left, y + metrics.ascent()), *card.title);
        y += metrics.height() + 3;
    }
    const QFontMetricsF metrics(RenderedChartView::readoutLineFont());
    painter.setFont(RenderedChartView::readoutLineFont());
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
        EqualDigits::draw(painter, QPointF(x, y + (lineHeight - metrics.height()) / 2 + metrics.ascent()), line.text);
        y += lineHeight + 3;
    }
}

} // namespace

RenderedChartHoverOverlay::RenderedChartHoverOverlay(const RenderedChartView& view, QWidget* parent)
    : QWidget(parent)
    , view_(view)
{
    // Pointer events go to the widget beneath, so the overlay doesn't interrupt the tracking that
    // moves it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    accessibility::setHidden(this, true);
}

QRect RenderedChartHoverOverlay::drawnArea() const
{
    if (!overlay_)
        return {};
    // The card's pixmap extends 16 points beyond the card, so a margin of 18 covers it.
    const double margin = kReadoutShadowBlur + 2;
    QRectF area = overlay_->rule | overlay_->cardRect.adjusted(-margin, -margin, margin, margin);
    // A dot reaches 4.25 from its centre, a radius of 3.5 plus half of the 1.5 pen, which fits in
    // this square's 5.
    for (const auto& dot : overlay_->dots)
        area |= QRectF(dot.center - QPointF(5, 5), QSizeF(10, 10));
    // Aligning rounds outwards, so partly covered pixels at the edges are repainted too.
    return area.toAlignedRect() & rect();
}

void RenderedChartHoverOverlay::hoverChanged()
{
    overlay_ = view_.hoverOverlay(size());
    const QRect area = drawnArea();
    // lastArea_ still holds the previous place here and may be replaced only afterwards, or the
    // old readout would stay on screen. With no overlay the new area is empty and just the old one
    // is cleared.
    update(QRegion(lastArea_) | area);
    lastArea_ = area;
}

void RenderedChartHoverOverlay::resizeEvent(QResizeEvent*)
{
    // The layout depends on the widget's size, so it is worked out again even though the pointer
    // hasn't moved.
    hoverChanged();
}

const QPixmap& RenderedChartHoverOverlay::cardBackground(QSizeF size)
{
    const QColor surface = Palette::panelBackground();
    // The surface colour is part of the key because it differs between appearances; comparing it
    // renews the picture without a separate signal.
    if (cardBackground_.isNull() || cardBackgroundSize_ != size || cardBackgroundSurface_ != surface) {
        const qreal ratio = devicePixelRatioF();
        const QSizeF full = size + QSizeF(2 * kReadoutShadowBlur, 2 * kReadoutShadowBlur);
        // The pixmap is sized in device pixels: a card of 120 by 58 at ratio 2 becomes 152 by 90
        // with its shadow margins, hence 304 by 180 pixels.
        cardBackground_ = QPixmap((full * ratio).toSize());
        cardBackground_.setDevicePixelRatio(ratio);
        cardBackground_.fill(Qt::transparent);
        QPainter painter(&cardBackground_);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF card(QPointF(kReadoutShadowBlur, kReadoutShadowBlur), size);
        const QSize outline = size.toSize();
        // The shadow goes down first, so that the card's surface covers its middle.
        painter.drawPixmap(card.topLeft() + CachedDropShadow::reach(readoutShadow(), outline).topLeft(),
                           CachedDropShadow::picture(readoutShadow(), outline, ratio));
        painter.setBrush(surface);
        painter.setPen(QPen(Palette::border(), 1));
        // The half-point inset keeps the 1-point border inside the card's rectangle.
        painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        cardBackgroundSize_ = size;
        cardBackgroundSurface_ = surface;
    }
    return cardBackground_;
}

void RenderedChartHoverOverlay::paintEvent(QPaintEvent*)
{
    if (!overlay_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor rule = Palette::faintInk();
    rule.setAlphaF(0.7f);
    painter.fillRect(overlay_->rule, rule);
    painter.setPen(QPen(Palette::panelBackground(), 1.5));
    for (const auto& dot : overlay_->dots) {
        painter.setBrush(dot.fill);
        painter.drawEllipse(dot.center, 3.5, 3.5);
    }
    // The card lies 16 points inside its pixmap, so the pixmap starts that far up and left to put
    // the card exactly on cardRect.
    painter.drawPixmap(overlay_->cardRect.topLeft() - QPointF(kReadoutShadowBlur, kReadoutShadowBlur),
        cardBackground(overlay_->cardRect.size()));
    paintReadoutLines(painter, overlay_->card, overlay_->cardRect);
}

} // namespace keldra
