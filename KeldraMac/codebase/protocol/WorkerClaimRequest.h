#pragma once

#include "codebase/protocol/RepositoryReading.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The body of a relayed claim for work.

struct WorkerClaimRequest {
    RepositoryReading repository;

    bool operator==(const WorkerClaimRequest&) const = default;
};
void from_json(const json::Json& j, WorkerClaimRequest& value);
void to_json(json::Json& j, const WorkerClaimRequest& value);

} // namespace keldra
