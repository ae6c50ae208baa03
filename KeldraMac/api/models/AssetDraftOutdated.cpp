/*
 * Decodes the notice that a conversation moved on and turns it into the sentence the user sees.
 * The sentence depends on kind and fromName alone.
 */
#include "AssetDraftOutdated.h"

#include "core/JsonCoder.h"

namespace keldra {

QString AssetDraftOutdated::noticeText() const
{
    // An absent kind compares unequal and so takes the wording for another sender.
    if (kind == QStringLiteral("own_reply"))
        return QStringLiteral("You replied in Gmail after this draft was written. It may be out of date.");
    // The name is shown as received, untrimmed.
    const QString sender = fromName && !fromName->isEmpty() ? *fromName : QStringLiteral("They");
    // "Ana" gives "Ana wrote again after..."; an absent or empty name gives "They wrote again
    // after...".
    return sender + QStringLiteral(" wrote again after this draft was written. It may be out of date.");
}

void from_json(const json::Json& j, AssetDraftOutdated& outdated)
{
    outdated.kind = json::optional<QString>(j, "kind");
    outdated.gmailMessageId = json::optional<QString>(j, "gmailMessageId");
    outdated.sentAt = json::optional<QString>(j, "sentAt");
    outdated.fromName = json::optional<QString>(j, "fromName");
    outdated.snippet = json::optional<QString>(j, "snippet");
    outdated.dismissedAt = json::optional<QString>(j, "dismissedAt");
}

} // namespace keldra
