#pragma once

#include "core/Timestamp.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <variant>

namespace keldra {

// A plotted position or colour: a number, an instant or a category label.
class PlotValue {
public:
    enum class Kind { number, date, category };

    static PlotValue number(double value) { return PlotValue(Payload(std::in_place_index<0>, value)); }
    static PlotValue date(Timestamp instant) { return PlotValue(Payload(std::in_place_index<1>, instant)); }
    static PlotValue category(QString label) { return PlotValue(Payload(std::in_place_index<2>, std::move(label))); }

    Kind kind() const { return static_cast<Kind>(payload_.index()); }
    bool isNumber() const { return kind() == Kind::number; }
    bool isDate() const { return kind() == Kind::date; }
    bool isCategory() const { return kind() == Kind::category; }
    // The payload of that kind; only valid for a value of that kind.
    double numberValue() const { return std::get<0>(payload_); }
    Timestamp dateValue() const { return std::get<1>(payload_); }
    const QString& categoryValue() const { return std::get<2>(payload_); }

    // A number, or a date as its seconds since 1970; none for a category.
    std::optional<double> continuous() const;

    // Same case and equal payloads; a NaN number is unequal to itself.
    bool operator==(const PlotValue& other) const = default;

private:
    using Payload = std::variant<double, Timestamp, QString>;
    explicit PlotValue(Payload payload) : payload_(std::move(payload)) {}
    Payload payload_;
};

std::size_t hashValue(const PlotValue& value);

struct PlotValueHash {
    std::size_t operator()(const PlotValue& value) const { return hashValue(value); }
};

// A number or date as a chart prints it (dates with year, month and day); a category as it is.
QString plotText(const PlotValue& value);
// The text of an optional value, empty when absent.
QString plotText(const std::optional<PlotValue>& value);

} // namespace keldra
