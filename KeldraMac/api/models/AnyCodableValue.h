#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <map>
#include <variant>
#include <vector>

namespace keldra {

// Any JSON value, as tool calls carry their arguments and results. Decoding never fails.
struct AnyCodableValue {
    using Dictionary = std::map<QString, AnyCodableValue>;
    using Array = std::vector<AnyCodableValue>;
    struct Null {
        bool operator==(const Null&) const = default;
    };

    // Cases in order: string, int, double, bool, dictionary, array, null. An int never equals a
    // double.
    std::variant<QString, qint64, double, bool, Dictionary, Array, Null> value = Null{};

    bool operator==(const AnyCodableValue&) const = default;
};

// Null, then a boolean, an integer that fits 64 bits, any other number, a text, an object, an
// array; anything else is null.
void from_json(const json::Json& j, AnyCodableValue& value);
// The value of its case; null writes JSON null.
void to_json(json::Json& j, const AnyCodableValue& value);

// The plan records' name for the same value.
using AnyCodableWrapper = AnyCodableValue;

// Any JSON value kept unchanged: read and written bare, with no enclosing object.
struct RawJSON {
    AnyCodableWrapper value;
};

void from_json(const json::Json& j, RawJSON& raw);
void to_json(json::Json& j, const RawJSON& raw);

} // namespace keldra
