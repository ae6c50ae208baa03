/*
 * Turns one chart unit and a dataset into the marks to draw. ChartUnitModel::make lists the unit's
 * channels, computes bin steps over the whole dataset, then builds marks by one of three routes: a
 * single constant mark, one mark per group, or one per row. A UnitReader shared by the last two
 * routes reads channel values and passes on the caller's category order, which reading may extend.
 * The finished marks then get their bin ends, lose the unplottable ones and, for lines and areas,
 * are sorted along x, in that order.
 */
#include "charts/ChartUnitModel.h"

#include "charts/ChartBins.h"
#include "core/StableSort.h"

#include <algorithm>
#include <unordered_map>

namespace keldra {

namespace {

using GroupKey = std::vector<std::optional<PlotValue>>;

// Pairs with the key vector's own equality: absent values are equal to each other, so rows lacking
// the same dimension share a group.
struct GroupKeyHash {
    std::size_t operator()(const GroupKey& key) const
    {
        std::size_t hash = key.size();
        // Multiplying before mixing in the next value makes position count, so (a, b) and (b, a)
        // normally hash apart. An absent value adds a fixed number instead of being passed over.
        for (const std::optional<PlotValue>& value : key)
            hash = hash * 1000003 ^ (value ? hashValue(*value) : 0x9e3779b9);
        return hash;
    }
};

// Holds references only, so the channels, bins and category order must outlive it. valueOf is
// const, yet the category order it hands on can still change.
struct UnitReader {
    const std::vector<ChannelEntry>& channels;
    const BinTable& bins;
    CategoryOrder& categoryOrder;

