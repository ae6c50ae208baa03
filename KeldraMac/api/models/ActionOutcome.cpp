/*
 * Reads the backend's replies about executing an action and about guidance. An execution result
 * nests an outcome and an error, and the outcome may nest the provider's object. Status and code
 * stay plain strings, so a new word from the backend decodes unchanged.
 */
#include "ActionOutcome.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, ActionProviderObject& object)
{
    object.kind = json::required<QString>(j, "kind");
    object.objectId = json::required<QString>(j, "objectId");
    object.url = json::optional<QString>(j, "url");
}

void from_json(const json::Json& j, ActionOutcome& outcome)
{
    outcome.status = json::required<QString>(j, "status");
    outcome.capabilityId = json::required<QString>(j, "capabilityId");
    outcome.providerObject = json::optional<ActionProviderObject>(j, "providerObject");
}

void from_json(const json::Json& j, ActionExecutionError& error)
{
    error.code = json::required<QString>(j, "code");
    error.message = json::required<QString>(j, "message");
    error.retryable = json::required<bool>(j, "retryable");
}

// Outcome and error are independent: neither, either or both may be set, and status is not checked
// against them. An absent duplicate stays distinct from false.
void from_json(const json::Json& j, ActionExecutionResult& result)
{
    result.status = json::required<QString>(j, "status");
    result.outcome = json::optional<ActionOutcome>(j, "outcome");
    result.duplicate = json::optional<bool>(j, "duplicate");
    result.error = json::optional<ActionExecutionError>(j, "error");
    result.availability = json::optional<QString>(j, "availability");
}

void from_json(const json::Json& j, ActionGuidanceResult& result)
{
    result.statement = json::required<QString>(j, "statement");
    result.steps = json::required<std::vector<QString>>(j, "steps");
    result.tips = json::required<std::vector<QString>>(j, "tips");
    result.saved = json::required<bool>(j, "saved");
}

} // namespace keldra
