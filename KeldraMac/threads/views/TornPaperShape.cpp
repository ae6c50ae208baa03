/*
 * Builds a card outline whose top and bottom can each be a torn edge. A seam's seed goes through
 * hashing and smooth noise to one vertical offset per unit of width, which taper centres, limits
 * and flattens near the ends. The path then joins those points with rounded corners. Nothing is
 * random between runs: the same seed, width and settings give the same edge, so repainting doesn't
 * make it flicker.
 */
#include "threads/views/TornPaperShape.h"

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

constexpr std::uint64_t golden = 0x9E3779B97F4A7C15ULL;

// The SplitMix64 output function, as a double in [0, 1).
double unitOf(std::uint64_t z)
{
    z ^= z >> 30;
    z *= 0xBF58476D1CE4E5B9ULL;
    z ^= z >> 27;
    z *= 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // Keeps the top 53 bits, as many as a double holds exactly, so the result stays below 1.
    return double(z >> 11) * 0x1.0p-53;
}

double seededUnit(std::uint64_t value, std::uint64_t k)
{
    return unitOf(value + golden + k);
}

double octaves(std::uint64_t seed, double x)
{
    // The weights 1, 0.5 and 0.25 add up to 1.75; dividing by that keeps the sum within the range
    // of a single noise.
    return (TornEdge::noise(seed, x) + 0.5 * TornEdge::noise(seed + 1, 2 * x)
            + 0.25 * TornEdge::noise(seed + 2, 4 * x))
        / 1.75;
}

// The arc of the radius tangent to both sides of an axis-aligned corner, from the current point's
// side to the side towards `towards`.
void cornerArc(QPainterPath& path, QPointF corner, QPointF towards, double radius)
{
    if (radius <= 0) {
        path.lineTo(corner);
        return;
    }
    const auto direction = [](QPointF v) {
        return QPointF(v.x() > 0 ? 1 : v.x() < 0 ? -1 : 0, v.y() > 0 ? 1 : v.y() < 0 ? -1 : 0);
    };
    // Both directions are reduced to signs, so the current point must lie straight along one side
    // of the corner; a point off that line would give a diagonal and a wrong centre.
    const QPointF in = direction(path.currentPosition() - corner);
    const QPointF out = direction(towards - corner);
    const QPointF start = corner + in * radius;
    const QPointF end = corner + out * radius;
    const QPointF centre = corner + (in + out) * radius;
    // Qt's arc angles run counterclockwise with y upwards, while painting has y downwards, hence
    // the swapped y difference.
    const auto angle = [&](QPointF p) { return std::atan2(centre.y() - p.y(), p.x() - centre.x()) * 180 / M_PI; };
    // The bottom left corner goes from -90 to 180 degrees, a sweep of 270; taking off 360 gives
    // the short way, -90.
    double sweep = angle(end) - angle(start);
    if (sweep > 180)
        sweep -= 360;
    if (sweep < -180)
        sweep += 360;
    path.lineTo(start);
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), angle(start), sweep);
}

} // namespace

// Gradient noise: it is 0 at each whole x and stays within -1 to 1. Floor, unlike truncation, also
// puts negative x in the right cell: -0.25 gives cell -1 and t 0.75.
double TornEdge::noise(std::uint64_t seed, double x)
{
    const double floored = std::floor(x);
    const auto i = std::int64_t(floored);
    const double t = x - floored;
    const double g0 = 2 * unitOf(seed + golden + std::uint64_t(i)) - 1;
    const double g1 = 2 * unitOf(seed + golden + std::uint64_t(i) + 1) - 1;
    const double fade = t * t * t * (t * (6 * t - 15) + 10);
    const double a = g0 * t;
    const double b = g1 * (t - 1);
    return 2 * (a + fade * (b - a));
}

