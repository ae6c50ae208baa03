/*
 * Translates a chart definition and its data into the model that is drawn: marks per layer, two
 * axes and the colour legend. ChartModel::make decodes the text, picks the dataset and builds the
 * units first, because the axis kinds, the category lists and the series are all derived from the
 * units' data. One channel definition is chosen for each axis across the layers, and one
 * LabelOrder sorts both the categories and the series. Failures come back as a message instead of
 * a model.
 */
#include "charts/ChartModel.h"

#include "core/StableSort.h"

#include <QCollator>

#include <algorithm>
#include <set>

namespace keldra {

namespace {

// Returns a reference into the encoding, so it must not outlive the unit.
const std::optional<VLFieldDef>& channelOf(const VLEncoding& encoding, bool horizontal)
{
    return horizontal ? encoding.x : encoding.y;
}

// The definition of the first unit whose channel names a field or aggregate, else of the first
// unit that has the channel at all.
std::optional<VLFieldDef> chartChannel(const std::vector<VLUnit>& units, bool horizontal)
{
    for (const VLUnit& unit : units)
        if (const auto& def = channelOf(unit.encoding, horizontal); def && (def->field || def->aggregate))
            return def;
    // Reached when no layer names a field or aggregate, for instance when the channel holds just a
    // constant. The first pass keeps a constant rule in the first layer from deciding the axis of
    // a line plotted from a field in the second.
    for (const VLUnit& unit : units)
        if (const auto& def = channelOf(unit.encoding, horizontal))
            return def;
    return std::nullopt;
}

// An aggregate always plots numbers: one without a type scales as quantitative, not as categories.
std::optional<VLFieldType> scaledType(const VLFieldDef& def)
{
    return def.type || !def.aggregate ? def.type : std::optional<VLFieldType>(VLFieldType::quantitative);
}

// A channel without field or aggregate has its scale read from the first plotted value, whatever
// type is declared. Otherwise the declared type decides, and a field without a type is nominal.
std::optional<ScaleKind> scaleKind(const VLFieldDef& def, const std::vector<PlotValue>& values)
{
    if (!def.field && !def.aggregate && !values.empty()) {
        switch (values.front().kind()) {
        case PlotValue::Kind::number:
            return ScaleKind::quantitative;
        case PlotValue::Kind::date:
            return ScaleKind::temporal;
        case PlotValue::Kind::category:
            return ScaleKind::nominal;
        }
    }
    const std::optional<VLFieldType> type = scaledType(def);
    if (type == VLFieldType::quantitative)
        return ScaleKind::quantitative;
    // A periodic time unit yields places in a cycle, not moments on a time line, so it gets
    // categories.
    if (type == VLFieldType::temporal)
        return def.timeUnit && isPeriodic(*def.timeUnit) ? ScaleKind::nominal : ScaleKind::temporal;
    return ScaleKind::nominal;
}

// Takes exactly two numbers in ascending order: [0, 100] is used and [5, 5] passes, but [100, 0]
// or a list of three gives no fixed domain.
std::optional<std::pair<double, double>> fixedDomain(const VLFieldDef& def)
{
    if (!def.scaleDomain || def.scaleDomain->size() != 2)
        return std::nullopt;
    const std::optional<double> lower = (*def.scaleDomain)[0].numberValue();
    const std::optional<double> upper = (*def.scaleDomain)[1].numberValue();
    if (!lower || !upper || *lower > *upper)
        return std::nullopt;
    return std::pair(*lower, *upper);
}

// Without a definition the axis keeps its defaults and has no kind, so make gives it no
// categories.
ChartAxisModel axisModel(const std::optional<VLFieldDef>& def, const std::vector<PlotValue>& values)
{
    ChartAxisModel axis;
    if (!def)
        return axis;
    axis.kind = scaleKind(*def, values);
    // An axis set to null is hidden and gets no title. Otherwise a given title is used, a title
    // set to null leaves the axis untitled, and an absent one falls back to the definition's
    // display title.
    if (def->axis.isNull()) {
        axis.hidden = true;
    } else if (def->axis.isValue() && def->axis.value().title.isValue()) {
        axis.title = def->axis.value().title.value();
    } else if (!(def->axis.isValue() && def->axis.value().title.isNull())) {
        axis.title = def->displayTitle();
    }
    // An explicit zero setting wins. Without one, zero is included for quantitative channels that
    // have no maxbins; an aggregate without a type counts as quantitative here too.
    axis.includesZero = def->scaleZero.value_or(scaledType(*def) == VLFieldType::quantitative && !def->maxbins);
    axis.log = def->logScale;
    axis.domain = fixedDomain(*def);
    return axis;
}

// Collects layer by layer in data order, skipping absent values and keeping duplicates. The order
// matters: scaleKind looks at the first value, and unsorted categories appear as first met.
std::vector<PlotValue> positions(const std::vector<ChartUnitModel>& units, bool horizontal)
{
    std::vector<PlotValue> values;
    for (const ChartUnitModel& unit : units)
        for (const ChartMarkDatum& datum : unit.data)
            if (const auto& value = horizontal ? datum.x : datum.y)
                values.push_back(*value);
    return values;
}

// Compares and sorts labels for the axes and the legend. It holds a reference to the category
// order, which must outlive it.
class LabelOrder {
public:
    explicit LabelOrder(const CategoryOrder& categoryOrder) : categoryOrder_(categoryOrder)
    {
        // Numeric mode compares runs of digits as numbers, so "Run 2" comes before "Run 10".
        collator_.setNumericMode(true);
    }

