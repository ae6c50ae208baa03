#pragma once

#include "core/JsonFwd.h"
#include "sync/ShapeValue.h"

#include <QString>

#include <optional>

namespace keldra {

// The "headers" object of a shape log message.
struct ShapeHeaders {
    std::optional<QString> operation;
    std::optional<QString> control;
    std::optional<QString> offset;
    std::optional<QString> handle;
    std::optional<QString> cursor;
    // A JSON string, or an unsigned integer in decimal; any other type leaves it absent.
    std::optional<QString> globalLastSeenLsn;
};

// One entry of the shape log: a row operation or a control message.
struct ShapeMessage {
    ShapeHeaders headers;
    std::optional<QString> key;
    std::optional<ShapeObject> value;

    // Throws DecodingError when "headers" is missing or not an object, or a known field has the
    // wrong type.
    static ShapeMessage decode(const json::Json& j);
};

// A row operation ready to be written.
struct ShapeOperation {
    QString operation;
    ShapeObject value;
};

// The operation a message carries: inserts and updates take the value unchanged (none without a
// value); a delete becomes {"id": <text id>}, the id taken from the value or else from the key's
// last segment, and is dropped when neither has one.
std::optional<ShapeOperation> shapeOperation(ShapeMessage&& message);

} // namespace keldra
