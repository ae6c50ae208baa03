/*
 * Declares the ten commands and the variant that carries one of them inside a ServiceCommandFrame.
 * Commands with data are plain aggregates filled by position, so the order of their fields binds
 * the converters. Two are empty, because being the chosen alternative is all they say. Enums are
 * given their wire text by a WireValues specialization, which must be visible before code that
 * converts them.
 */
#pragma once

#include "codebase/protocol/RelayOutcome.h"
#include "codebase/protocol/RepositoryReading.h"
#include "codebase/protocol/ServiceCommandStopReason.h"
#include "codebase/protocol/SessionSummary.h"
#include "codebase/protocol/WireEnum.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace keldra {

// Everything the program sends to the codebase service.

struct ServiceCommandHello {
    // May hold several numbers; nothing here demands that it be sorted or non-empty.
    std::vector<qint64> versions;
    QString appVersion;
    QString dataRoot;

    bool operator==(const ServiceCommandHello&) const = default;
};
void from_json(const json::Json& j, ServiceCommandHello& value);
void to_json(json::Json& j, const ServiceCommandHello& value);

struct ServiceCommandInspectCheckout {
    QString path;

    bool operator==(const ServiceCommandInspectCheckout&) const = default;
};
void from_json(const json::Json& j, ServiceCommandInspectCheckout& value);
void to_json(json::Json& j, const ServiceCommandInspectCheckout& value);

struct ServiceCommandCheckCodex {
    // No value and an empty string are different states and compare unequal.
    std::optional<QString> path;

    bool operator==(const ServiceCommandCheckCodex&) const = default;
};
void from_json(const json::Json& j, ServiceCommandCheckCodex& value);
void to_json(json::Json& j, const ServiceCommandCheckCodex& value);

struct ServiceCommandPrepare {
    QString designId;
    // An enum from SessionSummary.h, so a change to its values also changes what this command can
    // say.
    SessionSummaryPurpose purpose;
    QString path;
    // Optional like the path of ServiceCommandCheckCodex, while the path above it must be given.
    std::optional<QString> codexPath;
    QString label;

    bool operator==(const ServiceCommandPrepare&) const = default;
};
void from_json(const json::Json& j, ServiceCommandPrepare& value);
void to_json(json::Json& j, const ServiceCommandPrepare& value);

struct ServiceCommandAttachRun {
    QString designId;
    QString workerId;
    QString runId;
    QString revision;
    // Travels whole, so the command carries all four fields of the reading, the optional branch
    // among them.
    RepositoryReading expectedReading;

    bool operator==(const ServiceCommandAttachRun&) const = default;
};
void from_json(const json::Json& j, ServiceCommandAttachRun& value);
void to_json(json::Json& j, const ServiceCommandAttachRun& value);

// Adding a value here also means a row and a larger size in the table below.
enum class ServiceCommandReleaseRunReason { released, runFinished, failed };

// The wire text is kept apart from the C++ names, which can then be renamed without changing the
// protocol. It uses underscores where the enumerators use capitals.
template <>
struct WireValues<ServiceCommandReleaseRunReason> {
    static constexpr const char* name = "ServiceCommandReleaseRunReason";
    static constexpr std::array<std::pair<ServiceCommandReleaseRunReason, std::string_view>, 3> table{{
        {ServiceCommandReleaseRunReason::released, "released"},
        {ServiceCommandReleaseRunReason::runFinished, "run_finished"},
        {ServiceCommandReleaseRunReason::failed, "failed"},
    }};
};

struct ServiceCommandReleaseRun {
    QString designId;
    // Has no default initializer; braces without a value for it give the first enumerator,
    // released.
    ServiceCommandReleaseRunReason reason;

    bool operator==(const ServiceCommandReleaseRun&) const = default;
};
void from_json(const json::Json& j, ServiceCommandReleaseRun& value);
void to_json(json::Json& j, const ServiceCommandReleaseRun& value);

struct ServiceCommandStop {
    ServiceCommandStopReason reason;

    bool operator==(const ServiceCommandStop&) const = default;
};
void from_json(const json::Json& j, ServiceCommandStop& value);
void to_json(json::Json& j, const ServiceCommandStop& value);

struct ServiceCommandRelayReply {
    QString relayId;
    // Success and failure both go back through this one command; the alternative inside tells them
    // apart.
    RelayOutcome outcome;

    bool operator==(const ServiceCommandRelayReply&) const = default;
};
void from_json(const json::Json& j, ServiceCommandRelayReply& value);
void to_json(json::Json& j, const ServiceCommandRelayReply& value);

// Has no fields, so any two compare equal. The type itself is the message.
struct ServiceCommandStatus {

    bool operator==(const ServiceCommandStatus&) const = default;
};
void from_json(const json::Json& j, ServiceCommandStatus& value);
void to_json(json::Json& j, const ServiceCommandStatus& value);

// Distinct from RelayOperationHeartbeat, which names a worker and has a body; this one holds
// nothing.
struct ServiceCommandHeartbeat {

    bool operator==(const ServiceCommandHeartbeat&) const = default;
};
void from_json(const json::Json& j, ServiceCommandHeartbeat& value);
void to_json(json::Json& j, const ServiceCommandHeartbeat& value);

struct ServiceCommand {
    using Value = std::variant<ServiceCommandHello, ServiceCommandInspectCheckout, ServiceCommandCheckCodex, ServiceCommandPrepare, ServiceCommandAttachRun, ServiceCommandReleaseRun, ServiceCommandStop, ServiceCommandRelayReply, ServiceCommandStatus, ServiceCommandHeartbeat>;
    // Default construction gives a ServiceCommandHello with no versions, so assign the wanted
    // command before encoding. Comparison needs the same alternative as well as equal fields.
    Value value;

    bool operator==(const ServiceCommand&) const = default;
};
void from_json(const json::Json& j, ServiceCommand& value);
void to_json(json::Json& j, const ServiceCommand& value);

} // namespace keldra
