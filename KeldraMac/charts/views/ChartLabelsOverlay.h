#pragma once

#include "charts/ChartLabel.h"

#include <QPixmap>
#include <QWidget>

#include <vector>

class QFont;
class QPainter;

namespace keldra {

// The texts of a kernel-rendered SVG drawn natively over its shapes, never below 12 points.
// Takes no pointer input and is hidden from accessibility.
class ChartLabelsOverlay : public QWidget {
    Q_OBJECT

public:
    struct Measure {
        double width = 0;
        double ascent = 0;
    };

    explicit ChartLabelsOverlay(QWidget* parent = nullptr);

    void setLabels(std::vector<ChartLabel> labels, double scale);
    const std::vector<ChartLabel>& labels() const { return labels_; }
    double scale() const { return scale_; }
    // The labels dim with the chart under a note.
    void setOpacity(double opacity);

    // The size a label draws at: its own scaled up with the chart, never scaled down, at least 12.
    static double drawnSize(double fontSize, double scale);
    static QFont labelFont(bool bold, double size);
    // The text's width on one line and the font's ascent.
    static Measure measureChartLabel(const QString& text, bool bold, double size);
    static QColor labelColor(const ChartLabel& label);
    static void paintLabels(QPainter& painter, const std::vector<ChartLabel>& labels, double scale);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<ChartLabel> labels_;
    double scale_ = 1;
    double opacity_ = 1;
    // Drawn once per size and labels, so that a hover repaint only copies it.
    QPixmap drawn_;
};

} // namespace keldra
