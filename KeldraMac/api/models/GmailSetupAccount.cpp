/*
 * Decodes one connected Gmail account. Each field is required, so a missing flag fails the record
 * instead of passing as the false the struct starts with.
 */
#include "api/models/GmailSetupAccount.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, GmailSetupAccount& account)
{
    account.providerId = json::required<QString>(j, "providerId");
    account.address = json::required<QString>(j, "address");
    account.readable = json::required<bool>(j, "readable");
    account.needsReconnect = json::required<bool>(j, "needsReconnect");
    account.enabledForThreads = json::required<bool>(j, "enabledForThreads");
    account.selected = json::required<bool>(j, "selected");
}

} // namespace keldra
