#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <vector>

namespace keldra {

// The attendees a memory has after the change.
struct AttendeesUpdateResponse {
    std::vector<QString> attendees;
};

void from_json(const json::Json& j, AttendeesUpdateResponse& response);

} // namespace keldra
