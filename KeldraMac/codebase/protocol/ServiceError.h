/*
 * Defines the failure report and its codes. A ServiceError reaches the program inside a
 * ServiceMessageError, and its code is translated between enum and wire text by the table here.
 */
#pragma once

#include "codebase/protocol/WireEnum.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The service's report of a command that failed.

enum class ServiceErrorCode { protocolUnsupported, invalidFrame, staleGeneration, busy, draining, stopping, checkoutInvalid, checkoutChanged, codexUnavailable, notPrepared, runMismatch, relayFailed, internal };

template <>
struct WireValues<ServiceErrorCode> {
    static constexpr const char* name = "ServiceErrorCode";
    // Spellings here are the protocol: staleGeneration is "stale_generation". A new code needs an
    // enumerator, a row and a size of 14; a size raised without a row would leave a
    // value-initialized entry for protocolUnsupported.
    static constexpr std::array<std::pair<ServiceErrorCode, std::string_view>, 13> table{{
        {ServiceErrorCode::protocolUnsupported, "protocol_unsupported"},
        {ServiceErrorCode::invalidFrame, "invalid_frame"},
        {ServiceErrorCode::staleGeneration, "stale_generation"},
        {ServiceErrorCode::busy, "busy"},
        {ServiceErrorCode::draining, "draining"},
        {ServiceErrorCode::stopping, "stopping"},
        {ServiceErrorCode::checkoutInvalid, "checkout_invalid"},
        {ServiceErrorCode::checkoutChanged, "checkout_changed"},
        {ServiceErrorCode::codexUnavailable, "codex_unavailable"},
        {ServiceErrorCode::notPrepared, "not_prepared"},
        {ServiceErrorCode::runMismatch, "run_mismatch"},
        {ServiceErrorCode::relayFailed, "relay_failed"},
        {ServiceErrorCode::internal, "internal"},
    }};
};

struct ServiceError {
    // Neither this nor retryable has a default initializer, so build the struct with braces, as
    // from_json does.
    ServiceErrorCode code;
    QString message;
    bool retryable;

    bool operator==(const ServiceError&) const = default;
};
void from_json(const json::Json& j, ServiceError& value);
void to_json(json::Json& j, const ServiceError& value);

} // namespace keldra
