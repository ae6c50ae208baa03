/*
 * Decodes what became of a draft, reading the nested sent object through the overload for
 * AssetDraftSent. All members are optional, so an empty object gives an outcome without values.
 */
#include "AssetDraftOutcome.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, AssetDraftSent& sent)
{
    sent.gmailMessageId = json::optional<QString>(j, "gmailMessageId");
    sent.gmailThreadId = json::optional<QString>(j, "gmailThreadId");
    // Not parsed as a time, so an unusual date text cannot fail the decode.
    sent.sentAt = json::optional<QString>(j, "sentAt");
    sent.editedInGmail = json::optional<bool>(j, "editedInGmail");
    sent.body = json::optional<QString>(j, "body");
}

void from_json(const json::Json& j, AssetDraftOutcome& outcome)
{
    outcome.state = json::optional<QString>(j, "state");
    outcome.at = json::optional<QString>(j, "at");
    outcome.by = json::optional<QString>(j, "by");
    outcome.sent = json::optional<AssetDraftSent>(j, "sent");
}

} // namespace keldra
