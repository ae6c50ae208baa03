/*
 * Decodes the state of the user's Gmail setup, with its accounts and latest attempt, and maps the
 * status to and from its wire text. The status is the one key that must be sent; an unfamiliar
 * text for it becomes unknown rather than an error.
 */
#include "api/models/GmailSetupState.h"

#include "api/models/WireTextEnum.h"
#include "core/JsonCoder.h"

namespace keldra {

namespace {

// Both toRaw and fromRaw read this table, so a new status needs its row here to be recognised when
// it arrives.
constexpr std::pair<GmailSetupStatus, const char*> setupStatusTexts[] = {
    {GmailSetupStatus::notConnected, "not_connected"},
    {GmailSetupStatus::needsReconnect, "needs_reconnect"},
    {GmailSetupStatus::needsActivation, "needs_activation"},
    {GmailSetupStatus::preparing, "preparing"},
    {GmailSetupStatus::ready, "ready"},
    {GmailSetupStatus::completedEmpty, "completed_empty"},
    {GmailSetupStatus::failed, "failed"},
    {GmailSetupStatus::unavailable, "unavailable"},
    {GmailSetupStatus::unknown, "unknown"},
};

} // namespace

namespace gmail_setup_status {
QString toRaw(GmailSetupStatus status)
{
    return wireText<GmailSetupStatus>(setupStatusTexts, status);
}
std::optional<GmailSetupStatus> fromRaw(const QString& raw)
{
    return wireCase<GmailSetupStatus>(setupStatusTexts, raw);
}
} // namespace gmail_setup_status

void from_json(const json::Json& j, GmailSetupStatus& status)
{
    status = gmail_setup_status::fromRaw(json::JsonCoder<QString>::decode(j)).value_or(GmailSetupStatus::unknown);
}

void from_json(const json::Json& j, GmailSetupCapabilities& capabilities)
{
    capabilities.emailSearch = json::required<bool>(j, "emailSearch");
    capabilities.emailInterest = json::required<bool>(j, "emailInterest");
}

void from_json(const json::Json& j, GmailSetupState& state)
{
    // The fallbacks here repeat the defaults in the struct, so change both together. They are
    // assigned outright, so a state object that is reused does not keep old values for keys that
    // are missing.
    state.version = json::optional<qint64>(j, "version").value_or(1);
    state.status = json::required<GmailSetupStatus>(j, "status");
    state.accounts = json::optional<std::vector<GmailSetupAccount>>(j, "accounts").value_or(std::vector<GmailSetupAccount>{});
    state.focusProviderId = json::optional<QString>(j, "focusProviderId");
    state.dismissed = json::optional<bool>(j, "dismissed").value_or(false);
    state.attempt = json::optional<GmailSetupAttempt>(j, "attempt");
    state.emailThreadCount = json::optional<qint64>(j, "emailThreadCount").value_or(0);
    // Leaving the object out turns both capabilities off, whereas an object with only one of the
    // flags is an error, since its decoder requires both.
    state.capabilities = json::optional<GmailSetupCapabilities>(j, "capabilities").value_or(GmailSetupCapabilities{});
}

} // namespace keldra
