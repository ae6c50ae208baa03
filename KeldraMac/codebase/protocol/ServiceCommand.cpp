/*
 * Converts the commands sent to the service between JSON and the ServiceCommand union.
 * ServiceCommandFrame calls the two ServiceCommand converters at the end, which select an
 * alternative by its "type" name and leave its fields to the matching pair above. Those pairs lean
 * in turn on the converters of nested types such as RepositoryReading and RelayOutcome. Keys are
 * spelled once for reading and once for writing, so a rename has to touch both.
 */
#include "codebase/protocol/ServiceCommand.h"

#include "codebase/protocol/WireRecord.h"

namespace keldra {

void from_json(const json::Json& j, ServiceCommandHello& value)
{
    // A list of versions goes out here, whereas the hello that comes from the service has a single
    // "version".
    value = ServiceCommandHello{wire::required<std::vector<qint64>>(j, "versions"),
        wire::required<QString>(j, "appVersion"),
        wire::required<QString>(j, "dataRoot")};
}

void to_json(json::Json& j, const ServiceCommandHello& value)
{
    wire::write(j, "versions", value.versions);
    wire::write(j, "appVersion", value.appVersion);
    wire::write(j, "dataRoot", value.dataRoot);
}

void from_json(const json::Json& j, ServiceCommandInspectCheckout& value)
{
    value = ServiceCommandInspectCheckout{wire::required<QString>(j, "path")};
}

void to_json(json::Json& j, const ServiceCommandInspectCheckout& value)
{
    wire::write(j, "path", value.path);
}

void from_json(const json::Json& j, ServiceCommandCheckCodex& value)
{
    // The path may be absent, which reaches the command as nullopt and not as an empty string.
    value = ServiceCommandCheckCodex{wire::optional<QString>(j, "path")};
}

void to_json(json::Json& j, const ServiceCommandCheckCodex& value)
{
    wire::write(j, "path", value.path);
}

void from_json(const json::Json& j, ServiceCommandPrepare& value)
{
    // Four of these five fields are text, so the compiler would not notice most swaps; keep the
    // reads in the order ServiceCommandPrepare declares its fields.
    value = ServiceCommandPrepare{wire::required<QString>(j, "designId"),
        wire::required<SessionSummaryPurpose>(j, "purpose"),
        wire::required<QString>(j, "path"),
        wire::optional<QString>(j, "codexPath"),
        wire::required<QString>(j, "label")};
}

void to_json(json::Json& j, const ServiceCommandPrepare& value)
{
    wire::write(j, "designId", value.designId);
    wire::write(j, "purpose", value.purpose);
    wire::write(j, "path", value.path);
    wire::write(j, "codexPath", value.codexPath);
    wire::write(j, "label", value.label);
}

void from_json(const json::Json& j, ServiceCommandAttachRun& value)
{
    // Four strings in a row are filled by position: designId, workerId, runId, revision. The
    // nested reading is decoded last, and if that throws, value is left as it was.
    value = ServiceCommandAttachRun{wire::required<QString>(j, "designId"),
        wire::required<QString>(j, "workerId"),
        wire::required<QString>(j, "runId"),
        wire::required<QString>(j, "revision"),
        wire::required<RepositoryReading>(j, "expectedReading")};
}

void to_json(json::Json& j, const ServiceCommandAttachRun& value)
{
    wire::write(j, "designId", value.designId);
    wire::write(j, "workerId", value.workerId);
    wire::write(j, "runId", value.runId);
    wire::write(j, "revision", value.revision);
    wire::write(j, "expectedReading", value.expectedReading);
}

void from_json(const json::Json& j, ServiceCommandReleaseRun& value)
{
    // The reason is an enum that travels as text through its WireValues table, for example
    // runFinished as "run_finished".
    value = ServiceCommandReleaseRun{wire::required<QString>(j, "designId"),
        wire::required<ServiceCommandReleaseRunReason>(j, "reason")};
}

void to_json(json::Json& j, const ServiceCommandReleaseRun& value)
{
    wire::write(j, "designId", value.designId);
    wire::write(j, "reason", value.reason);
}

void from_json(const json::Json& j, ServiceCommandStop& value)
{
    value = ServiceCommandStop{wire::required<ServiceCommandStopReason>(j, "reason")};
}

void to_json(json::Json& j, const ServiceCommandStop& value)
{
    wire::write(j, "reason", value.reason);
}

void from_json(const json::Json& j, ServiceCommandRelayReply& value)
{
    // The outcome is a union inside a union: it has its own "type" key, looked up in the
    // RelayOutcome names and not in the table below.
    value = ServiceCommandRelayReply{wire::required<QString>(j, "relayId"),
        wire::required<RelayOutcome>(j, "outcome")};
}

void to_json(json::Json& j, const ServiceCommandRelayReply& value)
{
    wire::write(j, "relayId", value.relayId);
    wire::write(j, "outcome", value.outcome);
}

// Looks at no member, so extra ones are ignored and this step cannot fail.
void from_json(const json::Json&, ServiceCommandStatus&)
{
}

// Its variant's name alone stands for it.
void to_json(json::Json&, const ServiceCommandStatus&)
{
}

// Empty for the same reason as status, yet still needed: the union converters require a pair for
// each alternative.
void from_json(const json::Json&, ServiceCommandHeartbeat&)
{
}

// Its variant's name alone stands for it.
void to_json(json::Json&, const ServiceCommandHeartbeat&)
{
}

namespace {

// Index for index the alternatives of ServiceCommand::Value: "stop" at 6 is ServiceCommandStop.
// Append to both lists in the same place.
constexpr std::array<const char*, 10> serviceCommandNames{"hello", "inspectCheckout", "checkCodex", "prepare", "attachRun", "releaseRun", "stop", "relayReply", "status", "heartbeat"};

} // namespace

void from_json(const json::Json& j, ServiceCommand& value)
{
    value.value = wire::decodeUnion<ServiceCommand::Value>(j, "type", serviceCommandNames, "unknown ServiceCommand ");
}

void to_json(json::Json& j, const ServiceCommand& value)
{
    wire::encodeUnion(j, value.value, "type", serviceCommandNames);
}

} // namespace keldra
