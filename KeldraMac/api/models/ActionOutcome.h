#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The object that carrying out an action created at the outside provider.
struct ActionProviderObject {
    QString kind;
    QString objectId;
    std::optional<QString> url;

    bool operator==(const ActionProviderObject&) const = default;
};

// The result of a carried-out action.
struct ActionOutcome {
    QString status;
    QString capabilityId;
    std::optional<ActionProviderObject> providerObject;

    bool operator==(const ActionOutcome&) const = default;
};

// A failed execution, as the backend words it.
struct ActionExecutionError {
    QString code;
    QString message;
    bool retryable = false;

    bool operator==(const ActionExecutionError&) const = default;
};

// The reply to executing an action.
struct ActionExecutionResult {
    QString status;
    std::optional<ActionOutcome> outcome;
    // The backend had carried out this execution before.
    std::optional<bool> duplicate;
    std::optional<ActionExecutionError> error;
    std::optional<QString> availability;
};

// The reply to asking for guidance.
struct ActionGuidanceResult {
    QString statement;
    std::vector<QString> steps;
    std::vector<QString> tips;
    bool saved = false;
};

void from_json(const json::Json& j, ActionProviderObject& object);
void from_json(const json::Json& j, ActionOutcome& outcome);
void from_json(const json::Json& j, ActionExecutionError& error);
void from_json(const json::Json& j, ActionExecutionResult& result);
void from_json(const json::Json& j, ActionGuidanceResult& result);

} // namespace keldra
