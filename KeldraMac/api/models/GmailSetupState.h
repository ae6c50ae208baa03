#pragma once

#include "GmailSetupAccount.h"
#include "GmailSetupAttempt.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

enum class GmailSetupStatus {
    notConnected,
    needsReconnect,
    needsActivation,
    preparing,
    ready,
    completedEmpty,
    failed,
    unavailable,
    unknown,
};

// What the connected mail allows; when the object is sent, both flags must be.
struct GmailSetupCapabilities {
    bool emailSearch = false;
    bool emailInterest = false;

    bool operator==(const GmailSetupCapabilities&) const = default;
};

// How far the user's Gmail connection has come, as the backend reports it. Only the status is
// required; every other member reads as its default when missing or null.
struct GmailSetupState {
    qint64 version = 1;
    GmailSetupStatus status = GmailSetupStatus::unknown;
    std::vector<GmailSetupAccount> accounts;
    std::optional<QString> focusProviderId;
    bool dismissed = false;
    std::optional<GmailSetupAttempt> attempt;
    qint64 emailThreadCount = 0;
    GmailSetupCapabilities capabilities;

    bool operator==(const GmailSetupState&) const = default;
};

namespace gmail_setup_status {
QString toRaw(GmailSetupStatus status);
std::optional<GmailSetupStatus> fromRaw(const QString& raw);
} // namespace gmail_setup_status

void from_json(const json::Json& j, GmailSetupStatus& status);
void from_json(const json::Json& j, GmailSetupCapabilities& capabilities);
void from_json(const json::Json& j, GmailSetupState& state);

} // namespace keldra
