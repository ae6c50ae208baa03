// The flat unit list of a chart definition and the small values derived from its fields.

#include "charts/VLSpec.h"

namespace keldra {

bool isPeriodic(VLTimeUnit unit)
{
    return unit == VLTimeUnit::month || unit == VLTimeUnit::day || unit == VLTimeUnit::hours;
}

std::optional<CalendarComponent> dateUnit(VLTimeUnit unit)
{
    switch (unit) {
    case VLTimeUnit::year:
        return CalendarComponent::year;
    case VLTimeUnit::yearquarter:
        return CalendarComponent::quarter;
    case VLTimeUnit::yearmonth:
        return CalendarComponent::month;
    case VLTimeUnit::yearweek:
        return CalendarComponent::weekOfYear;
    case VLTimeUnit::yearmonthdate:
        return CalendarComponent::day;
    case VLTimeUnit::month:
    case VLTimeUnit::day:
    case VLTimeUnit::hours:
        break;
    }
    return std::nullopt;
}

QString label(VLAggregate aggregate, const QString& field)
{
    // The first letter is replaced in place, so this relies on toRaw giving a name that is not
    // empty.
    QString name = toRaw(aggregate);
    name[0] = name[0].toUpper();
    return name + QStringLiteral(" of ") + field;
}

QString VLFieldDef::displayTitle() const
{
    if (title.isValue())
        return title.value();
    if (field)
        return aggregate ? label(*aggregate, *field) : *field;
    // Without a field only a count has a name of its own. An aggregate that was not given compares
    // unequal to count, so it ends in the null string as well.
    return aggregate == VLAggregate::count ? QStringLiteral("Count") : QString();
}

VLEncoding VLEncoding::inheriting(const VLEncoding& parent) const
{
    VLEncoding resolved;
    // A channel is never merged member by member: a layer whose x sets only a field loses the
    // title and axis of the parent's x.
    resolved.x = x ? x : parent.x;
    resolved.y = y ? y : parent.y;
    resolved.x2 = x2 ? x2 : parent.x2;
    resolved.y2 = y2 ? y2 : parent.y2;
    resolved.color = color ? color : parent.color;
    resolved.theta = theta ? theta : parent.theta;
    resolved.detail = detail ? detail : parent.detail;
    // The tooltip is a plain list with no missing state, so an empty one counts as lacking and
    // takes the parent's.
    resolved.tooltip = tooltip.empty() ? parent.tooltip : tooltip;
    return resolved;
}

std::vector<VLUnit> VLSpec::units() const
{
    // A layer list wins over a top-level mark, and an empty list gives no units even when a mark
    // is set.
    if (layer) {
        const VLEncoding parent = encoding.value_or(VLEncoding{});
        std::vector<VLUnit> resolved;
        resolved.reserve(layer->size());
        for (const VLUnit& entry : *layer)
            resolved.push_back(VLUnit{entry.mark, entry.encoding.inheriting(parent)});
        return resolved;
    }
    if (!mark)
        return {};
    return {VLUnit{*mark, encoding.value_or(VLEncoding{})}};
}

} // namespace keldra
