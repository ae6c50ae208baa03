#pragma once

#include "ui/Color.h"

#include <QLinearGradient>

#include <array>

namespace keldra {

// A soft vertical gradient made from one colour for icon shapes: slightly darker and richer at
// the top, the colour itself just past the middle, slightly lighter at the bottom. Pale colours
// keep their brightness at the bottom.
struct IconFillStyle {
    Color base;

    // Top, middle and bottom colours for one appearance.
    std::array<QColor, 3> stops(bool dark) const;
    QLinearGradient gradient(const QRectF& rect, bool dark) const;
};

} // namespace keldra
