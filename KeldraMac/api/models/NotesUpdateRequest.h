#pragma once

#include "core/JsonFwd.h"

#include <QString>

namespace keldra {

// Body that replaces a memory's notes; answered with a MutationResponse.
struct NotesUpdateRequest {
    QString notes;

    bool operator==(const NotesUpdateRequest&) const = default;
};

void from_json(const json::Json& j, NotesUpdateRequest& request);
void to_json(json::Json& j, const NotesUpdateRequest& request);

} // namespace keldra
