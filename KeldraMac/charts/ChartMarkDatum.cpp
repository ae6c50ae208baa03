/*
 * Turns one map of plotted values into the fields a mark is drawn from, and decides which mark
 * types can draw the result.
 */
#include "charts/ChartMarkDatum.h"

namespace keldra {

namespace {

std::optional<PlotValue> valueUnder(const std::map<QString, PlotValue>& values, const char* key)
{
    const auto found = values.find(QLatin1String(key));
    return found == values.end() ? std::nullopt : std::optional<PlotValue>(found->second);
}

} // namespace

ChartMarkDatum ChartMarkDatum::make(qint64 id, const std::map<QString, PlotValue>& values,
                                    const std::vector<ChannelEntry>& channels)
{
    ChartMarkDatum datum;
    datum.id = id;
    datum.x = valueUnder(values, "x");
    datum.x2 = valueUnder(values, "x2");
    datum.y = valueUnder(values, "y");
    datum.y2 = valueUnder(values, "y2");
    std::optional<QString> colorText;
    // A numeric colour sets colorValue alone; any other kind names the series and also takes part
    // in the group.
    if (const std::optional<PlotValue> color = valueUnder(values, "color")) {
        if (color->isNumber())
            datum.colorValue = color->numberValue();
        else
            datum.series = colorText = plotText(*color);
    }
    // Detail "run 3" with colour "A" gives the group "run 3 · A"; with neither, or just a numeric
    // colour, there is no group.
    QStringList groupParts;
    if (const std::optional<PlotValue> detail = valueUnder(values, "detail"))
        groupParts.append(plotText(*detail));
    if (colorText)
        groupParts.append(*colorText);
    if (!groupParts.isEmpty())
        datum.group = groupParts.join(QStringLiteral(" \u00B7 "));
    // A theta that is no number is dropped, so isPlottable refuses the datum for an arc.
    if (const std::optional<PlotValue> theta = valueUnder(values, "theta"); theta && theta->isNumber())
        datum.theta = theta->numberValue();
    // Walking the channels keeps their order, where the map would give sorted keys. A channel
    // without a value gives no line.
    for (const ChannelEntry& entry : channels) {
        if (!entry.key.startsWith(QLatin1String("tooltip.")))
            continue;
        const auto found = values.find(entry.key);
        if (found != values.end())
            datum.tooltip.push_back(ReadoutLine{entry.def.displayTitle(), plotText(found->second)});
    }
    return datum;
}

bool ChartMarkDatum::isPlottable(VLMarkType type) const
{
    switch (type) {
    case VLMarkType::line:
    case VLMarkType::point:
    case VLMarkType::area:
    case VLMarkType::rect:
        return x && y;
    // One position is enough here, while the types above need both.
    case VLMarkType::bar:
    case VLMarkType::rule:
        return x || y;
    case VLMarkType::arc:
        return theta.has_value();
    }
    return false;
}

} // namespace keldra
