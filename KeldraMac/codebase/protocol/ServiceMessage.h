/*
 * Defines the bodies of fifteen message kinds and ServiceMessage, a variant that holds one of them
 * at a time. Each body is a plain aggregate with member-by-member equality and its own from_json
 * and to_json, declared in the same namespace so that unqualified calls, like the one in
 * wire::encodeUnion, find them by argument-dependent lookup. The enumerations take their wire
 * texts from WireValues tables, which toRaw and fromRaw search. Numbers, flags and enumerations
 * have no default initialisers, so a body has to be built with braces or have these fields set
 * before they are read.
 */
#pragma once

#include "codebase/protocol/CheckoutInspection.h"
#include "codebase/protocol/CodexReading.h"
#include "codebase/protocol/RelayOperation.h"
#include "codebase/protocol/RepositoryReading.h"
#include "codebase/protocol/ServiceError.h"
#include "codebase/protocol/SessionSummary.h"
#include "codebase/protocol/WireEnum.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace keldra {

// Everything the codebase service sends to the program.

struct ServiceMessageHello {
    // This struct is the first alternative of ServiceMessage::Value, so a default-constructed
    // Value holds it value-initialised, with zero in version and workerCapacity.
    qint64 version;
    QString serviceVersion;
    std::vector<QString> capabilities;
    qint64 workerCapacity;

    bool operator==(const ServiceMessageHello&) const = default;
};
void from_json(const json::Json& j, ServiceMessageHello& value);
void to_json(json::Json& j, const ServiceMessageHello& value);

enum class ServiceMessageStatusState { starting, ready, draining, stopping, stopped };

// Has to be visible before the first toRaw, fromRaw or JSON call on the enumeration, because the
// WireEnumeration concept holds only where WireValues has a table for the type.
template <>
struct WireValues<ServiceMessageStatusState> {
    // Goes into the decoding error for an unknown text: "Cannot initialize
    // ServiceMessageStatusState from invalid String value ", with the received text passed along.
    static constexpr const char* name = "ServiceMessageStatusState";
    // The size is kept by hand. A sixth row without a larger size does not compile, but a larger
    // size without its row leaves a value-initialised pair, starting with an empty text, which
    // fromRaw would match. An enumerator left out of the table still compiles, and toRaw then
    // returns a null QString for it.
    static constexpr std::array<std::pair<ServiceMessageStatusState, std::string_view>, 5> table{{
        {ServiceMessageStatusState::starting, "starting"},
        {ServiceMessageStatusState::ready, "ready"},
        {ServiceMessageStatusState::draining, "draining"},
        {ServiceMessageStatusState::stopping, "stopping"},
        {ServiceMessageStatusState::stopped, "stopped"},
    }};
};

struct ServiceMessageStatus {
    ServiceMessageStatusState state;
    // Equality compares the lists element by element, so the same sessions in another order make
    // two status messages unequal.
    std::vector<SessionSummary> sessions;

    bool operator==(const ServiceMessageStatus&) const = default;
};
void from_json(const json::Json& j, ServiceMessageStatus& value);
void to_json(json::Json& j, const ServiceMessageStatus& value);

struct ServiceMessageInspected {
    CheckoutInspection inspection;

    bool operator==(const ServiceMessageInspected&) const = default;
};
void from_json(const json::Json& j, ServiceMessageInspected& value);
void to_json(json::Json& j, const ServiceMessageInspected& value);

struct ServiceMessageCodexChecked {
    // path and problem are independent optionals: the type allows both, either or neither, so a
    // reader has to test each one, while reading is present in every case.
    std::optional<QString> path;
    CodexReading reading;
    std::optional<QString> problem;

    bool operator==(const ServiceMessageCodexChecked&) const = default;
};
void from_json(const json::Json& j, ServiceMessageCodexChecked& value);
void to_json(json::Json& j, const ServiceMessageCodexChecked& value);

