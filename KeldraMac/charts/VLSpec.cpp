/*
 * Decodes a chart definition from JSON text into a VLSpec. VLSpec::decode parses the text and
 * readSpec walks down through title, data, marks, encodings and layers, with a small reader for
 * each kind of member. As a rule a member that is missing or null counts as not set, while one of
 * the wrong type throws VLUnreadable, which decode turns into none for the whole definition.
 * Titles, tooltips and bins are more forgiving. The name tables serve both directions, reading
 * enums from text and writing them back through toRaw.
 */
#include "charts/VLSpec.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>

namespace keldra {

namespace {

using json::Json;

// Thrown while reading: the whole definition is unreadable.
struct VLUnreadable {};

// The position of the name becomes the enum value, so "bar" at index 1 is the enumerator numbered
// 1. The comparison is exact, including case.
template <class E, std::size_t N>
std::optional<E> enumFromRaw(const std::array<const char*, N>& names, const QString& raw)
{
    for (std::size_t i = 0; i < N; ++i)
        if (raw == QLatin1String(names[i]))
            return static_cast<E>(i);
    return std::nullopt;
}

// These tables must list names in the order of their enumerators, numbered from 0, as reading and
// toRaw both convert by position. A name put in the wrong place would silently turn one value into
// another.
constexpr std::array<const char*, 7> markTypeNames{"line", "bar", "point", "area", "rule", "rect", "arc"};
constexpr std::array<const char*, 8> timeUnitNames{"year", "yearquarter", "yearmonth", "yearweek",
                                                   "yearmonthdate", "month", "day", "hours"};
constexpr std::array<const char*, 7> aggregateNames{"sum", "mean", "average", "count", "min", "max", "median"};
constexpr std::array<const char*, 4> fieldTypeNames{"quantitative", "temporal", "nominal", "ordinal"};

QString vlText(const Json& value)
{
    return QString::fromStdString(value.get<std::string>());
}

// The member under key, or null when it is missing.
const Json& vlMember(const Json& object, const char* key)
{
    // Static, because a reference to it is returned and must outlive the call. Other results point
    // into the object passed in and live as long as it does.
    static const Json missing;
    const auto found = object.find(key);
    return found == object.end() ? missing : *found;
}

// This and the next readers share three outcomes: missing or null gives none, the right type gives
// the value, and another type makes the whole definition unreadable.
std::optional<QString> optionalText(const Json& object, const char* key)
{
    const Json& value = vlMember(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw VLUnreadable{};
    return vlText(value);
}

std::optional<double> optionalNumber(const Json& object, const char* key)
{
    const Json& value = vlMember(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number())
        throw VLUnreadable{};
    return value.get<double>();
}

std::optional<bool> optionalBool(const Json& object, const char* key)
{
    const Json& value = vlMember(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_boolean())
        throw VLUnreadable{};
    return value.get<bool>();
}

template <class E, std::size_t N>
std::optional<E> optionalEnum(const Json& object, const char* key, const std::array<const char*, N>& names)
{
    const std::optional<QString> raw = optionalText(object, key);
    if (!raw)
        return std::nullopt;
    // A name outside the table is an error, not an unset member: one misspelt aggregate refuses
    // the definition.
    const std::optional<E> value = enumFromRaw<E>(names, *raw);
    if (!value)
        throw VLUnreadable{};
    return value;
}

DataValue scalar(const Json& value)
{
    std::optional<DataValue> read = DataValue::fromJson(value);
    // Only arrays and objects fail here; null is a valid scalar, which matters for elements of
    // domains and sort lists.
    if (!read)
        throw VLUnreadable{};
    return std::move(*read);
}

std::optional<DataValue> optionalScalar(const Json& object, const char* key)
{
    const Json& value = vlMember(object, key);
    return value.is_null() ? std::nullopt : std::optional<DataValue>(scalar(value));
}

VLNullable<QString> nullableText(const Json& object, const char* key)
{
    // Asks contains first, because vlMember would make a missing key and an explicit null look
    // alike, and this result keeps them apart.
    if (!object.contains(key))
        return VLNullable<QString>::absent();
    const Json& value = object.at(key);
    if (value.is_null())
        return VLNullable<QString>::null();
    if (!value.is_string())
        throw VLUnreadable{};
    return VLNullable<QString>::of(vlText(value));
}

// An integer, also when written with a zero fraction.
std::optional<qint64> integerOf(const Json& value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 20.0 gives 20 and 20.5 gives none. The bound sits just below the largest qint64, about
        // 9.22e18, since converting a double beyond that range is undefined.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.2e18)
            return qint64(number);
    }
    return std::nullopt;
}

// true and an object without maxbins both mean 10 bins, and {"maxbins": 20} means 20. false, a
// maxbins that isn't an integer and values of other types mean no binning; none of these makes the
// definition unreadable.
std::optional<qint64> readBin(const Json& bin)
{
    if (bin.is_boolean())
        return bin.get<bool>() ? std::optional<qint64>(10) : std::nullopt;
    if (!bin.is_object())
        return std::nullopt;
    const Json& maxbins = vlMember(bin, "maxbins");
    return maxbins.is_null() ? std::optional<qint64>(10) : integerOf(maxbins);
}

std::optional<VLSort> readSort(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    VLSort sort;
    if (value.is_array()) {
        sort.kind = VLSort::Kind::values;
        // Elements are kept as label text, so [true, "a", null] becomes "true", "a" and an empty
        // string.
        for (const Json& element : value)
            sort.values.push_back(scalar(element).labelText());
        return sort;
    }
    if (!value.is_string())
        throw VLUnreadable{};
    const QString text = vlText(value);
    if (text == u"ascending") {
        sort.kind = VLSort::Kind::ascending;
    } else if (text == u"descending") {
        sort.kind = VLSort::Kind::descending;
    } else {
        // Any other string names a channel, with a leading minus for descending: "-y" is channel
        // y, descending. The name is not checked here.
        sort.kind = VLSort::Kind::byChannel;
        sort.descending = text.startsWith(u'-');
        sort.channel = sort.descending ? text.mid(1) : text;
    }
    return sort;
}

std::optional<VLStack> readStack(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    // false gives VLStack::none, a choice of its own, whereas a missing or null member gives no
    // value at all.
    if (value.is_boolean())
        return value.get<bool>() ? VLStack::zero : VLStack::none;
    // Only "normalize" is told apart; other strings count as stacking from zero.
    if (value.is_string())
        return vlText(value) == u"normalize" ? VLStack::normalize : VLStack::zero;
    throw VLUnreadable{};
}

// Writes straight into def, and a missing scale leaves its scale fields as they were.
void readScale(const Json& scale, VLFieldDef& def)
{
    if (scale.is_null())
        return;
    if (!scale.is_object())
        throw VLUnreadable{};
    def.scaleZero = optionalBool(scale, "zero");
    const Json& domain = vlMember(scale, "domain");
    if (!domain.is_null()) {
        if (!domain.is_array())
            throw VLUnreadable{};
        std::vector<DataValue> values;
        for (const Json& element : domain)
            values.push_back(scalar(element));
        // An empty array still sets a domain, one without values; a missing domain leaves it
        // unset.
        def.scaleDomain = std::move(values);
    }
    // A missing type compares unequal and gives false, as does any other scale name. Only a type
    // that isn't a string is unreadable.
    def.logScale = optionalText(scale, "type") == QStringLiteral("log");
}

VLNullable<VLAxis> readAxis(const Json& object)
{
    // Takes the enclosing object rather than the member, since "axis": null and no axis at all are
    // different results.
    if (!object.contains("axis"))
        return VLNullable<VLAxis>::absent();
    const Json& axis = object.at("axis");
    if (axis.is_null())
        return VLNullable<VLAxis>::null();
    if (!axis.is_object())
        throw VLUnreadable{};
    return VLNullable<VLAxis>::of(VLAxis{nullableText(axis, "title"), optionalText(axis, "format")});
}

VLNullable<std::optional<QString>> readLegend(const Json& object)
{
    using Legend = VLNullable<std::optional<QString>>;
    if (!object.contains("legend"))
        return Legend::absent();
    const Json& legend = object.at("legend");
    if (legend.is_null())
        return Legend::null();
    if (!legend.is_object())
        throw VLUnreadable{};
    // There are two levels: the outer one says whether a legend was given, the inner one whether
    // it has a title. An empty object is thus a legend without a title.
    return Legend::of(optionalText(legend, "title"));
}

VLFieldDef readFieldDef(const Json& object)
{
    if (!object.is_object())
        throw VLUnreadable{};
    VLFieldDef def;
    def.field = optionalText(object, "field");
    def.type = optionalEnum<VLFieldType>(object, "type", fieldTypeNames);
    def.title = nullableText(object, "title");
    def.aggregate = optionalEnum<VLAggregate>(object, "aggregate", aggregateNames);
    def.timeUnit = optionalEnum<VLTimeUnit>(object, "timeUnit", timeUnitNames);
    // These four readers receive null for a missing member and treat both the same. The axis and
    // legend readers get the whole object because they must tell the two apart.
    def.maxbins = readBin(vlMember(object, "bin"));
    def.sort = readSort(vlMember(object, "sort"));
    def.stack = readStack(vlMember(object, "stack"));
    readScale(vlMember(object, "scale"), def);
    def.axis = readAxis(object);
    def.legend = readLegend(object);
    def.format = optionalText(object, "format");
    def.datum = optionalScalar(object, "datum");
    def.value = optionalScalar(object, "value");
    return def;
}

std::optional<VLFieldDef> optionalFieldDef(const Json& object, const char* key)
{
    const Json& value = vlMember(object, key);
    return value.is_null() ? std::nullopt : std::optional<VLFieldDef>(readFieldDef(value));
}

// A tooltip never makes the definition unreadable: anything unreadable is no tooltip.
std::vector<VLFieldDef> readTooltip(const Json& value)
{
    try {
        if (value.is_array()) {
            std::vector<VLFieldDef> defs;
            // One unreadable element drops the entire list, as the throw leaves the loop and defs
            // is discarded.
            for (const Json& element : value)
                defs.push_back(readFieldDef(element));
            return defs;
        }
        if (value.is_object())
            return {readFieldDef(value)};
    } catch (const VLUnreadable&) {
    }
    return {};
}

VLEncoding readEncoding(const Json& object)
{
    if (!object.is_object())
        throw VLUnreadable{};
    VLEncoding encoding;
    encoding.x = optionalFieldDef(object, "x");
    encoding.y = optionalFieldDef(object, "y");
    encoding.x2 = optionalFieldDef(object, "x2");
    encoding.y2 = optionalFieldDef(object, "y2");
    encoding.color = optionalFieldDef(object, "color");
    encoding.theta = optionalFieldDef(object, "theta");
    encoding.detail = optionalFieldDef(object, "detail");
    encoding.tooltip = readTooltip(vlMember(object, "tooltip"));
    return encoding;
}

std::optional<std::vector<double>> readStrokeDash(const Json& object)
{
    const Json& value = vlMember(object, "strokeDash");
    if (value.is_null())
        return std::nullopt;
    if (!value.is_array())
        throw VLUnreadable{};
    std::vector<double> dash;
    for (const Json& element : value) {
        if (!element.is_number())
            throw VLUnreadable{};
        // Only the type is checked here. Negative lengths pass and are judged later by
        // markStrokeStyle.
        dash.push_back(element.get<double>());
    }
    return dash;
}

VLMark readMark(const Json& value)
{
    VLMark mark;
    // The short form "bar" means the same as {"type": "bar"}, with the other settings left at
    // their defaults.
    if (value.is_string()) {
        const std::optional<VLMarkType> type = markTypeFromRaw(vlText(value));
        if (!type)
            throw VLUnreadable{};
        mark.type = *type;
        return mark;
    }
    if (!value.is_object())
        throw VLUnreadable{};
    const std::optional<VLMarkType> type = optionalEnum<VLMarkType>(value, "type", markTypeNames);
    // An unknown name has already thrown, so this catches a type that is missing or null.
    if (!type)
        throw VLUnreadable{};
    mark.type = *type;
    mark.point = optionalBool(value, "point").value_or(false);
    // Stored as written: an unknown interpolation is not an error and is later drawn as linear by
    // markInterpolation.
    mark.interpolate = optionalText(value, "interpolate");
    mark.opacity = optionalNumber(value, "opacity");
    mark.color = optionalText(value, "color");
    mark.strokeDash = readStrokeDash(value);
    mark.strokeWidth = optionalNumber(value, "strokeWidth");
    mark.innerRadius = optionalNumber(value, "innerRadius");
    mark.filled = optionalBool(value, "filled");
    return mark;
}

VLUnit readUnit(const Json& value)
{
    if (!value.is_object())
        throw VLUnreadable{};
    const Json& mark = vlMember(value, "mark");
    // Each layer needs its own mark, while its encoding may be left out and is then empty.
    if (mark.is_null())
        throw VLUnreadable{};
    const Json& encoding = vlMember(value, "encoding");
    return VLUnit{readMark(mark), encoding.is_null() ? VLEncoding{} : readEncoding(encoding)};
}

// The dataset of inline values: records of scalars, keys of one record in sorted order.
ScientificDataset readValues(const Json& values)
{
    if (!values.is_array())
        throw VLUnreadable{};
    for (const Json& record : values) {
        if (!record.is_object())
            throw VLUnreadable{};
        // Called for its throw alone; the value is dropped and read again by fromRecords.
        for (const auto& item : record.items())
            scalar(item.value());
    }
    std::optional<ScientificDataset> dataset = ScientificDataset::fromRecords(values);
    if (!dataset)
        throw VLUnreadable{};
    return std::move(*dataset);
}

VLData readData(const Json& value)
{
    if (!value.is_object())
        throw VLUnreadable{};
    VLData data;
    // Name and values are both optional, so an empty data object is readable.
    data.name = optionalText(value, "name");
    const Json& values = vlMember(value, "values");
    if (!values.is_null())
        data.values = readValues(values);
    return data;
}

// The title as a string, or an object with a string "text" and an optional string "subtitle";
// anything else leaves both out.
void readTitle(const Json& value, VLSpec& chartDefinition)
{
    if (value.is_string()) {
        chartDefinition.title = vlText(value);
        return;
    }
    if (!value.is_object() || !vlMember(value, "text").is_string())
        return;
    const Json& subtitle = vlMember(value, "subtitle");
    // Checked before anything is stored, so {"text": "A", "subtitle": 3} sets neither title nor
    // subtitle.
    if (!subtitle.is_null() && !subtitle.is_string())
        return;
    chartDefinition.title = vlText(value.at("text"));
    if (subtitle.is_string())
        chartDefinition.subtitle = vlText(subtitle);
}

VLSpec readSpec(const Json& value)
{
    if (!value.is_object())
        throw VLUnreadable{};
    VLSpec chartDefinition;
    readTitle(vlMember(value, "title"), chartDefinition);
    const Json& data = vlMember(value, "data");
    // Data is the one member a definition must have. Mark, encoding and layer are each optional
    // and read independently, so a definition with none of them still decodes.
    if (data.is_null())
        throw VLUnreadable{};
    chartDefinition.data = readData(data);
    const Json& mark = vlMember(value, "mark");
    if (!mark.is_null())
        chartDefinition.mark = readMark(mark);
    const Json& encoding = vlMember(value, "encoding");
    if (!encoding.is_null())
        chartDefinition.encoding = readEncoding(encoding);
    const Json& layer = vlMember(value, "layer");
    if (!layer.is_null()) {
        if (!layer.is_array())
            throw VLUnreadable{};
        // Filled apart and then stored, so an empty array gives a layer list that is present but
        // has no units.
        std::vector<VLUnit> units;
        for (const Json& entry : layer)
            units.push_back(readUnit(entry));
        chartDefinition.layer = std::move(units);
    }
    return chartDefinition;
}

} // namespace

// Indexes the table without a bounds check, so the value must be one of the enumerators.
QString toRaw(VLMarkType type) { return QLatin1String(markTypeNames[std::size_t(type)]); }
std::optional<VLMarkType> markTypeFromRaw(const QString& raw) { return enumFromRaw<VLMarkType>(markTypeNames, raw); }
QString toRaw(VLTimeUnit unit) { return QLatin1String(timeUnitNames[std::size_t(unit)]); }
QString toRaw(VLAggregate aggregate) { return QLatin1String(aggregateNames[std::size_t(aggregate)]); }
QString toRaw(VLFieldType type) { return QLatin1String(fieldTypeNames[std::size_t(type)]); }

std::optional<VLSpec> VLSpec::decode(const QString& text)
{
    // Kept in a local so that the bytes outlive the parse reading from its iterators.
    const QByteArray utf8 = text.toUtf8();
    // The last argument turns parse exceptions off: a syntax error gives a discarded value, tested
    // next. The null before it means no parser callback.
    const Json value = Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    try {
        return readSpec(value);
    } catch (const VLUnreadable&) {
        // The readers signal a wrong shape this way; the handler below covers errors raised by the
        // JSON library itself, so that both end as none.
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace keldra
