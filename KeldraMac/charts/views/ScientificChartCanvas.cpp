/*
 * Lays out and paints a chart with its axes and legend, and reports what lies nearest the pointer
 * along x. Three caches are filled on demand: the margins from titles and tick labels, the
 * prepared chart from the model and the mark colours, and the scene from the prepared chart at the
 * current plot size. A resize renews just the scene; an appearance change drops all three.
 * Painting goes from axes to marks to legend, so marks lie over the grid lines.
 */
#include "charts/views/ScientificChartCanvas.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/SystemColors.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace keldra {

namespace {

constexpr double chartTickFont = 10;
constexpr double chartAxisLabelFont = 11;
constexpr double chartPadding = 8;

// Read at each call, so a chart prepared after an appearance change gets the new colours.
MarkColors chartMarkColors()
{
    return MarkColors{Palette::accent(), SystemColors::accent().current()};
}

// One NaN or infinite coordinate is enough for the shape to be left out.
bool isFiniteRect(const QRectF& rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) && std::isfinite(rect.height());
}

QPen chartPen(const ScenePrimitive& primitive)
{
    QPen pen(primitive.color);
    pen.setWidthF(primitive.stroke.width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(primitive.stroke.miterLimit);
    // The lengths are divided by the width, so a pen of width zero stays solid.
    if (!primitive.stroke.dash.empty() && primitive.stroke.width > 0) {
        // Qt counts dashes in pen widths; the mark gives them in points.
        QList<qreal> pattern;
        for (const double length : primitive.stroke.dash)
            pattern.append(std::max(length, 0.01) / primitive.stroke.width);
        // Qt expects dash and gap in pairs, so an odd list is repeated: a single 3 becomes 3, 3.
        if (pattern.size() % 2)
            pattern += pattern;
        pen.setDashPattern(pattern);
        pen.setDashOffset(primitive.stroke.dashPhase);
    }
    return pen;
}

} // namespace

// Draws in the coordinates the painter is set to, so the caller moves the origin to the plot
// first. Saving and restoring keeps one mark's opacity, pen and brush from reaching the next.
void paintScenePrimitive(QPainter& painter, const ScenePrimitive& primitive)
{
    painter.save();
    painter.setOpacity(primitive.opacity);
    switch (primitive.shape) {
    case ScenePrimitive::Shape::rect:
        if (isFiniteRect(primitive.rect))
            painter.fillRect(primitive.rect, primitive.color);
        break;
    case ScenePrimitive::Shape::stroke:
        painter.setBrush(Qt::NoBrush);
        painter.setPen(chartPen(primitive));
        painter.drawPath(primitive.path);
        break;
    case ScenePrimitive::Shape::fill:
        painter.fillPath(primitive.path, primitive.color);
        break;
    case ScenePrimitive::Shape::symbol:
        if (isFiniteRect(primitive.rect)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(primitive.color);
            painter.drawEllipse(primitive.rect);
        }
        break;
    case ScenePrimitive::Shape::sector:
        painter.fillPath(primitive.path, primitive.color);
        // An outline in the page's colour parts neighbouring sectors. It is drawn after the fill,
        // which would otherwise cover its inner half.
        painter.setPen(QPen(Palette::pageBackground(), 1));
        painter.drawPath(primitive.path);
        break;
    }
    painter.restore();
}