    std::optional<PlotValue> valueOf(const ChannelEntry& entry, const DataRow& row) const
    {
        // A constant comes before a field and gives the same value for every row.
        if (entry.def.datum)
            return plotValueOfDatum(*entry.def.datum, entry.def);
        return plotValue(entry, row, bins, categoryOrder);
    }
};

// Finds a bin step for each channel that has both a field and a bin count. Steps are stored by
// channel key, so x and y may bin the same field differently.
BinTable binTable(const std::vector<ChannelEntry>& channels, const ScientificDataset& dataset)
{
    BinTable bins;
    for (const ChannelEntry& entry : channels) {
        if (!entry.def.field || !entry.def.maxbins)
            continue;
        std::optional<double> low, high;
        for (const DataRow& row : dataset.rows)
            if (const DataValue* value = row.find(*entry.def.field))
                if (const std::optional<double> number = value->numberValue()) {
                    low = low ? std::min(*low, *number) : *number;
                    high = high ? std::max(*high, *number) : *number;
                }
        // Both bounds are set together, so testing one covers both. A field without numbers gets
        // no entry, and its channel is read unbinned.
        if (!low)
            continue;
        // A count below one bin or bounds without a finite step leave the channel unbinned.
        if (const std::optional<BinStep> step = niceBins(*entry.def.maxbins, *low, *high))
            bins[entry.key] = *step;
    }
    return bins;
}

// Serves units with neither a field nor an aggregate: the result is one mark with id 0, however
// many rows the dataset has.
std::vector<ChartMarkDatum> constantMarks(const std::vector<ChannelEntry>& channels)
{
    std::map<QString, PlotValue> values;
    for (const ChannelEntry& entry : channels)
        if (entry.def.datum)
            values.insert_or_assign(entry.key, plotValueOfDatum(*entry.def.datum, entry.def));
    return {ChartMarkDatum::make(0, values, channels)};
}

// A row whose x or y field gives no value has no place on the chart and joins no group.
bool missesPosition(const ChannelEntry& entry, const std::optional<PlotValue>& value)
{
    return (entry.key == u"x" || entry.key == u"y") && entry.def.field && !value;
}

// Splits the channels into those that define a group and those computed over it, so a tooltip
// without an aggregate also divides groups. With x as the only dimension and rows a, b, a, group 0
// holds rows 0 and 2 and group 1 holds row 1.
std::vector<ChartMarkDatum> groupedMarks(const UnitReader& reader, const ScientificDataset& dataset)
{
    std::vector<const ChannelEntry*> dimensions, aggregated;
    for (const ChannelEntry& entry : reader.channels)
        (entry.def.aggregate ? aggregated : dimensions).push_back(&entry);
    // Maps a key to its index in the two parallel vectors below. The vectors keep groups in the
    // order first met, which the unordered map would not.
    std::unordered_map<GroupKey, std::size_t, GroupKeyHash> numbers;
    std::vector<GroupKey> keys;
    // Points into the dataset's rows, which must stay in place until the aggregates have been
    // computed.
    std::vector<std::vector<const DataRow*>> members;
    for (const DataRow& row : dataset.rows) {
        GroupKey key;
        key.reserve(dimensions.size());
        bool skipped = false;
        for (const ChannelEntry* entry : dimensions) {
            key.push_back(reader.valueOf(*entry, row));
            skipped = skipped || missesPosition(*entry, key.back());
        }
        if (skipped)
            continue;
        // The key is copied into the map here, so it is still whole when a new group moves it into
        // the vector below. The number offered is the index that group is about to take.
        const auto [found, added] = numbers.try_emplace(key, keys.size());
        if (added) {
            keys.push_back(std::move(key));
            members.emplace_back();
        }
        members[found->second].push_back(&row);
    }
    std::vector<ChartMarkDatum> marks;
    marks.reserve(keys.size());
    for (std::size_t group = 0; group < keys.size(); ++group) {
        std::map<QString, PlotValue> values;
        // An absent dimension is left out of the mark's values rather than stored as an empty one.
        for (std::size_t d = 0; d < dimensions.size(); ++d)
            if (keys[group][d])
                values.insert_or_assign(dimensions[d]->key, *keys[group][d]);
        for (const ChannelEntry* entry : aggregated)
            if (std::optional<PlotValue> value = aggregatedValue(entry->def, members[group]))
                values.insert_or_assign(entry->key, std::move(*value));
        marks.push_back(ChartMarkDatum::make(qint64(group), values, reader.channels));
    }
    return marks;
}

// Uses the row's index as the mark's id. Rows without a position still get a mark here; make
// removes the unplottable ones later, so the remaining ids can have gaps.
std::vector<ChartMarkDatum> rowMarks(const UnitReader& reader, const ScientificDataset& dataset)
{
    std::vector<ChartMarkDatum> marks;
    marks.reserve(dataset.rows.size());
    for (std::size_t i = 0; i < dataset.rows.size(); ++i) {
        std::map<QString, PlotValue> values;
        for (const ChannelEntry& entry : reader.channels)
            if (std::optional<PlotValue> value = reader.valueOf(entry, dataset.rows[i]))
                values.insert_or_assign(entry.key, std::move(*value));
        marks.push_back(ChartMarkDatum::make(qint64(i), values, reader.channels));
    }
    return marks;
}

// Gives binned marks their far edge: an x of 20 with a step of 10 gets an x2 of 30. An end the
// unit has set itself is kept, and values that are not numbers are passed over.
void addBinEnds(std::vector<ChartMarkDatum>& marks, const BinTable& bins)
{
    const auto x = bins.find(QStringLiteral("x"));
    const auto y = bins.find(QStringLiteral("y"));
    for (ChartMarkDatum& mark : marks) {
        if (x != bins.end() && mark.x && mark.x->isNumber() && !mark.x2)
            mark.x2 = PlotValue::number(mark.x->numberValue() + x->second.step);
        if (y != bins.end() && mark.y && mark.y->isNumber() && !mark.y2)
            mark.y2 = PlotValue::number(mark.y->numberValue() + y->second.step);
    }
}

// Lines and areas run along x where both positions are numbers or dates; elsewhere, and between
// equal positions, the earlier mark stays first.
void sortAlongX(std::vector<ChartMarkDatum>& marks)
{
    // A light record to sort in place of the mark itself, with x read once. Its pointer requires
    // that the marks vector is not resized before the moves below.
    struct Placed {
        std::optional<double> x;
        std::size_t order = 0;
        ChartMarkDatum* mark = nullptr;
    };
    std::vector<Placed> placed;
    placed.reserve(marks.size());
    for (std::size_t i = 0; i < marks.size(); ++i)
        placed.push_back(Placed{marks[i].x ? marks[i].x->continuous() : std::nullopt, i, &marks[i]});
    const auto precedesAlongX = [](const Placed& a, const Placed& b) {
        if (a.x && b.x && *a.x != *b.x)
            return *a.x < *b.x;
        return a.order < b.order;
    };
    stableMergeSort(placed, precedesAlongX);
    std::vector<ChartMarkDatum> sorted;
    sorted.reserve(marks.size());
    // Each mark is pointed to once, so it is moved out once, before the old vector is replaced.
    for (const Placed& p : placed)
        sorted.push_back(std::move(*p.mark));
    marks = std::move(sorted);
}

// The first of y, x and theta that states a stacking decides: with none on y and normalize on x
// the result is unstacked. If no channel states one, marks stack from zero.
StackMode stackingOf(const VLEncoding& encoding)
{
    for (const std::optional<VLFieldDef>* def : {&encoding.y, &encoding.x, &encoding.theta})
        if (*def && (*def)->stack) {
            switch (*(*def)->stack) {
            case VLStack::zero:
                return StackMode::standard;
            case VLStack::normalize:
                return StackMode::normalized;
            case VLStack::none:
                return StackMode::unstacked;
            }
        }
    return StackMode::standard;
}

// Looks at one temporal definition only. If that one has no time unit the result is none, even
// when the other axis has one.
std::optional<CalendarComponent> dateUnitOf(const VLEncoding& encoding)
{
    const std::optional<VLFieldDef> temporal = firstTemporalDefinition(presentDefinitions({&encoding.x, &encoding.y}));
    return temporal && temporal->timeUnit ? dateUnit(*temporal->timeUnit) : std::nullopt;
}

} // namespace

// The keys name values in each mark and steps in the bin table, so they must be distinct;
// numbering the tooltips keeps one from overwriting another.
std::vector<ChannelEntry> channelEntries(const VLEncoding& encoding)
{
    std::vector<ChannelEntry> channels;
    const std::pair<const char*, const std::optional<VLFieldDef>*> named[] = {
        {"x", &encoding.x},         {"y", &encoding.y},         {"x2", &encoding.x2},     {"y2", &encoding.y2},
        {"color", &encoding.color}, {"theta", &encoding.theta}, {"detail", &encoding.detail},
    };
    for (const auto& [key, def] : named)
        if (*def)
            channels.push_back(ChannelEntry{QLatin1String(key), **def});
    for (std::size_t i = 0; i < encoding.tooltip.size(); ++i)
        channels.push_back(ChannelEntry{QStringLiteral("tooltip.") + QString::number(i), encoding.tooltip[i]});
    return channels;
}

ChartUnitModel ChartUnitModel::make(const VLUnit& unit, const ScientificDataset& dataset, CategoryOrder& categoryOrder)
{
    const std::vector<ChannelEntry> channels = channelEntries(unit.encoding);
    const BinTable bins = binTable(channels, dataset);
    const UnitReader reader{channels, bins, categoryOrder};
    const bool anyField = std::any_of(channels.begin(), channels.end(), [](const ChannelEntry& e) { return e.def.field.has_value(); });
    const bool anyAggregate = std::any_of(channels.begin(), channels.end(), [](const ChannelEntry& e) { return e.def.aggregate.has_value(); });

    ChartUnitModel model;
    model.mark = unit.mark;
    // A bare count has an aggregate but no field, so it must go to the grouping route; testing
    // fields alone would treat it as constant.
    if (!anyField && !anyAggregate)
        model.data = constantMarks(channels);
    else if (anyAggregate)
        model.data = groupedMarks(reader, dataset);
    else
        model.data = rowMarks(reader, dataset);
    addBinEnds(model.data, bins);
    // Runs after the bin ends are added, so the plottable test sees them.
    std::erase_if(model.data, [&](const ChartMarkDatum& datum) { return !datum.isPlottable(unit.mark.type); });
    if (unit.mark.type == VLMarkType::line || unit.mark.type == VLMarkType::area)
        sortAlongX(model.data);
    model.stacking = stackingOf(unit.encoding);
    model.dateUnit = dateUnitOf(unit.encoding);
    return model;
}

} // namespace keldra
