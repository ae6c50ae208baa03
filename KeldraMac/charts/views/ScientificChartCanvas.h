#pragma once

#include "charts/ChartHover.h"
#include "charts/ChartScene.h"

#include <QWidget>

#include <optional>
#include <utility>

namespace keldra {

// The plot of a scientific chart: marks, axes with their labels, the legend, and the x value under
// the pointer.
class ScientificChartCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ScientificChartCanvas(ChartModel model, QWidget* parent = nullptr);

    const ChartModel& model() const { return model_; }
    const ChartHover& hover() const { return hover_; }
    // Where the marks are drawn, inside the axes and above the legend.
    QRectF plotRect() const;
    // The scene for the current size (laid out again when the size or the appearance changes).
    const ChartScene& scene() const;
    // Hovering at a point of the canvas, as the pointer would.
    void hoverAt(QPointF position);
    void endHover();

signals:
    void hoveredChanged(std::optional<PlotValue> hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintAxes(QPainter& painter, const QRectF& plot) const;
    void paintLegend(QPainter& painter, const QRectF& area) const;
    double legendHeight() const;
    double leftMargin() const;
    double bottomMargin() const;
    void appearanceChanged();

    ChartModel model_;
    // The marks placed for the current appearance, laid out as scene_ for the current size.
    mutable std::optional<PreparedChart> prepared_;
    AxisScales scales_;
    ChartHover hover_;
    mutable std::optional<ChartScene> scene_;
    // The plot's left and bottom margins, which depend on the ticks and fonts only.
    mutable std::optional<std::pair<double, double>> margins_;
};

// Paints one laid-out shape.
void paintScenePrimitive(QPainter& painter, const ScenePrimitive& primitive);

} // namespace keldra
