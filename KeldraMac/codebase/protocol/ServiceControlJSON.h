#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <cstddef>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace keldra {

// A JSON value of any shape, carried through the service protocol without the program knowing its
// structure. Integers and other numbers stay apart: 1 never equals 1.0.
class ServiceControlJSON {
public:
    using Array = std::vector<ServiceControlJSON>;
    using Object = std::map<QString, ServiceControlJSON>;
    using Value = std::variant<bool, qint64, double, QString, Array, Object, std::nullptr_t>;

    // Deeper values than this are refused on reading: each level costs a frame of the stack.
    static constexpr int maxDepth = 512;

    ServiceControlJSON() = default;
    ServiceControlJSON(Value value) : value_(std::move(value)) {}

    const Value& value() const { return value_; }
    bool isNull() const { return std::holds_alternative<std::nullptr_t>(value_); }

    // The member under the key of an object; none for a missing key or a value that is no object.
    // A member that is null is the null value.
    std::optional<ServiceControlJSON> operator[](const QString& key) const;

    bool operator==(const ServiceControlJSON& other) const;

    // Throws DecodingError for a value nested deeper than maxDepth.
    static ServiceControlJSON fromJson(const json::Json& j);
    json::Json toJson() const;
    // A required member where null is a value: only a missing key fails.
    static ServiceControlJSON member(const json::Json& object, const char* key);

private:
    Value value_ = nullptr;
};

} // namespace keldra
