#pragma once

#include "charts/ScientificData.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace keldra {

// A member that may be missing (a default holds), given as null (the thing is removed) or given.
template <class T>
class VLNullable {
public:
    enum class State { value, absent, null };

    static VLNullable absent() { return VLNullable(State::absent, std::nullopt); }
    static VLNullable null() { return VLNullable(State::null, std::nullopt); }
    static VLNullable of(T value) { return VLNullable(State::value, std::move(value)); }

    State state() const { return state_; }
    bool isValue() const { return state_ == State::value; }
    bool isNull() const { return state_ == State::null; }
    // The given value; only valid when the member was given.
    const T& value() const { return *value_; }

    bool operator==(const VLNullable& other) const = default;

private:
    VLNullable(State state, std::optional<T> value) : state_(state), value_(std::move(value)) {}
    State state_ = State::absent;
    std::optional<T> value_;
};

enum class VLMarkType { line, bar, point, area, rule, rect, arc };
enum class VLTimeUnit { year, yearquarter, yearmonth, yearweek, yearmonthdate, month, day, hours };
enum class VLAggregate { sum, mean, average, count, min, max, median };
enum class VLFieldType { quantitative, temporal, nominal, ordinal };
enum class VLStack { zero, normalize, none };

QString toRaw(VLMarkType type);
std::optional<VLMarkType> markTypeFromRaw(const QString& raw);
QString toRaw(VLTimeUnit unit);
QString toRaw(VLAggregate aggregate);
QString toRaw(VLFieldType type);

// Month, day of week and hour of day name a recurring part of a date.
bool isPeriodic(VLTimeUnit unit);
// The calendar component a date axis of that unit is shown by; none for the periodic units.
std::optional<CalendarComponent> dateUnit(VLTimeUnit unit);
// "Sum of price": the aggregate's capitalised name, " of ", the field.
QString label(VLAggregate aggregate, const QString& field);

// An explicit order of labels, ordering by a channel, ascending, descending or none.
struct VLSort {
    enum class Kind { values, byChannel, ascending, descending, none };
    Kind kind = Kind::ascending;
    std::vector<QString> values;
    QString channel;
    bool descending = false;

    bool operator==(const VLSort& other) const = default;
};

struct VLAxis {
    VLNullable<QString> title = VLNullable<QString>::absent();
    std::optional<QString> format;

    bool operator==(const VLAxis& other) const = default;
};

struct VLFieldDef {
    std::optional<QString> field;
    std::optional<VLFieldType> type;
    VLNullable<QString> title = VLNullable<QString>::absent();
    std::optional<VLAggregate> aggregate;
    std::optional<VLTimeUnit> timeUnit;
    std::optional<qint64> maxbins;
    std::optional<VLSort> sort;
    std::optional<VLStack> stack;
    std::optional<bool> scaleZero;
    std::optional<std::vector<DataValue>> scaleDomain;
    bool logScale = false;
    VLNullable<VLAxis> axis = VLNullable<VLAxis>::absent();
    VLNullable<std::optional<QString>> legend = VLNullable<std::optional<QString>>::absent();
    std::optional<QString> format;
    std::optional<DataValue> datum;
    std::optional<DataValue> value;

    // The explicit title, else the field (with its aggregate's name), else "Count" or nothing.
    QString displayTitle() const;

    bool operator==(const VLFieldDef& other) const = default;
};

struct VLEncoding {
    std::optional<VLFieldDef> x, y, x2, y2, color, theta, detail;
    std::vector<VLFieldDef> tooltip;

    // This encoding's channels, each taken whole from the parent where this one lacks it.
    VLEncoding inheriting(const VLEncoding& parent) const;

    bool operator==(const VLEncoding& other) const = default;
};

struct VLMark {
    VLMarkType type = VLMarkType::point;
    bool point = false;
    std::optional<QString> interpolate;
    std::optional<double> opacity;
    std::optional<QString> color;
    std::optional<std::vector<double>> strokeDash;
    std::optional<double> strokeWidth;
    std::optional<double> innerRadius;
    std::optional<bool> filled;

    bool operator==(const VLMark& other) const = default;
};

struct VLUnit {
    VLMark mark;
    VLEncoding encoding;
};

struct VLData {
    std::optional<QString> name;
    std::optional<ScientificDataset> values;
};

// A chart definition in the supported subset of the grammar.
struct VLSpec {
    std::optional<QString> title;
    std::optional<QString> subtitle;
    VLData data;
    std::optional<VLMark> mark;
    std::optional<VLEncoding> encoding;
    std::optional<std::vector<VLUnit>> layer;

    // The definition, or none when the text is not one (no reason is kept: none is shown).
    static std::optional<VLSpec> decode(const QString& text);

    // One unit per layer, each with the top-level encoding merged in; or the one top-level mark.
    std::vector<VLUnit> units() const;
};

} // namespace keldra
