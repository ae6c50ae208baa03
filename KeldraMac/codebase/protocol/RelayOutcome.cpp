/*
 * Converts the outcome of a relayed call between JSON and the RelayOutcome union, with "type"
 * telling success from failure. The success payload passes through as free JSON, while a failure
 * has fixed fields.
 */
#include "codebase/protocol/RelayOutcome.h"

#include "codebase/protocol/WireRecord.h"

namespace keldra {

void from_json(const json::Json& j, RelayOutcomeOk& value)
{
    // Read with member because null is a legal result: {"data": null} gives the null value, and a
    // missing "data" throws.
    value = RelayOutcomeOk{ServiceControlJSON::member(j, "data")};
}

void to_json(json::Json& j, const RelayOutcomeOk& value)
{
    // Null is written out as well, so the key that reading insists on is there.
    j["data"] = value.data.toJson();
}

void from_json(const json::Json& j, RelayOutcomeErrorError& value)
{
    value = RelayOutcomeErrorError{wire::required<QString>(j, "code"),
        wire::required<QString>(j, "message"),
        wire::required<bool>(j, "retryable")};
}

void to_json(json::Json& j, const RelayOutcomeErrorError& value)
{
    wire::write(j, "code", value.code);
    wire::write(j, "message", value.message);
    wire::write(j, "retryable", value.retryable);
}

void from_json(const json::Json& j, RelayOutcomeError& value)
{
    // The details sit in a record of their own under "error".
    value = RelayOutcomeError{wire::required<RelayOutcomeErrorError>(j, "error")};
}

void to_json(json::Json& j, const RelayOutcomeError& value)
{
    wire::write(j, "error", value.error);
}

namespace {

// Same order as RelayOutcome::Value: index 0 is RelayOutcomeOk.
constexpr std::array<const char*, 2> relayOutcomeNames{"ok", "error"};

} // namespace

void from_json(const json::Json& j, RelayOutcome& value)
{
    value.value = wire::decodeUnion<RelayOutcome::Value>(j, "type", relayOutcomeNames, "unknown RelayOutcome ");
}

void to_json(json::Json& j, const RelayOutcome& value)
{
    wire::encodeUnion(j, value.value, "type", relayOutcomeNames);
}

} // namespace keldra
