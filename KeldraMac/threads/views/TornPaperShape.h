#pragma once

#include <QPainterPath>
#include <QRectF>

#include <cstdint>
#include <optional>
#include <vector>

namespace keldra {

// The tear along one edge of a sheet: smooth noise from a seam seed, so that the two sides of one
// seam, drawn from the same seed, tear alike. The same seed and width always give the same edge.
struct TornEdge {
    double frequency = 0.03; // of the tear along the edge, per point
    double scale = 9;        // the depth of the tear, in points

    // One vertical offset per point of the width, plus one; within ±0.35 × scale, flat near the ends.
    std::vector<double> offsets(std::uint64_t seed, bool isTop, double width) const;
    // Gradient noise of the seed at a position, roughly within [-1, 1].
    static double noise(std::uint64_t seed, double x);
    // Centres the raw values on their mean, clamps them to the band and fades them out at both ends.
    std::vector<double> taper(const std::vector<double>& xs, const std::vector<double>& ys, double mean,
                              double width) const;
};

// A sheet of paper whose top and bottom edges are torn along their seams, or straight with rounded
// corners where there is no seam.
struct TornPaperShape {
    std::optional<std::uint64_t> topSeam;
    std::optional<std::uint64_t> bottomSeam;
    double cornerRadius = 16;
    TornEdge edge;

    QPainterPath path(const QRectF& rect) const;
};

} // namespace keldra
