#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The backend's rewrite of a memory's notes; `reason` says why nothing was improved.
struct ImproveNotesResult {
    bool improved = false;
    std::optional<QString> text;
    std::optional<QString> reason;
    std::optional<QString> model;

    bool operator==(const ImproveNotesResult&) const = default;
};

void from_json(const json::Json& j, ImproveNotesResult& result);

} // namespace keldra
