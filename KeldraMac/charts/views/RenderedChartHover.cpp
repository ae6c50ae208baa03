/*
 * Turns the pointer's position into the data that the hover layer shows. hoverHit converts the
 * pointer from widget points to render units and looks up the nearest points, readoutCard makes a
 * title and lines of them, and hoverOverlay scales the points back into a rule, dots and a placed
 * card. The functions read the view's render and pointer and change neither. hoverOverlay works
 * from the size passed in, whereas readoutText uses the last drawn width.
 */
#include "charts/ChartHexColor.h"
#include "charts/views/RenderedChartView.h"
#include "ui/Appearance.h"
#include "ui/EqualDigits.h"
#include "ui/Fonts.h"

#include <QFontMetricsF>
#include <QStringList>

#include <array>
#include <cmath>

namespace keldra {

namespace {

struct DarkSeriesColor {
    const char* light;
    const char* dark;
};

// The light entries must be in upper case, because seriesColor upper-cases its text before
// comparing. A colour that isn't listed keeps its own value in the dark.
constexpr std::array<DarkSeriesColor, 8> kDarkSeriesColors{{
    {"#C2410C", "#FB923C"},
    {"#2F5D50", "#6FB59E"},
    {"#1D4ED8", "#60A5FA"},
    {"#B45309", "#FBBF24"},
    {"#7C3AED", "#A78BFA"},
    {"#0F766E", "#2DD4BF"},
    {"#BE123C", "#FB7185"},
    {"#4D7C0F", "#A3E635"},
}};

bool isFinitePoint(QPointF point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

} // namespace

const QFont& RenderedChartView::readoutTitleFont()
{
    static const QFont font = Fonts::system(11, QFont::DemiBold);
    return font;
}

const QFont& RenderedChartView::readoutLineFont()
{
    static const QFont font = Fonts::system(11);
    return font;
}

QColor RenderedChartView::seriesColor(const QString& color, bool dark)
{
    QString key = color.toUpper();
    if (dark) {
        for (const auto& entry : kDarkSeriesColors) {
            if (key == QLatin1String(entry.light)) {
                key = QString::fromLatin1(entry.dark);
                break;
            }
        }
    }
    // Text that can't be read as a colour is drawn in mid grey.
    return chartHexColor(key).value_or(QColor(0x88, 0x88, 0x88));
}

QColor RenderedChartView::seriesColor(const QString& color) const
{
    return seriesColor(color, Appearance::shared().isDark());
}

std::optional<RenderedChartView::HoverHit> RenderedChartView::hoverHit(double width) const
{
    if (!render_.hover || !pointer_ || !(width > 0))
        return std::nullopt;
    const double scale = width / render_.width;
    const double px = pointer_->x() / scale;
    const QRectF plot = render_.hover->plot.normalized();
    // The margin of 4 is in render units, so at a scale of 2 it is 8 widget points. Written as a
    // negated test, it also turns away a NaN position.
    if (!(px >= plot.left() - 4 && px <= plot.right() + 4))
        return std::nullopt;
    auto hits = render_.hover->nearestPoints(px);
    if (hits.empty())
        return std::nullopt;
    // The hit points into render_'s own hover index, so it must not be kept past a change of
    // render.
    return HoverHit{&*render_.hover, std::move(hits), scale, *pointer_};
}

RenderedChartView::ReadoutCard RenderedChartView::readoutCard(const HoverHit& hit) const
{
    ReadoutCard card;
    std::optional<QString> excluded;
    // The first field of the first hit's row becomes the title, and its name is then left out of
    // the lines so that it doesn't appear twice.
    if (const auto* row = hit.index->rowOf(hit.hits.front()); row && !row->empty()) {
        card.title = row->front().value;
        excluded = row->front().name;
    }
    for (const auto& point : hit.hits) {
        const auto* series = hit.index->seriesOf(point);
        card.lines.push_back({series ? std::optional(seriesColor(series->color)) : std::nullopt,
            hit.index->readoutLine(point, excluded)});
    }
    return card;
}

QSizeF RenderedChartView::readoutCardSize(const ReadoutCard& card)
{
    double width = 0;
    double height = 0;
    int rows = 0;
    if (card.title) {
        const QFontMetricsF title(readoutTitleFont());
        width = title.horizontalAdvance(*card.title);
        height = title.height();
        ++rows;
    }
    const QFontMetricsF line(readoutLineFont());
    for (const auto& entry : card.lines) {
        // A swatch takes 12 points, 8 for its square and 4 for the gap, as paintReadoutLines draws
        // it.
        width = std::max(width, (entry.swatch ? 12.0 : 0.0) + EqualDigits::width(readoutLineFont(), entry.text));
        height += std::max(8.0, line.height());
        ++rows;
    }
    // Padding is 8 at each side and 6 above and below, with 3 between rows. A title 14 high and
    // two lines of 13 give 40 + 12 + 6 = 58.
    return {width + 16, height + 12 + 3.0 * std::max(rows - 1, 0)};
}

std::optional<RenderedChartView::HoverOverlay> RenderedChartView::hoverOverlay(QSizeF size) const
{
    const auto hit = hoverHit(size.width());
    if (!hit)
        return std::nullopt;
    const QRectF plot = hit->index->plot.normalized();
    const double xPos = hit->scale * hit->hits.front().x;
    const QRectF rule(xPos, hit->scale * plot.top(), 1, hit->scale * plot.height());
    // A render width of 0 makes the scale infinite; such a rule is dropped here before it reaches
    // the painter.
    if (!isFinitePoint(rule.topLeft()) || !std::isfinite(rule.height()))
        return std::nullopt;
    HoverOverlay overlay;
    overlay.rule = rule;
    for (const auto& point : hit->hits) {
        const auto* series = hit->index->seriesOf(point);
        const QPointF center(hit->scale * point.x, hit->scale * point.y);
        if (series && series->mark != QLatin1String("area") && isFinitePoint(center))
            overlay.dots.push_back({center, seriesColor(series->color)});
    }
    overlay.card = readoutCard(*hit);
    const QSizeF cardSize = readoutCardSize(overlay.card);
    // The card starts 24 above the pointer, within limits: at height 300, a pointer at y 290 gives
    // 220 and one at y 10 gives 0.
    const double top = std::max(0.0, std::min(size.height() - 80, hit->pointer.y() - 24));
    // Past the middle the card goes left of the rule. At width 400 with a card 120 wide, a rule at
    // 300 puts it at 172 and a rule at 100 puts it at 108.
    const double left = xPos > size.width() / 2 ? std::max(xPos - 8, 0.0) - cardSize.width() : xPos + 8;
    overlay.cardRect = QRectF(QPointF(left, top), cardSize);
    return overlay;
}

QString RenderedChartView::readoutText() const
{
    if (!render_.hover || !pointer_ || !(drawnWidth_ > 0))
        return {};
    const double scale = drawnWidth_ / render_.width;
    QStringList lines;
    for (const auto& point : render_.hover->nearestPoints(pointer_->x() / scale))
        lines << render_.hover->readoutLine(point, std::nullopt);
    return lines.join(QStringLiteral("; "));
}

} // namespace keldra