struct ServiceMessagePrepared {
    QString designId;
    QString workerId;
    RepositoryReading reading;
    CodexReading codex;
    // Required here, while SessionSummary has an optional field of the same name. It is held as
    // text, so equality compares characters and not moments in time.
    QString expiresAt;

    bool operator==(const ServiceMessagePrepared&) const = default;
};
void from_json(const json::Json& j, ServiceMessagePrepared& value);
void to_json(json::Json& j, const ServiceMessagePrepared& value);

struct ServiceMessageStopped {
    qint64 canceledAttempts;

    bool operator==(const ServiceMessageStopped&) const = default;
};
void from_json(const json::Json& j, ServiceMessageStopped& value);
void to_json(json::Json& j, const ServiceMessageStopped& value);

struct ServiceMessageError {
    ServiceError error;

    bool operator==(const ServiceMessageError&) const = default;
};
void from_json(const json::Json& j, ServiceMessageError& value);
void to_json(json::Json& j, const ServiceMessageError& value);

struct ServiceMessageRelay {
    RelayOperation relay;

    bool operator==(const ServiceMessageRelay&) const = default;
};
void from_json(const json::Json& j, ServiceMessageRelay& value);
void to_json(json::Json& j, const ServiceMessageRelay& value);

enum class ServiceMessageSessionReason { released, runFinished, expired, failed, stopped, parentLost };

template <>
struct WireValues<ServiceMessageSessionReason> {
    static constexpr const char* name = "ServiceMessageSessionReason";
    // Two texts differ from their enumerators: runFinished is written as "run_finished" and
    // parentLost as "parent_lost". fromRaw compares exactly, so "runFinished" matches no row and
    // from_json throws.
    static constexpr std::array<std::pair<ServiceMessageSessionReason, std::string_view>, 6> table{{
        {ServiceMessageSessionReason::released, "released"},
        {ServiceMessageSessionReason::runFinished, "run_finished"},
        {ServiceMessageSessionReason::expired, "expired"},
        {ServiceMessageSessionReason::failed, "failed"},
        {ServiceMessageSessionReason::stopped, "stopped"},
        {ServiceMessageSessionReason::parentLost, "parent_lost"},
    }};
};

struct ServiceMessageSession {
    QString designId;
    // Shares the enumeration of SessionSummary, so a new state added there is at once valid in
    // this message too.
    SessionSummaryState state;
    // Nothing in the type ties a reason to a particular state; code that reads it has to handle
    // nullopt whatever the state is.
    std::optional<ServiceMessageSessionReason> reason;

    bool operator==(const ServiceMessageSession&) const = default;
};
void from_json(const json::Json& j, ServiceMessageSession& value);
void to_json(json::Json& j, const ServiceMessageSession& value);

enum class ServiceMessageExecutionPhase { started, ended };

template <>
struct WireValues<ServiceMessageExecutionPhase> {
    static constexpr const char* name = "ServiceMessageExecutionPhase";
    static constexpr std::array<std::pair<ServiceMessageExecutionPhase, std::string_view>, 2> table{{
        {ServiceMessageExecutionPhase::started, "started"},
        {ServiceMessageExecutionPhase::ended, "ended"},
    }};
};

struct ServiceMessageExecution {
    QString designId;
    QString attemptId;
    // One struct serves both phases, so a reader has to look at phase before acting on the pid.
    ServiceMessageExecutionPhase phase;
    qint64 pid;
    // This and startedAtMs may be missing independently of each other and of the phase. An absent
    // value is nullopt, which stays distinct from a real 0.
    std::optional<qint64> processGroup;
    std::optional<qint64> startedAtMs;

    bool operator==(const ServiceMessageExecution&) const = default;
};
void from_json(const json::Json& j, ServiceMessageExecution& value);
void to_json(json::Json& j, const ServiceMessageExecution& value);

enum class ServiceMessageProgressStage { claimed, investigating, delivering, delivered, interrupted };

