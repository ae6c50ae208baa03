/*
 * Gives plotted values a position on a continuous axis, a hash and a printed text, each chosen by
 * the value's kind.
 */
#include "charts/PlotValue.h"

#include "charts/ScientificData.h"

#include <QHashFunctions>

#include <functional>

namespace keldra {

std::optional<double> PlotValue::continuous() const
{
    if (isNumber())
        return numberValue();
    if (isDate())
        return std::chrono::duration<double>(dateValue().time_since_epoch()).count();
    return std::nullopt;
}

std::size_t hashValue(const PlotValue& value)
{
    std::size_t payload = 0;
    switch (value.kind()) {
    case PlotValue::Kind::number:
        // Negative zero equals zero, and equal values must share a hash, so both are hashed as
        // 0.0.
        payload = std::hash<double>{}(value.numberValue() == 0 ? 0.0 : value.numberValue());
        break;
    case PlotValue::Kind::date:
        payload = std::hash<qint64>{}(value.dateValue().time_since_epoch().count());
        break;
    case PlotValue::Kind::category:
        payload = qHash(value.categoryValue());
        break;
    }
    // Mixing in the kind helps keep a number and a date with equal payload hashes apart.
    return payload * 31 + std::size_t(value.kind());
}

QString plotText(const PlotValue& value)
{
    switch (value.kind()) {
    case PlotValue::Kind::number:
        return formatChartNumber(value.numberValue());
    case PlotValue::Kind::date:
        return formatChartDate(value.dateValue(), std::nullopt);
    case PlotValue::Kind::category:
        break;
    }
    return value.categoryValue();
}

QString plotText(const std::optional<PlotValue>& value)
{
    return value ? plotText(*value) : QString();
}

} // namespace keldra
