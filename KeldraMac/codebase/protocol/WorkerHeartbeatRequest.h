/*
 * Declares a heartbeat body that pairs a repository reading with a list of attempt ids.
 */
#pragma once

#include "codebase/protocol/RepositoryReading.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The body of a relayed worker heartbeat.

struct WorkerHeartbeatRequest {
    RepositoryReading repository;
    // Order counts in equality. An empty list is a valid value.
    std::vector<QString> attemptIds;

    bool operator==(const WorkerHeartbeatRequest&) const = default;
};
void from_json(const json::Json& j, WorkerHeartbeatRequest& value);
void to_json(json::Json& j, const WorkerHeartbeatRequest& value);

} // namespace keldra
