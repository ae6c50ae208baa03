#pragma once

#include "core/JsonFwd.h"

#include <QString>

namespace keldra {

// A text note as the backend created it (or found it, when `created` is false).
struct TextNoteCreated {
    QString id;
    QString title;
    // The timestamp as sent; not parsed here.
    QString createdAt;
    bool created = false;

    bool operator==(const TextNoteCreated&) const = default;
};

void from_json(const json::Json& j, TextNoteCreated& note);

} // namespace keldra
