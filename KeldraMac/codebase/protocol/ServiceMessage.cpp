/*
 * Converts everything the service sends between JSON and the ServiceMessage union. ServiceFrame
 * hands its "message" to the ServiceMessage converter at the end, which picks the alternative by
 * "type"; the pair for that alternative then reads its fields. Nested records, such as
 * RelayOperation, ServiceError and CodexReading, bring their own converters. Reads build a whole
 * record before assigning it, so a failed read leaves the target unchanged.
 */
#include "codebase/protocol/ServiceMessage.h"

#include "codebase/protocol/WireRecord.h"

namespace keldra {

void from_json(const json::Json& j, ServiceMessageHello& value)
{
    // Filled by position, with the two qint64 fields first and last. Exchanging version and
    // workerCapacity would compile, so keep to the declared order.
    value = ServiceMessageHello{wire::required<qint64>(j, "version"),
        wire::required<QString>(j, "serviceVersion"),
        wire::required<std::vector<QString>>(j, "capabilities"),
        wire::required<qint64>(j, "workerCapacity")};
}

void to_json(json::Json& j, const ServiceMessageHello& value)
{
    wire::write(j, "version", value.version);
    wire::write(j, "serviceVersion", value.serviceVersion);
    wire::write(j, "capabilities", value.capabilities);
    wire::write(j, "workerCapacity", value.workerCapacity);
}

void from_json(const json::Json& j, ServiceMessageStatus& value)
{
    // The sessions list is required, so a service with no sessions has to send the key all the
    // same.
    value = ServiceMessageStatus{wire::required<ServiceMessageStatusState>(j, "state"),
        wire::required<std::vector<SessionSummary>>(j, "sessions")};
}

void to_json(json::Json& j, const ServiceMessageStatus& value)
{
    wire::write(j, "state", value.state);
    wire::write(j, "sessions", value.sessions);
}

void from_json(const json::Json& j, ServiceMessageInspected& value)
{
    // The inspection sits under its own key, not spread among the members of the message.
    value = ServiceMessageInspected{wire::required<CheckoutInspection>(j, "inspection")};
}

void to_json(json::Json& j, const ServiceMessageInspected& value)
{
    wire::write(j, "inspection", value.inspection);
}

void from_json(const json::Json& j, ServiceMessageCodexChecked& value)
{
    // The reading is required even when a problem is given, so a problem comes beside a reading
    // and does not replace it.
    value = ServiceMessageCodexChecked{wire::optional<QString>(j, "path"),
        wire::required<CodexReading>(j, "reading"),
        wire::optional<QString>(j, "problem")};
}

void to_json(json::Json& j, const ServiceMessageCodexChecked& value)
{
    wire::write(j, "path", value.path);
    wire::write(j, "reading", value.reading);
    wire::write(j, "problem", value.problem);
}

void from_json(const json::Json& j, ServiceMessagePrepared& value)
{
    // Here the reading is a RepositoryReading; codexChecked uses the same key for a CodexReading.
    // expiresAt stays text and is not parsed as a time in this step.
    value = ServiceMessagePrepared{wire::required<QString>(j, "designId"),
        wire::required<QString>(j, "workerId"),
        wire::required<RepositoryReading>(j, "reading"),
        wire::required<CodexReading>(j, "codex"),
        wire::required<QString>(j, "expiresAt")};
}

void to_json(json::Json& j, const ServiceMessagePrepared& value)
{
    wire::write(j, "designId", value.designId);
    wire::write(j, "workerId", value.workerId);
    wire::write(j, "reading", value.reading);
    wire::write(j, "codex", value.codex);
    wire::write(j, "expiresAt", value.expiresAt);
}

void from_json(const json::Json& j, ServiceMessageStopped& value)
{
    // A count, not a list: the message does not say which attempts were canceled.
    value = ServiceMessageStopped{wire::required<qint64>(j, "canceledAttempts")};
}

void to_json(json::Json& j, const ServiceMessageStopped& value)
{
    wire::write(j, "canceledAttempts", value.canceledAttempts);
}

void from_json(const json::Json& j, ServiceMessageError& value)
{
    // Wraps a ServiceError whole, so its code goes through the ServiceErrorCode table.
    value = ServiceMessageError{wire::required<ServiceError>(j, "error")};
}

void to_json(json::Json& j, const ServiceMessageError& value)
{
    wire::write(j, "error", value.error);
}

void from_json(const json::Json& j, ServiceMessageRelay& value)
{
    // The operation is a union with its own tag, "op", read from the object under "relay"; the
    // "type" of this message has no part in that choice.
    value = ServiceMessageRelay{wire::required<RelayOperation>(j, "relay")};
}

void to_json(json::Json& j, const ServiceMessageRelay& value)
{
    wire::write(j, "relay", value.relay);
}

void from_json(const json::Json& j, ServiceMessageSession& value)
{
    // The reason may be left out, so code that handles a session change must cope with none.
    value = ServiceMessageSession{wire::required<QString>(j, "designId"),
        wire::required<SessionSummaryState>(j, "state"),
        wire::optional<ServiceMessageSessionReason>(j, "reason")};
}

void to_json(json::Json& j, const ServiceMessageSession& value)
{
    wire::write(j, "designId", value.designId);
    wire::write(j, "state", value.state);
    wire::write(j, "reason", value.reason);
}

void from_json(const json::Json& j, ServiceMessageExecution& value)
{
    value = ServiceMessageExecution{wire::required<QString>(j, "designId"),
        wire::required<QString>(j, "attemptId"),
        wire::required<ServiceMessageExecutionPhase>(j, "phase"),
        wire::required<qint64>(j, "pid"),
        wire::optional<qint64>(j, "processGroup"),
        wire::optional<qint64>(j, "startedAtMs")};
}

void to_json(json::Json& j, const ServiceMessageExecution& value)
{
    wire::write(j, "designId", value.designId);
    wire::write(j, "attemptId", value.attemptId);
    wire::write(j, "phase", value.phase);
    wire::write(j, "pid", value.pid);
    wire::write(j, "processGroup", value.processGroup);
    wire::write(j, "startedAtMs", value.startedAtMs);
}

void from_json(const json::Json& j, ServiceMessageProgress& value)
{
    // Two optional strings stand last, attemptId before investigationId. Either may be absent
    // without the other, and swapped reads would go unnoticed by the compiler.
    value = ServiceMessageProgress{wire::required<QString>(j, "designId"),
        wire::required<ServiceMessageProgressStage>(j, "stage"),
        wire::optional<QString>(j, "attemptId"),
        wire::optional<QString>(j, "investigationId")};
}

void to_json(json::Json& j, const ServiceMessageProgress& value)
{
    wire::write(j, "designId", value.designId);
    wire::write(j, "stage", value.stage);
    wire::write(j, "attemptId", value.attemptId);
    wire::write(j, "investigationId", value.investigationId);
}

void from_json(const json::Json& j, ServiceMessageRecoveredEntriesItem& value)
{
    // The investigation comes first here, the reverse of progress and codexReply; do not copy the
    // order of reads from one to another.
    value = ServiceMessageRecoveredEntriesItem{wire::required<QString>(j, "investigationId"),
        wire::required<QString>(j, "attemptId"),
        wire::required<bool>(j, "outcomeKnown")};
}

void to_json(json::Json& j, const ServiceMessageRecoveredEntriesItem& value)
{
    wire::write(j, "investigationId", value.investigationId);
    wire::write(j, "attemptId", value.attemptId);
    wire::write(j, "outcomeKnown", value.outcomeKnown);
}

void from_json(const json::Json& j, ServiceMessageRecovered& value)
{
    // Each element goes through the item converter above, so one bad entry fails the whole message
    // and no partial list is stored.
    value = ServiceMessageRecovered{wire::required<std::vector<ServiceMessageRecoveredEntriesItem>>(j, "entries")};
}

void to_json(json::Json& j, const ServiceMessageRecovered& value)
{
    wire::write(j, "entries", value.entries);
}

void from_json(const json::Json& j, ServiceMessageCodexReply& value)
{
    // truncated is required, so a sender must say outright whether the text was cut. Only the
    // investigation may be missing.
    value = ServiceMessageCodexReply{wire::required<QString>(j, "designId"),
        wire::required<QString>(j, "attemptId"),
        wire::optional<QString>(j, "investigationId"),
        wire::required<QString>(j, "text"),
        wire::required<bool>(j, "truncated"),
        wire::required<qint64>(j, "atMs")};
}

void to_json(json::Json& j, const ServiceMessageCodexReply& value)
{
    wire::write(j, "designId", value.designId);
    wire::write(j, "attemptId", value.attemptId);
    // Written in every call, also when it holds no value; wire::write decides how an empty
    // optional appears.
    wire::write(j, "investigationId", value.investigationId);
    wire::write(j, "text", value.text);
    wire::write(j, "truncated", value.truncated);
    wire::write(j, "atMs", value.atMs);
}

void from_json(const json::Json& j, ServiceMessageDiagnostic& value)
{
    // One line of text, passed on without being interpreted.
    value = ServiceMessageDiagnostic{wire::required<QString>(j, "line")};
}

void to_json(json::Json& j, const ServiceMessageDiagnostic& value)
{
    wire::write(j, "line", value.line);
}

// Leaves its argument untouched and reads nothing, since "ok" has no fields.
void from_json(const json::Json&, ServiceMessageOk&)
{
}

// Its variant's name alone stands for it.
void to_json(json::Json&, const ServiceMessageOk&)
{
}

namespace {

// Names pair with the alternatives of ServiceMessage::Value by position, so "relay" at index 7
// must match the eighth type. Some names, such as "hello" and "status", also occur among the
// commands; the tables are separate, so the direction of the frame decides which one applies.
constexpr std::array<const char*, 15> serviceMessageNames{"hello", "status", "inspected", "codexChecked", "prepared", "stopped", "error", "relay", "session", "execution", "progress", "recovered", "codexReply", "diagnostic", "ok"};

} // namespace

void from_json(const json::Json& j, ServiceMessage& value)
{
    // The single entry for reading a message: a type missing from the table has no alternative to
    // become, so a new kind of message must be added here before the service sends it.
    value.value = wire::decodeUnion<ServiceMessage::Value>(j, "type", serviceMessageNames, "unknown ServiceMessage ");
}

void to_json(json::Json& j, const ServiceMessage& value)
{
    // Uses the same key and table as the reader, which is what lets a written message be read back
    // as the same alternative.
    wire::encodeUnion(j, value.value, "type", serviceMessageNames);
}

} // namespace keldra
