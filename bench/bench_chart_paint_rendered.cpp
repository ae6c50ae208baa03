/*
 * Compares a pointer move over a dense rendered chart with drawing that chart again in full. A
 * generated SVG and its matching hover index go into one shown view, and each round times a forced
 * redraw and then a small move on the same frame. Events are processed inside both timed spans, so
 * the repaints they post are counted.
 */
#include "RenderedHoverBench.h"

#include "BenchStats.h"
#include "BenchTiming.h"

#include "charts/ChartRender.h"
#include "charts/views/RenderedChartFrame.h"
#include "charts/views/RenderedChartView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRandomGenerator>

#include <cstdio>

namespace keldra::bench {

namespace {

constexpr int renderedPaths = 5000;
constexpr int renderedRounds = 31;
// The SVG text spells out the same 800 by 400, and the view is resized to it, so a change here
// must be made there too.
constexpr double renderedWidth = 800;
constexpr double renderedHeight = 400;

// 5,000 paths (a scatter's circle markers as a plotting library writes them: four cubic curves,
// filled and outlined) with axis texts, and a hover index of one point per path.
ChartRender denseRender()
{
    // The fixed seed gives the same scatter on each run.
    QRandomGenerator random(33);
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"400\">"
                                 "<rect x=\"40\" y=\"20\" width=\"740\" height=\"340\" fill=\"none\" stroke=\"#888\"/>");
    ChartHoverIndex hover;
    // This matches the rect drawn in the SVG, and the random points below fall within it: x from
    // 40 up to 780, y from 20 up to 360.
    hover.plot = QRectF(40, 20, 740, 340);
    hover.series = {{QStringLiteral("samples"), QStringLiteral("#1D4ED8"), QStringLiteral("point")}};
    for (int index = 0; index < renderedPaths; ++index) {
        const double x = 40 + random.bounded(740.0);
        const double y = 20 + random.bounded(340.0);
        // The path starts at the circle's lowest point, hence y + 3: for y = 100 it begins at 103,
        // climbs to 97 and returns, a radius of 3 around the point. The SVG rounds to one decimal
        // while the hover index keeps the full value.
        svg += QStringLiteral("<path d=\"M%1,%2 c0.8,0 1.56,-0.32 2.12,-0.88 c0.56,-0.56 0.88,-1.32 0.88,-2.12 "
                              "c0,-0.8 -0.32,-1.56 -0.88,-2.12 c-0.56,-0.56 -1.32,-0.88 -2.12,-0.88 "
                              "c-0.8,0 -1.56,0.32 -2.12,0.88 c-0.56,0.56 -0.88,1.32 -0.88,2.12 "
                              "c0,0.8 0.32,1.56 0.88,2.12 c0.56,0.56 1.32,0.88 2.12,0.88 z\" "
                              "fill=\"#1D4ED8\" fill-opacity=\"0.5\" stroke=\"#1D4ED8\" stroke-width=\"0.5\"/>")
                   .arg(x, 0, 'f', 1)
                   .arg(y + 3, 0, 'f', 1);
        hover.points.push_back({x, y, 0, index, std::nullopt});
        hover.rows.push_back({{QStringLiteral("sample"), QString::number(index)}, {QStringLiteral("y"), QString::number(y)}});
    }
    for (int tick = 0; tick <= 10; ++tick) {
        // Labels 0 to 100 sit 74 apart, the last at 40 + 10 * 74 = 780, the plot's right edge.
        svg += QStringLiteral("<g transform=\"translate(%1, 380)\"><text text-anchor=\"middle\" font-size=\"10px\">%2</text></g>")
                   .arg(40 + tick * 74)
                   .arg(tick * 10);
    }
    svg += QStringLiteral("</svg>");
    // Only the points are reordered by x. Rows stay in creation order, and each point carries its
    // own index, so the two still correspond.
    std::stable_sort(hover.points.begin(), hover.points.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    ChartRender render;
    render.lightSVG = svg;
    render.hover = std::move(hover);
    render.width = renderedWidth;
    render.height = renderedHeight;
    return render;
}

void moveTo(RenderedChartFrame& frame, QPointF at)
{
    // sendEvent delivers the move before returning, so the frame's handler runs within the
    // caller's timing.
    QMouseEvent move(QEvent::MouseMove, at, frame.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &move);
}

} // namespace

double renderedHoverRatio()
{
    RenderedChartView view(denseRender(), std::nullopt, std::nullopt, std::nullopt, nullptr);
    view.resize(int(renderedWidth), int(renderedHeight));
    view.show();
    QApplication::processEvents();
    RenderedChartFrame& frame = *view.frame();
    if (frame.content() != RenderedChartFrame::Content::shapes)
        std::fprintf(stderr, "the dense SVG did not parse\n");
    std::vector<double> fullSeconds;
    std::vector<double> hoverSeconds;
    // One extra round makes up for the discarded warm-up, leaving 31 samples.
    for (int round = 0; round < renderedRounds + 1; ++round) {
        // Positions stay within x 60 to 759 and y 100 to 299, so even the later shift by (3, 1)
        // remains inside the plot.
        const QPointF at(60 + (round * 23) % 700, 100 + (round * 7) % 200);
        // Untimed itself, this puts the pointer in place so that the timed move below is a short
        // step from a known spot.
        moveTo(frame, at);
        // The drawing made again from the cached document, as for a new size or appearance.
        auto start = SteadyClock::now();
        frame.renderChanged();
        QApplication::processEvents();
        const double full = secondsSince(start);
        start = SteadyClock::now();
        moveTo(frame, at + QPointF(3, 1));
        QApplication::processEvents();
        const double hover = secondsSince(start);
        if (round == 0)
            continue; // warm-up
        fullSeconds.push_back(full);
        hoverSeconds.push_back(hover);
    }
    return printedRatio("rendered_hover", percentile(hoverSeconds, 0.5), "rendered_full_draw",
                        percentile(fullSeconds, 0.5));
}

} // namespace keldra::bench
