#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <cstddef>
#include <map>
#include <utility>
#include <variant>
#include <vector>

namespace keldra {

// A free-form JSON value as actions carry it: field values and operation inputs. Numbers are
// doubles, so 1 and 1.0 are the same value; integral numbers are written without a fraction.
class ActionJSON {
public:
    enum class Kind { string, number, boolean, array, object, null };
    using Array = std::vector<ActionJSON>;
    using Object = std::map<QString, ActionJSON>;

    ActionJSON() = default; // null
    static ActionJSON string(QString text);
    static ActionJSON number(double value);
    static ActionJSON boolean(bool value);
    static ActionJSON array(Array elements);
    static ActionJSON object(Object members);
    static ActionJSON null() { return {}; }

    Kind kind() const { return Kind(value_.index()); }
    bool isNull() const { return kind() == Kind::null; }
    // The payload when the value is of that kind, else nullptr.
    const QString* stringValue() const { return std::get_if<QString>(&value_); }
    const double* numberValue() const { return std::get_if<double>(&value_); }
    const bool* boolValue() const { return std::get_if<bool>(&value_); }
    const Array* arrayValue() const { return std::get_if<Array>(&value_); }
    const Object* objectValue() const { return std::get_if<Object>(&value_); }
    // The member of an object value, or nullptr.
    const ActionJSON* member(const QString& key) const;

    // Never fails: what is neither boolean, number, string, array nor object reads as null.
    static ActionJSON fromJson(const json::Json& j);
    json::Json toJson() const;

    bool operator==(const ActionJSON& other) const;
    std::size_t hash() const;

private:
    // Alternatives in the order of Kind.
    using Storage = std::variant<QString, double, bool, Array, Object, std::monostate>;
    explicit ActionJSON(Storage value) : value_(std::move(value)) {}

    Storage value_{std::monostate{}};
};

void from_json(const json::Json& j, ActionJSON& value);
void to_json(json::Json& j, const ActionJSON& value);

inline std::size_t qHash(const ActionJSON& value, std::size_t seed = 0)
{
    return value.hash() ^ seed;
}

} // namespace keldra

template <>
struct std::hash<keldra::ActionJSON> {
    std::size_t operator()(const keldra::ActionJSON& value) const noexcept { return value.hash(); }
};
