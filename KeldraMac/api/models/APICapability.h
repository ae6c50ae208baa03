#pragma once

#include "core/JsonFwd.h"

#include <QString>

namespace keldra {

// One action the backend can start on a Thread. `availability` is the server's raw text
// ("needs_connection", ...); the views give it meaning.
struct APICapability {
    QString id;
    QString label;
    QString description;
    QString availability;

    bool operator==(const APICapability&) const = default;
};

// Only the id is required; every other member falls back on its own when missing, null or
// unreadable: the label to the id, the description to empty text, availability to "unsupported".
void from_json(const json::Json& j, APICapability& capability);

} // namespace keldra