    // Months, weekdays and hours by their place in the cycle; other labels as a file browser lists them.
    bool compareLabels(const QString& a, const QString& b) const
    {
        // The cycle's order applies only when both labels are in it; a pair with one unknown label
        // is compared as text.
        const auto orderA = categoryOrder_.constFind(a);
        const auto orderB = categoryOrder_.constFind(b);
        if (orderA != categoryOrder_.constEnd() && orderB != categoryOrder_.constEnd())
            return *orderA < *orderB;
        return collator_.compare(a, b) < 0;
    }

    // No sort means ascending. The kind none leaves the labels as given, and kinds not named here
    // also end in ascending label order.
    std::vector<QString> ordered(std::vector<QString> labels, const std::optional<VLSort>& sort) const
    {
        const VLSort::Kind kind = sort ? sort->kind : VLSort::Kind::ascending;
        if (kind == VLSort::Kind::none)
            return labels;
        if (kind == VLSort::Kind::values)
            return explicitOrder(std::move(labels), sort->values);
        stableMergeSort(labels, [this](const QString& a, const QString& b) { return compareLabels(a, b); });
        if (kind == VLSort::Kind::descending)
            std::reverse(labels.begin(), labels.end());
        return labels;
    }

private:
    // The listed labels that occur, once each in list order, then the others as given.
    static std::vector<QString> explicitOrder(const std::vector<QString>& labels, const std::vector<QString>& listed)
    {
        const std::set<QString> present(labels.begin(), labels.end());
        std::set<QString> placed;
        std::vector<QString> ordered;
        // The insertion runs only for labels that occur, so placed holds just what was output.
        // Labels b, a, c with the list c, x, c give c, b, a.
        for (const QString& label : listed)
            if (present.count(label) && placed.insert(label).second)
                ordered.push_back(label);
        for (const QString& label : labels)
            if (!placed.count(label))
                ordered.push_back(label);
        return ordered;
    }

