/*
 * Declares the two ways a relayed call can end, joined in one variant. A ServiceCommandRelayReply
 * carries the result to the service.
 */
#pragma once

#include "codebase/protocol/ServiceControlJSON.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace keldra {

// The result of a relayed worker call, sent back to the service.

struct RelayOutcomeOk {
    // Any JSON shape, null included; its structure is not checked here.
    ServiceControlJSON data;

    bool operator==(const RelayOutcomeOk&) const = default;
};
void from_json(const json::Json& j, RelayOutcomeOk& value);
void to_json(json::Json& j, const RelayOutcomeOk& value);

struct RelayOutcomeErrorError {
    // Free text, unlike ServiceError::code, which is an enum with a fixed table.
    QString code;
    QString message;
    bool retryable;

    bool operator==(const RelayOutcomeErrorError&) const = default;
};
void from_json(const json::Json& j, RelayOutcomeErrorError& value);
void to_json(json::Json& j, const RelayOutcomeErrorError& value);

struct RelayOutcomeError {
    RelayOutcomeErrorError error;

    bool operator==(const RelayOutcomeError&) const = default;
};
void from_json(const json::Json& j, RelayOutcomeError& value);
void to_json(json::Json& j, const RelayOutcomeError& value);

struct RelayOutcome {
    using Value = std::variant<RelayOutcomeOk, RelayOutcomeError>;
    // A default RelayOutcome counts as a success with null data, so set the failure alternative
    // explicitly.
    Value value;

    bool operator==(const RelayOutcome&) const = default;
};
void from_json(const json::Json& j, RelayOutcome& value);
void to_json(json::Json& j, const RelayOutcome& value);

} // namespace keldra
