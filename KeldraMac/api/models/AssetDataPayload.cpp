/*
 * Fills an asset's side data key by key, handing each nested object to the from_json of its own
 * type. An exception from a nested part passes straight through, since nothing here catches it.
 */
#include "AssetDataPayload.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, AssetDataPayload& payload)
{
    // A throw part way leaves the earlier members already overwritten.
    payload.taskId = json::optional<QString>(j, "taskId");
    payload.actionId = json::optional<QString>(j, "actionId");
    payload.actionType = json::optional<QString>(j, "actionType");
    payload.structuredData = json::optional<AssetStructuredData>(j, "structuredData");
    payload.emailHeaders = json::optional<AssetEmailHeaders>(j, "emailHeaders");
    payload.gmailDraft = json::optional<AssetGmailDraft>(j, "gmailDraft");
    payload.draftOutcome = json::optional<AssetDraftOutcome>(j, "draftOutcome");
    payload.outdated = json::optional<AssetDraftOutdated>(j, "outdated");
    payload.notebook = json::optional<AssetNotebookData>(j, "notebook");
}

} // namespace keldra
