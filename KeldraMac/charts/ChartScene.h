#pragma once

#include "charts/AxisScales.h"
#include "charts/Styled.h"
#include "charts/VectorizedPoints.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <vector>

namespace keldra {

// One shape to paint, in the plot's own coordinates (origin top left, y growing down).
struct ScenePrimitive {
    enum class Shape { rect, stroke, fill, symbol, sector };

    Shape shape = Shape::rect;
    QRectF rect;       // rect; symbol: its bounds
    QPainterPath path; // stroke, fill, sector
    QColor color;
    double opacity = 1;
    MarkStroke stroke;
};

// A chart laid out for a plot of a given size: its scales and every mark as shapes. Positions
// that cannot be placed (another kind than the scale, outside its categories, not finite) draw
// nothing.
struct ChartScene {
    AxisScales scales;
    QSizeF plotSize;
    std::vector<ScenePrimitive> primitives;
    // The range of colour numbers the continuous ramp spans.
    double colorLower = 0;
    double colorUpper = 1;

    static ChartScene make(const ChartModel& model, QSizeF plotSize, const MarkColors& colors);
    // The scales alone, which do not depend on the plot's size.
    static AxisScales scalesOf(const ChartModel& model);
};

// A chart's marks placed and styled for one appearance, with its scales: laid out for each plot
// size without placing them again. Points into the model, which must outlive it.
class PreparedChart {
public:
    PreparedChart(const ChartModel& model, const MarkColors& colors);
    ~PreparedChart();
    PreparedChart(const PreparedChart&) = delete;
    PreparedChart& operator=(const PreparedChart&) = delete;

    const AxisScales& scales() const;
    ChartScene scene(QSizeF plotSize) const;

private:
    class Builder;
    std::unique_ptr<Builder> builder_;
};

// The units drawn as one plot each, with their points.
std::vector<VectorizedLayer> vectorizedLayers(const ChartModel& model);
// The datum-by-datum items of the mark type: every datum of the units of that type that are not
// drawn as one plot, ids "unit-datum".
std::vector<MarkItem> markItems(const ChartModel& model, VLMarkType type);

} // namespace keldra
