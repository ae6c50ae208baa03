/*
 * Decodes where a draft was saved in Gmail; a missing draftId fails the decode, and with it the
 * payload around it.
 */
#include "AssetGmailDraft.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, AssetGmailDraft& draft)
{
    draft.draftId = json::required<QString>(j, "draftId");
    draft.threaded = json::optional<bool>(j, "threaded");
    draft.url = json::optional<QString>(j, "url");
    draft.savedAt = json::optional<QString>(j, "savedAt");
    draft.editedInGmailAt = json::optional<QString>(j, "editedInGmailAt");
}

} // namespace keldra
