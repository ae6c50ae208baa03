#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The title the backend chose for a memory; `named` is false, with a reason, when it chose none.
struct TextNoteNaming {
    bool named = false;
    QString title;
    std::optional<QString> reason;

    bool operator==(const TextNoteNaming&) const = default;
};

void from_json(const json::Json& j, TextNoteNaming& naming);

} // namespace keldra
