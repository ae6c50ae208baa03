#pragma once

#include "charts/ChartModel.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace keldra {

class ScientificChartCanvas;

// A translated chart with its title and subtitle, a one-line readout of the values under the
// pointer, and the caption and provenance its creator passes in.
class ScientificChartView : public QWidget {
    Q_OBJECT
public:
    ScientificChartView(ChartModel model, std::optional<QString> caption, std::optional<QString> provenance,
                        QWidget* parent = nullptr);

    const std::optional<PlotValue>& hovered() const { return hovered_; }
    // The readout line's text; none while nothing is hovered or nothing lies under the pointer.
    std::optional<QString> readout() const;
    ScientificChartCanvas* chart() const { return canvas_; }
    QLabel* readoutLabel() const { return readoutLabel_; }

private:
    void setHovered(const std::optional<PlotValue>& hovered);
    void addHeader(QLayout& layout);
    void addFooter(QLayout& layout, const std::optional<QString>& caption, const std::optional<QString>& provenance);

    ScientificChartCanvas* canvas_ = nullptr;
    QLabel* readoutLabel_ = nullptr;
    std::optional<PlotValue> hovered_;
};

} // namespace keldra