// The later members are built from model_, not from the parameter, which has been moved from.
// model_ must therefore be declared before them, and prepared_ before scales_.
ScientificChartCanvas::ScientificChartCanvas(ChartModel model, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
    , prepared_(std::in_place, model_, chartMarkColors())
    , scales_(prepared_->scales())
    , hover_(model_)
{
    setObjectName(QStringLiteral("scientificChartPlot"));
    // Without tracking, moves arrive only while a button is held, and hovering would report
    // nothing.
    setMouseTracking(true);
    connect(&Appearance::shared(), &Appearance::changed, this, &ScientificChartCanvas::appearanceChanged);
}

// prepared_ holds the mark colours, so dropping the scene alone would rebuild it in the old ones.
// The next paint fills the caches again.
void ScientificChartCanvas::appearanceChanged()
{
    prepared_.reset();
    scene_.reset();
    margins_.reset();
    update();
}

// Zero means no legend: bottomMargin() then reserves no room for it and paintLegend() returns at
// once.
double ScientificChartCanvas::legendHeight() const
{
    const bool visible = !model_.legendHidden && (!model_.series.empty() || model_.colorIsQuantitative);
    return visible ? 22 : 0;
}

double ScientificChartCanvas::leftMargin() const
{
    double margin = chartPadding;
    if (!model_.y.title.value_or(QString()).isEmpty())
        margin += 16;
    if (!model_.y.hidden && !model_.hasArc()) {
        const QFontMetricsF metrics(Fonts::system(chartTickFont));
        double widest = 0;
        // Uses scales_ and not scene(), because scene() needs plotRect(), which needs this margin,
        // and the calls would never end.
        for (const ChartTick& tick : scales_.y.ticks())
            widest = std::max(widest, metrics.horizontalAdvance(tick.label));
        // The cap of 120 matches the width at which paintAxes() cuts labels, and the 6 is the gap
        // it leaves beside the plot. With a title and a widest label of 30 the margin is 8 + 16 +
        // 30 + 6 = 60.
        margin += std::min(widest, 120.0) + 6;
    }
    return margin;
}

// Legend, title and tick labels together give 22 + 4 + 16 + 16 = 58; with none of them 4 remains.
// paintAxes() places the title by the same legend height and gap of 4.
double ScientificChartCanvas::bottomMargin() const
{
    double margin = legendHeight() + 4;
    if (!model_.x.title.value_or(QString()).isEmpty())
        margin += 16;
    if (!model_.x.hidden && !model_.hasArc())
        margin += 16;
    return margin;
}

// A scene fits one plot size, so another size means a new layout from the same prepared chart. The
// reference returned holds until the next rebuild or appearance change.
const ChartScene& ScientificChartCanvas::scene() const
{
    const QSizeF size = plotRect().size();
    if (!scene_ || scene_->plotSize != size) {
        if (!prepared_)
            prepared_.emplace(model_, chartMarkColors());
        scene_ = prepared_->scene(size);
    }
    return *scene_;
}

QRectF ScientificChartCanvas::plotRect() const
{
    // The margins don't depend on the widget's size, so a resize needs no new text measuring.
    if (!margins_)
        margins_.emplace(leftMargin(), bottomMargin());
    const auto [left, bottom] = *margins_;
    // A widget of 300 by 200 with margins 60 and 58 gets a plot 232 wide and 134 high. The minimum
    // of 1 keeps a tiny widget from giving a zero width, by which hoverAt() divides.
    return QRectF(left, chartPadding, std::max(1.0, width() - left - chartPadding),
                  std::max(1.0, height() - chartPadding - bottom));
}

void ScientificChartCanvas::hoverAt(QPointF position)
{
    const QRectF plot = plotRect();
    // With a plot from 60 and 232 wide, a pointer at 176 gives 0.5. Over the margins the fraction
    // falls below 0 or above 1 and is passed on as it is.
    const double fraction = (position.x() - plot.left()) / plot.width();
    emit hoveredChanged(hover_.nearestX(scales_.x, fraction));
}

void ScientificChartCanvas::endHover()
{
    emit hoveredChanged(std::nullopt);
}

void ScientificChartCanvas::mouseMoveEvent(QMouseEvent* event)
{
    hoverAt(event->position());
}

void ScientificChartCanvas::leaveEvent(QEvent*)
{
    endHover();
}

void ScientificChartCanvas::paintEvent(QPaintEvent*)
{
    // paintAxes() and paintLegend() ask for the scene again, but the size is the same during one
    // paint, so they get the cached one and this reference stays good.
    const ChartScene& laidOut = scene();
    const QRectF plot = plotRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintAxes(painter, plot);
    painter.save();
    // Marks are laid out from the plot's top left corner, so the origin moves there; the clip
    // below is given in the same coordinates. The restore undoes both before the legend, which is
    // placed in widget coordinates.
    painter.translate(plot.topLeft());
    // Symbols at the domain's ends reach into the padding around the plot.
    painter.setClipRect(QRectF(QPointF(-chartPadding, -chartPadding), plot.size() + QSizeF(2 * chartPadding, 2 * chartPadding)));
    for (const ScenePrimitive& primitive : laidOut.primitives)
        paintScenePrimitive(painter, primitive);
    painter.restore();
    paintLegend(painter, QRectF(plot.left(), height() - legendHeight(), plot.width(), legendHeight()));
}

void ScientificChartCanvas::paintAxes(QPainter& painter, const QRectF& plot) const
{
    const ChartScene& laidOut = scene();
    const QFont tickFont = Fonts::system(chartTickFont);
    const QFontMetricsF metrics(tickFont);
    painter.setFont(tickFont);
    const QColor grid = Palette::faintHairline();
    const QColor text = Palette::secondaryLabel();
    if (!model_.x.hidden && !model_.hasArc()) {
        for (const ChartTick& tick : laidOut.scales.x.ticks()) {
            const double x = plot.left() + tick.fraction * plot.width();
            painter.setPen(QPen(grid, 1));
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
            painter.setPen(text);
            const QString label = metrics.elidedText(tick.label, Qt::ElideRight, 120);
            // Text is placed by its baseline, so the ascent is added to put the label's top 4
            // below the plot.
            painter.drawText(QPointF(x - metrics.horizontalAdvance(label) / 2, plot.bottom() + 4 + metrics.ascent()), label);
        }
        painter.setPen(QPen(Palette::separator(), 1));
        painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    }
    if (!model_.y.hidden && !model_.hasArc()) {
        for (const ChartTick& tick : laidOut.scales.y.ticks()) {
            // Fractions grow upwards while widget coordinates grow downwards. In a plot from 8 to
            // 142, a fraction of 0.25 lies at 142 - 33.5 = 108.5.
            const double y = plot.bottom() - tick.fraction * plot.height();
            painter.setPen(QPen(grid, 1));
            painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            painter.setPen(text);
            const QString label = metrics.elidedText(tick.label, Qt::ElideRight, 120);
            painter.drawText(QPointF(plot.left() - 6 - metrics.horizontalAdvance(label), y + metrics.ascent() / 2 - 1), label);
        }
    }
    const QFont labelFont = Fonts::system(chartAxisLabelFont);
    const QFontMetricsF labelMetrics(labelFont);
    painter.setFont(labelFont);
    painter.setPen(text);
    if (const QString title = model_.x.title.value_or(QString()); !title.isEmpty()) {
        const double y = height() - legendHeight() - 4 - labelMetrics.descent();
        painter.drawText(QPointF(plot.center().x() - labelMetrics.horizontalAdvance(title) / 2, y), title);
    }
    if (const QString title = model_.y.title.value_or(QString()); !title.isEmpty()) {
        painter.save();
        // After the turn the text runs upwards, so it starts half its length below the middle: a
        // title 60 long around 75 runs from 105 to 45. Adding the ascent keeps the tops of the
        // letters at the padding.
        painter.translate(chartPadding + labelMetrics.ascent(), plot.center().y() + labelMetrics.horizontalAdvance(title) / 2);
        painter.rotate(-90);
        painter.drawText(QPointF(0, 0), title);
        painter.restore();
    }
}

void ScientificChartCanvas::paintLegend(QPainter& painter, const QRectF& area) const
{
    if (legendHeight() == 0)
        return;
    const QFont font = Fonts::system(chartTickFont);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    double x = area.left();
    const double middle = area.center().y();
    painter.setPen(Palette::secondaryLabel());
    if (const QString title = model_.colorTitle.value_or(QString()); !title.isEmpty()) {
        painter.drawText(QPointF(x, middle + metrics.ascent() / 2 - 1), title);
        x += metrics.horizontalAdvance(title) + 10;
    }
    // A colour scale shows its lower bound, a ramp and its upper bound in place of the series
    // names. The upper bound stands at 84: the ramp's 80 and a gap of 4.
    if (model_.colorIsQuantitative) {
        const ChartScene& laidOut = scene();
        const QString low = formatChartNumber(laidOut.colorLower);
        painter.drawText(QPointF(x, middle + metrics.ascent() / 2 - 1), low);
        x += metrics.horizontalAdvance(low) + 4;
        QLinearGradient ramp(QPointF(x, 0), QPointF(x + 80, 0));
        ramp.setColorAt(0, chartRampColor(0));
        ramp.setColorAt(1, chartRampColor(1));
        painter.fillRect(QRectF(x, middle - 4, 80, 8), ramp);
        painter.drawText(QPointF(x + 84, middle + metrics.ascent() / 2 - 1), formatChartNumber(laidOut.colorUpper));
        return;
    }
    for (const QString& series : model_.series) {
        // Tests where an entry starts, not where it ends. An entry takes 12 for its dot, the
        // name's width and 12 more, so a name 40 wide moves the next one on by 64.
        if (x > area.right())
            break;
        painter.setPen(Qt::NoPen);
        painter.setBrush(scene().scales.seriesColor(series));
        painter.drawEllipse(QRectF(x, middle - 4, 8, 8));
        x += 12;
        // The dot was drawn with no pen, and text drawn that way would not appear.
        painter.setPen(Palette::secondaryLabel());
        painter.drawText(QPointF(x, middle + metrics.ascent() / 2 - 1), series);
        x += metrics.horizontalAdvance(series) + 12;
    }
}

} // namespace keldra
