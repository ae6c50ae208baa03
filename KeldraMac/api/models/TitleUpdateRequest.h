#pragma once

#include "core/JsonFwd.h"

#include <QString>

namespace keldra {

// Body that replaces a memory's title; answered with a MutationResponse.
struct TitleUpdateRequest {
    QString title;

    bool operator==(const TitleUpdateRequest&) const = default;
};

void from_json(const json::Json& j, TitleUpdateRequest& request);
void to_json(json::Json& j, const TitleUpdateRequest& request);

} // namespace keldra
