#pragma once

#include "charts/ScientificMark.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The palette colours marks fall back to, handed in by the view that draws them.
struct MarkColors {
    QColor rust;   // rule marks without a colour of their own
    QColor accent; // every other mark without one
};

// "#rrggbb" or "#rgb" between blanks as an opaque sRGB colour; anything else gives none.
std::optional<QColor> chartColor(const std::optional<QString>& hex);

struct MarkStroke {
    double width = 2;
    std::vector<double> dash; // empty: solid
    // Butt caps, miter joins, miter limit 10, dash phase 0.
    double miterLimit = 10;
    double dashPhase = 0;

    bool operator==(const MarkStroke& other) const = default;
};

enum class MarkInterpolation { linear, monotone, stepAfter, stepBefore };

// The unit's line width (2 unless set) and dash pattern.
MarkStroke markStrokeStyle(const ChartUnitModel& unit);
// "monotone", "step" and "step-after", "step-before"; anything else is linear.
MarkInterpolation markInterpolation(const ChartUnitModel& unit);

// How a mark is coloured: by its series, by its colour number, or in one fixed colour.
struct MarkForeground {
    enum class Kind { bySeries, byValue, fixed };
    Kind kind = Kind::fixed;
    QString label;
    QString series;
    double value = 0;
    QColor color;

    bool operator==(const MarkForeground& other) const = default;
};

// A mark with the colour, opacity, stroke, interpolation and symbol its unit and datum ask for.
struct Styled {
    MarkForm content;
    MarkForeground foreground;
    double opacity = 1;
    MarkStroke stroke;
    MarkInterpolation interpolation = MarkInterpolation::linear;
    // Circles, 36 square points in area; 0 for a line without points.
    double symbolSize = 36;

    static Styled make(MarkForm content, const ChartUnitModel& unit, const ChartMarkDatum& datum,
                       const ChartModel& model, const MarkColors& colors);
    // The mark's own colour, else rust for a rule, else the accent colour.
    static QColor fixedColor(const ChartUnitModel& unit, const MarkColors& colors);
};

// The mark's opacity: as set when it lies in 0...1, else opaque.
double markOpacity(const VLMark& mark);

} // namespace keldra
