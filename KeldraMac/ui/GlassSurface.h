#pragma once

#include "ui/Color.h"

#include <QRectF>

class QPainter;

namespace keldra {

enum class GlassSurfaceStyle { white, glass };

// A filled capsule with a hairline border and a soft shadow below it.
struct PlainSurface {
    Color fill;

    // The shadow reaches past the capsule: leave this much room around it.
    static constexpr qreal shadowMargin = 10;
    void paint(QPainter& painter, const QRectF& capsule) const;
};

// The surface of round buttons: the plain white capsule, or a translucent glass capsule that
// brightens under the pointer.
struct GlassSurface {
    GlassSurfaceStyle style = GlassSurfaceStyle::white;

    void paint(QPainter& painter, const QRectF& capsule, bool hovered) const;
};

} // namespace keldra
