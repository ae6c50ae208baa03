/*
 * Reads and writes a SessionSummary as a JSON object through the wire helpers, using the same six
 * keys in both directions.
 */
#include "codebase/protocol/SessionSummary.h"

#include "codebase/protocol/WireRecord.h"

namespace keldra {

void from_json(const json::Json& j, SessionSummary& value)
{
    // The braces fill fields by position, so this order has to follow the struct. Swapping
    // workerId and expiresAt would still compile. A read that throws leaves value untouched.
    value = SessionSummary{wire::required<QString>(j, "designId"),
        wire::required<SessionSummaryPurpose>(j, "purpose"),
        wire::required<SessionSummaryState>(j, "state"),
        wire::optional<QString>(j, "workerId"),
        wire::optional<QString>(j, "expiresAt"),
        wire::required<qint64>(j, "running")};
}

void to_json(json::Json& j, const SessionSummary& value)
{
    wire::write(j, "designId", value.designId);
    wire::write(j, "purpose", value.purpose);
    wire::write(j, "state", value.state);
    wire::write(j, "workerId", value.workerId);
    wire::write(j, "expiresAt", value.expiresAt);
    wire::write(j, "running", value.running);
}

} // namespace keldra
