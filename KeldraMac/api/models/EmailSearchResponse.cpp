/*
 * Reads one page of email search, working from the response down through nested records that each
 * have their own from_json. A required member that is missing fails its record and, with it, the
 * page: one account without "nativeState" costs the items as well. Mode and state words are kept
 * as plain text, so a word new to the client still reads and is judged where it is used.
 */
#include "api/models/EmailSearchResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, EmailExecutedSearch& executed)
{
    executed.mode = json::required<QString>(j, "mode");
    executed.gmailQuery = json::optional<QString>(j, "gmailQuery");
    executed.semanticText = json::optional<QString>(j, "semanticText");
    executed.includeSpamTrash = json::optional<bool>(j, "includeSpamTrash");
}

void from_json(const json::Json& j, EmailSemanticState& state)
{
    state.state = json::required<QString>(j, "state");
    state.problem = json::optional<QString>(j, "problem");
}

void from_json(const json::Json& j, EmailAccountState& account)
{
    account.accountId = json::required<QString>(j, "accountId");
    account.accountEmail = json::required<QString>(j, "accountEmail");
    account.nativeState = json::required<QString>(j, "nativeState");
    account.semanticState = json::required<QString>(j, "semanticState");
    account.problem = json::optional<QString>(j, "problem");
    account.retryable = json::optional<bool>(j, "retryable");
    account.reconnect = json::optional<bool>(j, "reconnect");
}

void from_json(const json::Json& j, EmailSemanticCoverage& coverage)
{
    // Absent values stay absent, so an unreported deferredCount can be told from a count of 0.
    coverage.windowDays = json::optional<qint64>(j, "windowDays");
    coverage.selectionPolicy = json::optional<QString>(j, "selectionPolicy");
    coverage.lastSyncedAt = json::optional<QString>(j, "lastSyncedAt");
    coverage.deferredCount = json::optional<qint64>(j, "deferredCount");
}

void from_json(const json::Json& j, EmailCoverage& coverage)
{
    // The member itself is required although its contents are not: {"semantic": {}} reads, while
    // {} fails.
    coverage.semantic = json::required<EmailSemanticCoverage>(j, "semantic");
}

void from_json(const json::Json& j, EmailSearchResponse& response)
{
    response.items = json::required<std::vector<EmailSearchItem>>(j, "items");
    // The record may be missing altogether, but once present it must carry its own "state" or the
    // page fails.
    response.semantic = json::optional<EmailSemanticState>(j, "semantic");
    response.executed = json::required<EmailExecutedSearch>(j, "executed");
    response.accounts = json::required<std::vector<EmailAccountState>>(j, "accounts");
    response.coverage = json::required<EmailCoverage>(j, "coverage");
    response.partial = json::required<bool>(j, "partial");
    // Sent back as the cursor of the next EmailSearchRequest to fetch the page that follows.
    response.nextCursor = json::optional<QString>(j, "nextCursor");
    response.stoppedReason = json::optional<QString>(j, "stoppedReason");
}

} // namespace keldra
