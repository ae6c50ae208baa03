#pragma once

#include "core/JsonFwd.h"

#include <QString>

namespace keldra {

// The reply to starting a user update on a Thread: the note that holds it. Both members required.
struct CreatedThreadUpdate {
    QString noteId;
    bool created = false;

    bool operator==(const CreatedThreadUpdate&) const = default;
};

void from_json(const json::Json& j, CreatedThreadUpdate& reply);

} // namespace keldra
