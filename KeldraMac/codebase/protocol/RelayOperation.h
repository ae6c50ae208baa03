/*
 * Declares the five worker calls that can be relayed and the variant that holds one of them. Each
 * struct carries the ids its call needs beside the request body, and its from_json and to_json
 * pair lets the RelayOperation converters treat the alternatives alike. The defaulted comparisons
 * go through every field, so the body types must be comparable too.
 */
#pragma once

#include "codebase/protocol/InvestigationCompleteRequest.h"
#include "codebase/protocol/WorkerClaimRequest.h"
#include "codebase/protocol/WorkerHeartbeatRequest.h"
#include "codebase/protocol/WorkerRegisterRequest.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace keldra {

// A worker call that the service has the program carry to the backend.

struct RelayOperationRegister {
    QString requestId;
    WorkerRegisterRequest body;

    bool operator==(const RelayOperationRegister&) const = default;
};
void from_json(const json::Json& j, RelayOperationRegister& value);
void to_json(json::Json& j, const RelayOperationRegister& value);

// Field order is part of the contract: from_json fills this struct by position.
struct RelayOperationClaim {
    QString workerId;
    QString requestId;
    WorkerClaimRequest body;

    bool operator==(const RelayOperationClaim&) const = default;
};
void from_json(const json::Json& j, RelayOperationClaim& value);
void to_json(json::Json& j, const RelayOperationClaim& value);

// Carries no requestId, unlike a register or a claim.
struct RelayOperationHeartbeat {
    QString workerId;
    WorkerHeartbeatRequest body;

    bool operator==(const RelayOperationHeartbeat&) const = default;
};
void from_json(const json::Json& j, RelayOperationHeartbeat& value);
void to_json(json::Json& j, const RelayOperationHeartbeat& value);

// Keyed by the investigation; the worker is not named at this level.
struct RelayOperationComplete {
    QString investigationId;
    InvestigationCompleteRequest body;

    bool operator==(const RelayOperationComplete&) const = default;
};
void from_json(const json::Json& j, RelayOperationComplete& value);
void to_json(json::Json& j, const RelayOperationComplete& value);

// The one call without a body.
struct RelayOperationStop {
    QString workerId;

    bool operator==(const RelayOperationStop&) const = default;
};
void from_json(const json::Json& j, RelayOperationStop& value);
void to_json(json::Json& j, const RelayOperationStop& value);

struct RelayOperation {
    using Value = std::variant<RelayOperationRegister, RelayOperationClaim, RelayOperationHeartbeat, RelayOperationComplete, RelayOperationStop>;
    // Default construction picks the first alternative, an empty RelayOperationRegister, so there
    // is no state that means "no operation".
    Value value;

    bool operator==(const RelayOperation&) const = default;
};
void from_json(const json::Json& j, RelayOperation& value);
void to_json(json::Json& j, const RelayOperation& value);

} // namespace keldra