template <>
struct WireValues<ServiceMessageProgressStage> {
    static constexpr const char* name = "ServiceMessageProgressStage";
    static constexpr std::array<std::pair<ServiceMessageProgressStage, std::string_view>, 5> table{{
        {ServiceMessageProgressStage::claimed, "claimed"},
        {ServiceMessageProgressStage::investigating, "investigating"},
        {ServiceMessageProgressStage::delivering, "delivering"},
        {ServiceMessageProgressStage::delivered, "delivered"},
        {ServiceMessageProgressStage::interrupted, "interrupted"},
    }};
};

struct ServiceMessageProgress {
    QString designId;
    ServiceMessageProgressStage stage;
    // Only the design and the stage are required. Both ids may be absent, so they have to be
    // tested before use at any stage.
    std::optional<QString> attemptId;
    std::optional<QString> investigationId;

    bool operator==(const ServiceMessageProgress&) const = default;
};
void from_json(const json::Json& j, ServiceMessageProgress& value);
void to_json(json::Json& j, const ServiceMessageProgress& value);

// Declared ahead of ServiceMessageRecovered, whose defaulted equality over a vector of these needs
// the complete type and its operator==.
struct ServiceMessageRecoveredEntriesItem {
    QString investigationId;
    QString attemptId;
    bool outcomeKnown;

    bool operator==(const ServiceMessageRecoveredEntriesItem&) const = default;
};
void from_json(const json::Json& j, ServiceMessageRecoveredEntriesItem& value);
void to_json(json::Json& j, const ServiceMessageRecoveredEntriesItem& value);

struct ServiceMessageRecovered {
    std::vector<ServiceMessageRecoveredEntriesItem> entries;

    bool operator==(const ServiceMessageRecovered&) const = default;
};
void from_json(const json::Json& j, ServiceMessageRecovered& value);
void to_json(json::Json& j, const ServiceMessageRecovered& value);

struct ServiceMessageCodexReply {
    QString designId;
    QString attemptId;
    // Optional here, unlike in ServiceMessageRecoveredEntriesItem, so a reply cannot be matched to
    // an investigation without a test first.
    std::optional<QString> investigationId;
    QString text;
    bool truncated;
    qint64 atMs;

    bool operator==(const ServiceMessageCodexReply&) const = default;
};
void from_json(const json::Json& j, ServiceMessageCodexReply& value);
void to_json(json::Json& j, const ServiceMessageCodexReply& value);

struct ServiceMessageDiagnostic {
    QString line;

    bool operator==(const ServiceMessageDiagnostic&) const = default;
};
void from_json(const json::Json& j, ServiceMessageDiagnostic& value);
void to_json(json::Json& j, const ServiceMessageDiagnostic& value);

// Has no fields, so any two values are equal. It is still a type of its own because the variant
// tells its alternatives apart by type and position.
struct ServiceMessageOk {

    bool operator==(const ServiceMessageOk&) const = default;
};
void from_json(const json::Json& j, ServiceMessageOk& value);
void to_json(json::Json& j, const ServiceMessageOk& value);

// The order of the alternatives matters wherever the union helpers of WireRecord.h are used: they
// pair names[i] with alternative i, so moving a type here means moving its name as well. Their
// static_assert catches a differing count but not a swapped order.
struct ServiceMessage {
    using Value = std::variant<ServiceMessageHello, ServiceMessageStatus, ServiceMessageInspected, ServiceMessageCodexChecked, ServiceMessagePrepared, ServiceMessageStopped, ServiceMessageError, ServiceMessageRelay, ServiceMessageSession, ServiceMessageExecution, ServiceMessageProgress, ServiceMessageRecovered, ServiceMessageCodexReply, ServiceMessageDiagnostic, ServiceMessageOk>;
    Value value;

    // Compares which alternative is held first, and the payloads only when both sides hold the
    // same one.
    bool operator==(const ServiceMessage&) const = default;
};
void from_json(const json::Json& j, ServiceMessage& value);
void to_json(json::Json& j, const ServiceMessage& value);

} // namespace keldra
