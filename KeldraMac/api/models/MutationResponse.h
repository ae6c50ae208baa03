#pragma once

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <optional>

namespace keldra {

// The backend's acknowledgement of a change: whether it was applied and, when the backend says so,
// the new modification time.
struct MutationResponse {
    bool success = false;
    std::optional<Timestamp> updatedAt;

    bool operator==(const MutationResponse&) const = default;
};

void from_json(const json::Json& j, MutationResponse& response);
void to_json(json::Json& j, const MutationResponse& response);

} // namespace keldra
