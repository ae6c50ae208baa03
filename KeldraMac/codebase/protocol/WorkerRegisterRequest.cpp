/*
 * Converts a registration body and its nested device to and from JSON; reading "device" or writing
 * it goes through the device's own pair of functions.
 */
#include "codebase/protocol/WorkerRegisterRequest.h"

#include "codebase/protocol/WireRecord.h"

namespace keldra {

void from_json(const json::Json& j, WorkerRegisterRequestDevice& value)
{
    // Both fields are QString, so exchanging these two reads would compile and silently swap id
    // and label.
    value = WorkerRegisterRequestDevice{wire::required<QString>(j, "id"),
        wire::required<QString>(j, "label")};
}

void to_json(json::Json& j, const WorkerRegisterRequestDevice& value)
{
    wire::write(j, "id", value.id);
    wire::write(j, "label", value.label);
}

void from_json(const json::Json& j, WorkerRegisterRequest& value)
{
    // The whole record is built before it is assigned, so an exception from any key, nested ones
    // included, leaves value as it was.
    value = WorkerRegisterRequest{wire::required<WorkerRegisterRequestDevice>(j, "device"),
        wire::required<QString>(j, "label"),
        wire::required<qint64>(j, "capacity"),
        wire::required<RepositoryReading>(j, "repository"),
        wire::required<CodexReading>(j, "codex")};
}

void to_json(json::Json& j, const WorkerRegisterRequest& value)
{
    wire::write(j, "device", value.device);
    wire::write(j, "label", value.label);
    wire::write(j, "capacity", value.capacity);
    wire::write(j, "repository", value.repository);
    wire::write(j, "codex", value.codex);
}

} // namespace keldra
