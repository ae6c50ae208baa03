#include "charts/ChartHover.h"

#include <cmath>
#include <limits>

namespace keldra {

std::optional<PlotValue> nearestX(const ChartModel& model, const ChartScale& xScale, double fraction)
{
    if (!model.x.kind)
        return std::nullopt;
    const std::optional<PlotValue> atPointer = xScale.valueAt(fraction);
    if (*model.x.kind == ScaleKind::nominal)
        return atPointer && atPointer->isCategory() ? atPointer : std::nullopt;
    const bool dates = *model.x.kind == ScaleKind::temporal;
    if (!atPointer || atPointer->isDate() != dates || atPointer->isCategory())
        return std::nullopt;
    const double target = *atPointer->continuous();
    const PlotValue::Kind wanted = dates ? PlotValue::Kind::date : PlotValue::Kind::number;
    const PlotValue* chosen = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (const ChartUnitModel& unit : model.units)
        for (const ChartMarkDatum& datum : unit.data) {
            if (!datum.x)
                continue;
            const PlotValue& x = *datum.x;
            double distance = std::numeric_limits<double>::infinity();
            if (x.kind() == wanted)
                distance = std::fabs((dates ? std::chrono::duration<double>(x.dateValue().time_since_epoch()).count() : x.numberValue()) - target);
            if (!chosen || distance < best) {
                chosen = &x;
                best = distance;
            }
        }
    return chosen ? std::optional<PlotValue>(*chosen) : std::nullopt;
}

std::optional<QString> chartReadout(const ChartModel& model, const std::optional<PlotValue>& hovered)
{
    if (!hovered)
        return std::nullopt;
    QStringList parts{plotText(*hovered)};
    for (const ChartUnitModel& unit : model.units)
        for (const ChartMarkDatum& datum : unit.data)
            if (datum.y && datum.x && datum.x->kind() == hovered->kind() && *datum.x == *hovered)
                parts.append(datum.series ? *datum.series + u' ' + plotText(*datum.y) : plotText(*datum.y));
    if (parts.size() == 1)
        return std::nullopt;
    return parts.join(QStringLiteral(" \u00B7 "));
}

} // namespace keldra
