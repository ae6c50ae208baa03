/*
 * Finds the x value nearest the pointer and builds the text shown for it. The constructor indexes
 * the model once, into sorted distinct positions for nearestX and into marks grouped by x for
 * readout. Both indexes hold pointers into the model, so it must outlive this object and keep its
 * data in place.
 */
#include "charts/ChartHover.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace keldra {

ChartHover::ChartHover(const ChartModel& model) : kind_(model.x.kind)
{
    const PlotValue::Kind wanted = kind_ == ScaleKind::temporal ? PlotValue::Kind::date : PlotValue::Kind::number;
    std::size_t order = 0;
    for (const ChartUnitModel& unit : model.units)
        for (const ChartMarkDatum& datum : unit.data) {
            if (!datum.x)
                continue;
            const PlotValue& x = *datum.x;
            // Remembered whatever its kind, as the fallback when no position can be compared.
            if (!firstX_)
                firstX_ = &x;
            if (const std::optional<double> at = x.continuous(); x.kind() == wanted && at && std::isfinite(*at))
                positions_.push_back(Position{*at, order++, &x});
            // A NaN is equal to nothing, so no pointer ever hovers it.
            if (datum.y && x == x)
                atX_[x].push_back(&datum);
        }
    // Finite values and distinct orders make this a strict weak order.
    std::sort(positions_.begin(), positions_.end(), [](const Position& a, const Position& b) {
        // Equal positions sort by model order, so the unique call below keeps the earliest of
        // them.
        return a.at < b.at || (a.at == b.at && a.order < b.order);
    });
    positions_.erase(std::unique(positions_.begin(), positions_.end(),
                                 [](const Position& a, const Position& b) { return a.at == b.at; }),
                     positions_.end());
}

std::optional<PlotValue> ChartHover::nearestX(const ChartScale& xScale, double fraction) const
{
    if (!kind_)
        return std::nullopt;
    const std::optional<PlotValue> atPointer = xScale.valueAt(fraction);
    // A category needs no search, since the scale already returns the band under the pointer.
    if (*kind_ == ScaleKind::nominal)
        return atPointer && atPointer->isCategory() ? atPointer : std::nullopt;
    const bool dates = *kind_ == ScaleKind::temporal;
    if (!atPointer || atPointer->isDate() != dates || atPointer->isCategory())
        return std::nullopt;
    return nearestTo(*atPointer->continuous());
}

std::optional<PlotValue> ChartHover::nearestTo(double target) const
{
    if (positions_.empty() || !std::isfinite(target))
        return firstX_ ? std::optional<PlotValue>(*firstX_) : std::nullopt;
    // Finds the first position not below the target, so the nearest is either that one or the one
    // before it; the two early returns cover targets beyond either end.
    const auto above = std::lower_bound(positions_.begin(), positions_.end(), target,
                                        [](const Position& position, double value) { return position.at < value; });
    if (above == positions_.begin())
        return *above->value;
    const auto below = std::prev(above);
    if (above == positions_.end())
        return *below->value;
    const double belowDistance = target - below->at;
    const double aboveDistance = above->at - target;
    // Between 10 and 20, a target of 14 takes 10, and 15 is a tie that goes to whichever came
    // first in the model.
    const bool takeBelow = belowDistance < aboveDistance || (belowDistance == aboveDistance && below->order < above->order);
    return takeBelow ? *below->value : *above->value;
}

std::optional<QString> ChartHover::readout(const std::optional<PlotValue>& hovered) const
{
    if (!hovered)
        return std::nullopt;
    // The lookup is by exact value, so a hovered category without marks gives no readout.
    const auto found = atX_.find(*hovered);
    if (found == atX_.end())
        return std::nullopt;
    QStringList parts{plotText(*hovered)};
    for (const ChartMarkDatum* datum : found->second)
        parts.append(datum->series ? *datum->series + u' ' + plotText(*datum->y) : plotText(*datum->y));
    return parts.join(QStringLiteral(" \u00B7 "));
}

} // namespace keldra
