#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <map>

namespace keldra {

// Metadata of any other node: every scalar member as text. Null, list and object members are left
// out. Fails only when the value is not an object.
struct APIGenericNodeMetadata {
    std::map<QString, QString> fields;

    bool operator==(const APIGenericNodeMetadata&) const = default;
};

void from_json(const json::Json& j, APIGenericNodeMetadata& metadata);

} // namespace keldra
