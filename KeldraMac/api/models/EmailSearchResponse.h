#pragma once

#include "api/models/EmailSearchItem.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// What the server actually ran for a search.
struct EmailExecutedSearch {
    QString mode;
    std::optional<QString> gmailQuery;
    std::optional<QString> semanticText;
    std::optional<bool> includeSpamTrash;

    bool operator==(const EmailExecutedSearch&) const = default;
};

// The state of meaning search: "unavailable" and "no_index" are acted on; any other value is usable.
struct EmailSemanticState {
    QString state;
    std::optional<QString> problem;

    bool operator==(const EmailSemanticState&) const = default;
};

// One email account the search touched; a nativeState of "unavailable" marks one not searched.
struct EmailAccountState {
    QString accountId;
    QString accountEmail;
    QString nativeState;
    QString semanticState;
    std::optional<QString> problem;
    std::optional<bool> retryable;
    // The user must connect the account again.
    std::optional<bool> reconnect;

    bool operator==(const EmailAccountState&) const = default;
};

// How much of the mailbox meaning search covers; every field optional, so "{}" reads.
struct EmailSemanticCoverage {
    std::optional<qint64> windowDays;
    std::optional<QString> selectionPolicy;
    std::optional<QString> lastSyncedAt;
    std::optional<qint64> deferredCount;

    bool operator==(const EmailSemanticCoverage&) const = default;
};

struct EmailCoverage {
    EmailSemanticCoverage semantic;

    bool operator==(const EmailCoverage&) const = default;
};

// One page of email search. Any record inside that does not read fails the whole page.
struct EmailSearchResponse {
    std::vector<EmailSearchItem> items;
    std::optional<EmailSemanticState> semantic;
    EmailExecutedSearch executed;
    std::vector<EmailAccountState> accounts;
    EmailCoverage coverage;
    bool partial = false;
    std::optional<QString> nextCursor;
    std::optional<QString> stoppedReason;

    bool operator==(const EmailSearchResponse&) const = default;
};

void from_json(const json::Json& j, EmailExecutedSearch& executed);
void from_json(const json::Json& j, EmailSemanticState& state);
void from_json(const json::Json& j, EmailAccountState& account);
void from_json(const json::Json& j, EmailSemanticCoverage& coverage);
void from_json(const json::Json& j, EmailCoverage& coverage);
void from_json(const json::Json& j, EmailSearchResponse& response);

} // namespace keldra
