#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace keldra {

struct ShapeValue;
// A row or an object column: entries in the order they arrived. Rows have a few dozen columns at
// most, so a flat list beats a tree both in memory and in lookups.
using ShapeObject = std::vector<std::pair<QString, ShapeValue>>;
using ShapeArray = std::vector<ShapeValue>;

// One column value of the shape log.
struct ShapeValue {
    using Null = std::monostate;
    using Object = std::shared_ptr<const ShapeObject>;
    using Array = std::shared_ptr<const ShapeArray>;
    std::variant<Null, QString, std::int64_t, double, bool, Object, Array> value;

    bool isNull() const { return std::holds_alternative<Null>(value); }
    const QString* string() const { return std::get_if<QString>(&value); }

    // null, bool, int (integral and within 64 bits), double, string, object, array; anything else
    // throws DecodingError "Unsupported Electric shape value".
    static ShapeValue decode(const json::Json& j);
    // The members of a JSON object, each decoded as above.
    static ShapeObject decodeObject(const json::Json& j);
    void encode(json::Json& j) const;
    // The case name with its payload: bool(true), int(1), string("a").
    QString debugDescription() const;
};

const ShapeValue* findEntry(const ShapeObject& object, QStringView key);
// The entry's text when it is a string.
const QString* findString(const ShapeObject& object, QStringView key);

} // namespace keldra
