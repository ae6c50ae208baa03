#pragma once

#include <QWidget>

namespace keldra {

class RenderedChartView;

// The hover rule, dots and readout card over a rendered chart; takes no pointer input.
class RenderedChartHoverOverlay : public QWidget {
    Q_OBJECT

public:
    RenderedChartHoverOverlay(const RenderedChartView& view, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const RenderedChartView& view_;
};

} // namespace keldra
