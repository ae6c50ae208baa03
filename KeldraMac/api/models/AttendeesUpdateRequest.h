#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <vector>

namespace keldra {

// Body that replaces a memory's attendees; an empty list is sent as [].
struct AttendeesUpdateRequest {
    std::vector<QString> attendees;
};

void to_json(json::Json& j, const AttendeesUpdateRequest& request);

} // namespace keldra
