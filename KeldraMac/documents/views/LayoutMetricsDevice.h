#pragma once

#include <QPaintDevice>

class QWidget;

namespace keldra {

// The paint device a text layout measures with, answering for a widget. Qt's layout asks its
// device for the DPI several times for every paragraph it moves after a change, and a widget
// looks its screen up for each answer; this device answers the resolution metrics from values
// read at the last refresh (the owner refreshes before each change and on screen, size and show
// events) and every other metric from the widget as it is.
class LayoutMetricsDevice final : public QPaintDevice {
public:
    explicit LayoutMetricsDevice(const QWidget& widget);

    void refresh();
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    const QWidget& widget_;
    int logicalDpiX_ = 0;
    int logicalDpiY_ = 0;
    int physicalDpiX_ = 0;
    int physicalDpiY_ = 0;
    int pixelRatio_ = 1;
    int pixelRatioScaled_ = 0;
};

} // namespace keldra