    const CategoryOrder& categoryOrder_;
    QCollator collator_;
};

// Keeps the first occurrence of each label, so the result follows the data.
std::vector<QString> distinctInOrder(const std::vector<QString>& labels)
{
    std::set<QString> seen;
    std::vector<QString> distinct;
    for (const QString& label : labels)
        if (seen.insert(label).second)
            distinct.push_back(label);
    return distinct;
}

// Sums the value channel per category over all layers, counting an absent or non-numeric value as
// 0, then sorts by the sums. Rows A 3, B 5, A 4 total A 7 and B 5, so descending gives A, B and
// ascending B, A.
std::vector<QString> byTotals(const std::vector<QString>& labels, const std::vector<ChartUnitModel>& units,
                              bool horizontal, bool valueHorizontal, bool descending)
{
    std::map<QString, double> totals;
    for (const ChartUnitModel& unit : units)
        for (const ChartMarkDatum& datum : unit.data)
            if (const auto& category = horizontal ? datum.x : datum.y) {
                const auto& value = valueHorizontal ? datum.x : datum.y;
                totals[plotText(*category)] += value && value->isNumber() ? value->numberValue() : 0;
            }
    std::vector<QString> sorted = labels;
    // Descending swaps the operands instead of reversing the result, so with a stable sort equal
    // totals keep their data order in both directions.
    stableMergeSort(sorted, [&](const QString& a, const QString& b) {
        return descending ? totals[b] < totals[a] : totals[a] < totals[b];
    });
    return sorted;
}

std::vector<QString> categoryLabels(const std::optional<VLFieldDef>& def, const std::vector<ChartUnitModel>& units,
                                    bool horizontal, const LabelOrder& order)
{
    std::vector<QString> labels;
    for (const PlotValue& value : positions(units, horizontal))
        labels.push_back(plotText(value));
    labels = distinctInOrder(labels);
    if (!def || !def->sort)
        return order.ordered(std::move(labels), std::nullopt);
    if (def->sort->kind == VLSort::Kind::byChannel) {
        const QString& channel = def->sort->channel;
        // A sort by "x" or "y" sums that channel; any other channel name falls back to the
        // opposite axis, so x categories are then ordered by their y totals.
        const bool valueHorizontal = channel == u"x" ? true : channel == u"y" ? false : !horizontal;
        return byTotals(labels, units, horizontal, valueHorizontal, def->sort->descending);
    }
    return order.ordered(std::move(labels), def->sort);
}

// The first layer with a colour field supplies the definition for the whole chart. Without one the
// model keeps its defaults: no series and a hidden legend.
void applyColour(ChartModel& model, const std::vector<VLUnit>& units, const LabelOrder& order)
{
    std::optional<VLFieldDef> color;
    for (const VLUnit& unit : units)
        if (unit.encoding.color && unit.encoding.color->field) {
            color = unit.encoding.color;
            break;
        }
    if (!color)
        return;
    model.colorIsQuantitative = color->type == VLFieldType::quantitative;
    if (!model.colorIsQuantitative) {
        // Series are gathered from all layers, so a name used in several layers is listed once. A
        // quantitative colour leaves the list empty.
        std::vector<QString> series;
        for (const ChartUnitModel& unit : model.units)
            for (const ChartMarkDatum& datum : unit.data)
                if (datum.series)
                    series.push_back(*datum.series);
        model.series = order.ordered(distinctInOrder(series), color->sort);
    }
    // The legend can be present without a title of its own; the field's display title then stands
    // in.
    if (color->legend.isValue() && color->legend.value())
        model.colorTitle = *color->legend.value();
    else
        model.colorTitle = color->displayTitle();
    model.legendHidden = color->legend.isNull();
}

} // namespace

QString toRaw(ScaleKind kind)
{
    switch (kind) {
    case ScaleKind::quantitative:
        return QStringLiteral("quantitative");
    case ScaleKind::temporal:
        return QStringLiteral("temporal");
    // Leaves the switch so that the final return serves this case and any value outside the
    // enumeration.
    case ScaleKind::nominal:
        break;
    }
    return QStringLiteral("nominal");
}

std::optional<ScaleKind> scaleKindFromRaw(const QString& raw)
{
    // Comparing with toRaw keeps both directions in step. The match is exact, and an unknown word
    // gives none.
    for (const ScaleKind kind : {ScaleKind::quantitative, ScaleKind::temporal, ScaleKind::nominal})
        if (raw == toRaw(kind))
            return kind;
    return std::nullopt;
}

bool ChartModel::hasArc() const
{
    return std::any_of(units.begin(), units.end(), [](const ChartUnitModel& unit) { return unit.mark.type == VLMarkType::arc; });
}

ChartTranslation ChartModel::make(const QString& text, const std::map<QString, ScientificDataset>& dataCells)
{
    const std::optional<VLSpec> chartDefinition = VLSpec::decode(text);
    if (!chartDefinition)
        return ChartTranslationError{QStringLiteral("The chart is not in the supported form.")};
    // Points into dataCells or into the decoded definition, both of which live until the function
    // returns.
    const ScientificDataset* dataset = nullptr;
    // A name takes precedence over inline values, and an unknown name is an error even if inline
    // values are present.
    if (chartDefinition->data.name) {
        const auto found = dataCells.find(*chartDefinition->data.name);
        if (found == dataCells.end())
            return ChartTranslationError{QStringLiteral("No data cell has the id \"") + *chartDefinition->data.name + QStringLiteral("\".")};
        dataset = &found->second;
    } else if (chartDefinition->data.values) {
        dataset = &*chartDefinition->data.values;
    } else {
        return ChartTranslationError{QStringLiteral("The chart has no data.")};
    }
    const std::vector<VLUnit> units = chartDefinition->units();
    if (units.empty())
        return ChartTranslationError{QStringLiteral("The chart has no mark.")};

    ChartModel model;
    // Starts empty and is passed through every unit's make before any label is sorted, so an order
    // found in one layer applies to the axes and legend of the whole chart.
    CategoryOrder categoryOrder;
    for (const VLUnit& unit : units)
        model.units.push_back(ChartUnitModel::make(unit, *dataset, categoryOrder));
    const LabelOrder order(categoryOrder);
    const std::optional<VLFieldDef> xDef = chartChannel(units, true);
    const std::optional<VLFieldDef> yDef = chartChannel(units, false);
    // The kinds must be set before the categories, which are listed for nominal axes only.
    model.x = axisModel(xDef, positions(model.units, true));
    model.y = axisModel(yDef, positions(model.units, false));
    if (model.x.kind == ScaleKind::nominal)
        model.x.categories = categoryLabels(xDef, model.units, true, order);
    if (model.y.kind == ScaleKind::nominal)
        model.y.categories = categoryLabels(yDef, model.units, false, order);
    applyColour(model, units, order);
    model.title = chartDefinition->title;
    model.subtitle = chartDefinition->subtitle;
    return model;
}

} // namespace keldra