std::vector<double> TornEdge::offsets(std::uint64_t seed, bool isTop, double width) const
{
    // A width that is not finite cannot come from layout: such an edge is drawn straight.
    if (!std::isfinite(width) || width < 0 || width > 1e6)
        return std::vector<double>(2, 0.0);
    // One sample per unit plus the end: a width of 100.4 gives 102 samples, the last held at
    // 100.4.
    const std::size_t n = std::max<std::size_t>(std::size_t(std::ceil(width)) + 1, 2);
    const double f = frequency * (0.8 + 0.4 * seededUnit(seed, 1));
    const double s = scale * (0.8 + 0.4 * seededUnit(seed, 2));
    // The coarse curve uses the plain seed, so both sides of a seam share its form. The fine
    // detail and the small shift, under or at 3 units, use this seed and differ between top and
    // bottom.
    const std::uint64_t edgeSeed = seed ^ (isTop ? 2827ULL : 659918ULL);
    const double phase = 3 * (2 * seededUnit(edgeSeed, 3) - 1);

    std::vector<double> xs(n);
    std::vector<double> ys(n);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = std::min(double(i), width);
        const double coarse = octaves(seed, f * (phase + x));
        const double fine = octaves(edgeSeed, 1.7 * f * x);
        const double g = noise(seed + 77, 0.014 * x);
        const double b = (noise(edgeSeed + 11, 0.23 * x) + 0.6 * noise(edgeSeed + 12, 0.51 * x)) / 1.6;
        // The power is taken of a positive number on both branches, since a fractional power of a
        // negative one is NaN.
        const double lump = b >= 0 ? std::pow(b, 1.6) : -0.7 * std::pow(-b, 1.15);
        xs[i] = x;
        ys[i] = 0.55 * s * (coarse + 0.5 * fine) + 1.5 * lump * (0.35 + 0.65 * (0.5 * g + 0.5));
        sum += ys[i];
    }
    return taper(xs, ys, sum / double(n), width);
}

std::vector<double> TornEdge::taper(const std::vector<double>& xs, const std::vector<double>& ys, double mean,
                                    double width) const
{
    // The same 0.35 of the scale by which path insets a torn edge, so no offset can leave the
    // rectangle. The scale must not be negative, or clamp's limits would be reversed.
    const double band = 0.35 * scale;
    const std::size_t n = std::min(xs.size(), ys.size());
    std::vector<double> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double centred = std::clamp(ys[i] - mean, -band, band);
        // The outer 8 units stay flat and the tear reaches full height 20 units in: at 14, d is 6,
        // q is 0.5 and the fade 0.5. Corners take at most 4 units, so the point before each corner
        // has offset 0, as cornerArc needs.
        const double d = std::min(width - xs[i], xs[i]) - 8;
        double fade = 0;
        if (d > 0) {
            const double q = std::min(d / 12, 1.0);
            fade = q * q * (3 - 2 * q);
        }
        out[i] = centred * fade;
    }
    return out;
}

// Runs clockwise from the left side: along the top, down the right and back along the bottom. Each
// cornerArc starts from the point drawn before it, so the order matters.
QPainterPath TornPaperShape::path(const QRectF& rect) const
{
    const double w = rect.width();
    const double h = rect.height();
    const double s = edge.scale;
    const double r = std::min(h / 2, cornerRadius);
    const double c = std::min(h / 2, 4.0);
    QPainterPath path;

    if (!topSeam) {
        path.moveTo(rect.left(), rect.top() + r);
        cornerArc(path, rect.topLeft(), {rect.left() + r, rect.top()}, r);
        path.lineTo(rect.right() - r, rect.top());
        cornerArc(path, rect.topRight(), {rect.right(), rect.top() + r}, r);
    } else {
        const double y0 = rect.top() + 0.35 * s;
        path.moveTo(rect.left(), y0 + c);
        cornerArc(path, {rect.left(), y0}, {rect.left() + c, y0}, c);
        const std::vector<double> o = edge.offsets(*topSeam, true, w);
        for (std::size_t i = 0; i < o.size(); ++i) {
            const double x = std::min(w, double(i));
            if (c <= x && x <= w - c)
                path.lineTo(rect.left() + x, y0 + o[i]);
        }
        cornerArc(path, {rect.right(), y0}, {rect.right(), y0 + c}, c);
    }

    if (!bottomSeam) {
        path.lineTo(rect.right(), rect.bottom() - r);
        cornerArc(path, rect.bottomRight(), {rect.right() - r, rect.bottom()}, r);
        path.lineTo(rect.left() + r, rect.bottom());
        cornerArc(path, rect.bottomLeft(), {rect.left(), rect.bottom() - r}, r);
    } else {
        const double y1 = rect.bottom() - 0.35 * s;
        path.lineTo(rect.right(), y1 - c);
        cornerArc(path, {rect.right(), y1}, {rect.right() - c, y1}, c);
        const std::vector<double> o = edge.offsets(*bottomSeam, false, w);
        // The bottom is walked from right to left. The index is unsigned, so it is tested before
        // being lowered and the loop ends after 0.
        for (std::size_t i = o.size(); i-- > 0;) {
            const double x = std::min(w, double(i));
            if (c <= x && x <= w - c)
                path.lineTo(rect.left() + x, y1 + o[i]);
        }
        cornerArc(path, {rect.left(), y1}, {rect.left(), y1 - c}, c);
    }
    // Closing draws the left side back up to the starting point.
    path.closeSubpath();
    return path;
}

} // namespace keldra
