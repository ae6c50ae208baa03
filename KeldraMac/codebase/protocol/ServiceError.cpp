/*
 * Converts a ServiceError to and from JSON, with the code passing through its WireValues table.
 * The same three keys appear in RelayOutcomeErrorError, where the code is free text.
 */
#include "codebase/protocol/ServiceError.h"

#include "codebase/protocol/WireRecord.h"

namespace keldra {

void from_json(const json::Json& j, ServiceError& value)
{
    value = ServiceError{wire::required<ServiceErrorCode>(j, "code"),
        wire::required<QString>(j, "message"),
        wire::required<bool>(j, "retryable")};
}

void to_json(json::Json& j, const ServiceError& value)
{
    wire::write(j, "code", value.code);
    wire::write(j, "message", value.message);
    wire::write(j, "retryable", value.retryable);
}

} // namespace keldra
