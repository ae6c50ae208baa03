#include "charts/views/ChartSVGCache.h"

#include "ui/SafeSvg.h"

#include <QCache>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace keldra {

namespace {

struct ChartSVGCacheBox {
    std::shared_ptr<const ChartSVGCache::Parsed> parsed;
};

QCache<QString, ChartSVGCacheBox>& chartSVGCacheStore()
{
    static QCache<QString, ChartSVGCacheBox> store(ChartSVGCache::maximumCost);
    return store;
}

int chartSVGParses = 0;

// The text is held twice (key and the renderer's document); labels are small beside it.
qsizetype chartSVGCost(const QString& svg, const ChartSVGCache::Parsed& parsed)
{
    return 4 * svg.size() + qsizetype(parsed.labels.size()) * qsizetype(sizeof(ChartLabel) + 32) + 1;
}

} // namespace

QString ChartSVGCache::drawableShapes(const QString& svg)
{
    // A self-closing text element is no text to take out, and must not open a match that runs to
    // the next element's end.
    static const QRegularExpression text(QStringLiteral("<text\\b[^>]*(?<!/)>[\\s\\S]*?</text>"));
    QString shapes = svg;
    shapes.remove(text);
    return svgWithoutOutsideReferences(shapes);
}

std::shared_ptr<const ChartSVGCache::Parsed> ChartSVGCache::parsed(const QString& svg)
{
    auto& store = chartSVGCacheStore();
    if (const ChartSVGCacheBox* box = store.object(svg))
        return box->parsed;
    ++chartSVGParses;
    auto parsed = std::make_shared<Parsed>();
    auto renderer = std::make_shared<QSvgRenderer>();
    if (renderer->load(drawableShapes(svg).toUtf8()) && renderer->isValid())
        parsed->shapes = std::move(renderer);
    parsed->labels = ChartLabel::collect(svg);
    const qsizetype cost = chartSVGCost(svg, *parsed);
    // An entry larger than the whole cache is handed out without being kept.
    if (cost <= maximumCost)
        store.insert(svg, new ChartSVGCacheBox{parsed}, cost);
    return parsed;
}

int ChartSVGCache::parseCount()
{
    return chartSVGParses;
}

} // namespace keldra
