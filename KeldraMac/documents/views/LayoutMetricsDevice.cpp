/*
 * Copies a widget's resolution and pixel ratio into plain fields on refresh and answers a layout's
 * metric queries from them, while size, colour and depth queries still go to the widget. A
 * resolution change therefore shows only after the next refresh.
 */
#include "documents/views/LayoutMetricsDevice.h"

#include <QWidget>

#include <cmath>

namespace keldra {

LayoutMetricsDevice::LayoutMetricsDevice(const QWidget& widget)
    : widget_(widget)
{
    refresh();
}

void LayoutMetricsDevice::refresh()
{
    const QPaintDevice& device = widget_;
    logicalDpiX_ = device.logicalDpiX();
    logicalDpiY_ = device.logicalDpiY();
    physicalDpiX_ = device.physicalDpiX();
    physicalDpiY_ = device.physicalDpiY();
    // The widget answers both ratio metrics from one ratio, the whole one truncated.
    const qreal ratio = device.devicePixelRatio();
    pixelRatio_ = static_cast<int>(ratio);
    // A ratio of 1.5 is kept as 1 above and as 98304 here, with Qt's scale of 65536.
    pixelRatioScaled_ = static_cast<int>(std::lround(ratio * devicePixelRatioFScale()));
}

int LayoutMetricsDevice::metric(PaintDeviceMetric metric) const
{
    // Through the base class, width() and height() ask for paint device metrics instead of
    // QWidget's own members.
    const QPaintDevice& device = widget_;
    switch (metric) {
    case PdmDpiX:
        return logicalDpiX_;
    case PdmDpiY:
        return logicalDpiY_;
    case PdmPhysicalDpiX:
        return physicalDpiX_;
    case PdmPhysicalDpiY:
        return physicalDpiY_;
    case PdmDevicePixelRatio:
        return pixelRatio_;
    case PdmDevicePixelRatioScaled:
        return pixelRatioScaled_;
    case PdmWidth:
        return device.width();
    case PdmHeight:
        return device.height();
    case PdmWidthMM:
        return device.widthMM();
    case PdmHeightMM:
        return device.heightMM();
    case PdmNumColors:
        return device.colorCount();
    case PdmDepth:
        return device.depth();
    }
    return 0;
}

} // namespace keldra
