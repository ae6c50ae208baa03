// Painting a 100,000-point line and hovering over 100,000 data:
// line_decimated_ratio: the line thinned to each pixel column's first, lowest, highest and last
//   point and painted, over painting every point; hover_ms: a pointer move over a chart view of
//   that many data, finding the nearest x and setting its readout line, in milliseconds; rendered_hover_ratio: a pointer move over a kernel-rendered
//   chart of 5,000 paths, repainting its hover readout, over a full render of that chart.

#include "charts/ChartScene.h"
#include "charts/views/ScientificChartCanvas.h"
#include "charts/views/ScientificChartView.h"

#include "BenchStats.h"
#include "BenchTiming.h"
#include "RenderedHoverBench.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using namespace keldra;
using bench::SteadyClock;
using bench::secondsSince;

constexpr int rounds = 9;
constexpr int count = 100000;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<QPointF> linePoints(double width, double height)
{
    std::vector<QPointF> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i)
        points.emplace_back(width * i / count, height / 2 + std::sin(i * 0.01) * height / 3 + (i * 7919 % 13) - 6);
    return points;
}

ScenePrimitive strokeOf(const std::vector<QPointF>& points)
{
    ScenePrimitive line;
    line.shape = ScenePrimitive::Shape::stroke;
    line.color = QColor(0, 122, 255);
    line.path.moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        line.path.lineTo(points[i]);
    return line;
}

double paintSeconds(QImage& image, const std::vector<QPointF>& points, bool thinned)
{
    image.fill(Qt::white);
    const auto start = SteadyClock::now();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintScenePrimitive(painter, strokeOf(thinned ? decimatedPolyline(points) : points));
    painter.end();
    return secondsSince(start);
}

ChartModel hoverModel()
{
    ChartModel model;
    model.x.kind = ScaleKind::quantitative;
    ChartUnitModel unit;
    unit.mark.type = VLMarkType::line;
    for (int i = 0; i < count; ++i) {
        ChartMarkDatum datum;
        datum.id = i;
        datum.x = PlotValue::number(i);
        datum.y = PlotValue::number(i % 97);
        unit.data.push_back(std::move(datum));
    }
    model.units.push_back(std::move(unit));
    return model;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QImage image(800, 260, QImage::Format_ARGB32_Premultiplied);
    const std::vector<QPointF> points = linePoints(image.width(), image.height());
    std::vector<double> full, thinned;
    for (int round = 0; round < rounds; ++round) {
        full.push_back(paintSeconds(image, points, false));
        thinned.push_back(paintSeconds(image, points, true));
    }

    ScientificChartView view(hoverModel(), std::nullopt, std::nullopt);
    view.resize(800, 300);
    view.show();
    QApplication::processEvents();
    ScientificChartCanvas& canvas = *view.chart();
    std::vector<double> hovering;
    for (int round = 0; round < rounds * 3; ++round) {
        const QPointF pointer(canvas.plotRect().left() + canvas.plotRect().width() * (0.37 + round * 0.01), 100);
        const auto start = SteadyClock::now();
        canvas.hoverAt(pointer);
        const std::optional<QString> readout = view.readout();
        hovering.push_back(secondsSince(start));
        if (!readout)
            return 1;
    }
    std::printf("line_decimated_ratio: %.3f\n",
                keldra::bench::printedRatio("line_decimated_paint", median(thinned), "line_full_paint", median(full)));
    std::printf("hover_ms: %.3f\n", median(hovering) * 1000);
    std::printf("rendered_hover_ratio: %.3f\n", keldra::bench::renderedHoverRatio());
    return 0;
}
