/*
 * Shows a rendered chart as SVG shapes, else as a PNG image, else as a failure text, with label
 * and hover widgets above it. A new render clears the decoded image and the parsed SVGs, then
 * takes the same path as an appearance change, which discards the cached pixmap and places the
 * layers again. Drawing and label placement ask the same function for the SVG, so shapes and texts
 * match. Pointer positions go to the view, and its readout comes back as the accessible
 * description.
 */
#include "charts/views/RenderedChartFrame.h"

#include "charts/views/ChartLabelsOverlay.h"
#include "charts/views/RenderedChartHoverOverlay.h"
#include "charts/views/RenderedChartView.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace keldra {

const QString RenderedChartFrame::failureText = QStringLiteral("This chart couldn't be drawn.");

RenderedChartFrame::RenderedChartFrame(RenderedChartView& view)
    : QWidget(&view)
    , view_(view)
{
    setObjectName(QStringLiteral("renderedChartFrame"));
    // Without tracking, move events would arrive only while a button is held.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    labels_ = new ChartLabelsOverlay(this);
    hover_ = new RenderedChartHoverOverlay(view, this);
    // Runs last because it places the labels and updates the hover layer, so both children must
    // exist.
    renderChanged();
}

const ChartSVGCache::Parsed* RenderedChartFrame::chosenSVG() const
{
    const ChartRender& render = view_.render();
    // A render without a dark SVG keeps its light one in the dark appearance.
    const bool dark = Appearance::shared().isDark() && render.darkSVG;
    // The outer optional tells whether this variant was looked up yet; a null pointer inside it
    // records that there is no SVG. Holding the shared pointer keeps the raw pointer returned
    // below valid after the cache drops its entry, until the next render clears both slots.
    std::optional<std::shared_ptr<const ChartSVGCache::Parsed>>& parsed = parsed_[dark ? 1 : 0];
    if (!parsed) {
        const std::optional<QString>& svg = dark ? render.darkSVG : render.lightSVG;
        parsed = svg ? ChartSVGCache::parsed(*svg) : nullptr;
    }
    return parsed->get();
}

RenderedChartFrame::Content RenderedChartFrame::content() const
{
    if (const ChartSVGCache::Parsed* parsed = chosenSVG(); parsed && parsed->shapes)
        return Content::shapes;
    return png_.isNull() ? Content::failure : Content::png;
}

void RenderedChartFrame::renderChanged()
{
    const ChartRender& render = view_.render();
    png_ = render.png ? QImage::fromData(*render.png, "PNG") : QImage();
    parsed_ = {};
    // At most 1.6 times the rendered width.
    setMaximumWidth(int(std::min(1.6 * render.width, double(QWIDGETSIZE_MAX))));
    // The height and the size hint depend on the render's proportions, so the layout has to ask
    // again.
    updateGeometry();
    appearanceChanged();
}

void RenderedChartFrame::appearanceChanged()
{
    // The paint event notices only a changed size, so a change of colours or content must drop the
    // pixmap here.
    drawn_ = QPixmap();
    placeLayers();
    hover_->hoverChanged();
    update();
}

void RenderedChartFrame::pointerChanged()
{
    hover_->hoverChanged();
    setAccessibleDescription(view_.readoutText());
}

bool RenderedChartFrame::hasHeightForWidth() const
{
    return true;
}

int RenderedChartFrame::heightForWidth(int width) const
{
    const ChartRender& render = view_.render();
    // A render of 800 by 400 has aspect 2, so a width of 600 gives a height of 300. Widths above
    // the maximum of 1280 count as 1280 and give 640. A render without a height is treated as
    // twice as wide as high.
    const double aspect = render.height > 0 ? render.width / render.height : 2;
    return int(std::lround(std::min(width, maximumWidth()) / aspect));
}

QSize RenderedChartFrame::sizeHint() const
{
    const int width = maximumWidth();
    return {width, heightForWidth(width)};
}

void RenderedChartFrame::placeLayers()
{
    const ChartSVGCache::Parsed* parsed = chosenSVG();
    const bool shapes = parsed && parsed->shapes;
    // Only the shapes have had their texts taken out, so the labels stay hidden over a PNG or the
    // failure text.
    labels_->setVisible(shapes);
    if (shapes)
        labels_->setLabels(parsed->labels, width() / view_.render().width);
    labels_->setOpacity(view_.hasNote() ? 0.55 : 1);
    labels_->setGeometry(rect());
    hover_->setGeometry(rect());
    hover_->raise();
}

void RenderedChartFrame::drawContent()
{
    const qreal ratio = devicePixelRatioF();
    drawn_ = QPixmap(size() * ratio);
    drawn_.setDevicePixelRatio(ratio);
    drawn_.fill(Qt::transparent);
    QPainter painter(&drawn_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The same factor as for the labels, which are a separate widget, so that chart and texts dim
    // together under a note.
    if (view_.hasNote())
        painter.setOpacity(0.55);
    const QRectF area(QPointF(0, 0), QSizeF(size()));
    const ChartSVGCache::Parsed* parsed = chosenSVG();
    if (parsed && parsed->shapes) {
        parsed->shapes->render(&painter, area);
    } else if (!png_.isNull()) {
        painter.drawImage(area, png_);
    } else {
        painter.setFont(Fonts::system(12));
        painter.setPen(Palette::secondaryLabel());
        painter.drawText(area, Qt::AlignCenter, failureText);
    }
}

void RenderedChartFrame::paintEvent(QPaintEvent*)
{
    if (drawn_.isNull() || drawn_.size() != size() * devicePixelRatioF())
        drawContent();
    QPainter(this).drawPixmap(0, 0, drawn_);
}

void RenderedChartFrame::resizeEvent(QResizeEvent*)
{
    drawn_ = QPixmap();
    placeLayers();
    view_.setDrawnWidth(width());
}

void RenderedChartFrame::mouseMoveEvent(QMouseEvent* event)
{
    view_.setPointer(event->position());
}

void RenderedChartFrame::leaveEvent(QEvent*)
{
    // An empty position tells the view that the pointer is no longer over the chart.
    view_.setPointer(std::nullopt);
}

} // namespace keldra
