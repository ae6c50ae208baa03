/*
 * Converts a CodexReading to and from JSON; version may be absent, for instance when no program
 * was found, but ready is required.
 */
#include "codebase/protocol/CodexReading.h"

#include "codebase/protocol/WireRecord.h"

namespace keldra {

void from_json(const json::Json& j, CodexReading& value)
{
    value = CodexReading{wire::optional<QString>(j, "version"),
        wire::required<bool>(j, "ready")};
}

void to_json(json::Json& j, const CodexReading& value)
{
    wire::write(j, "version", value.version);
    wire::write(j, "ready", value.ready);
}

} // namespace keldra
