#pragma once

#include "AssetDraftOutcome.h"
#include "AssetDraftOutdated.h"
#include "AssetEmailHeaders.h"
#include "AssetGmailDraft.h"
#include "AssetNotebookData.h"
#include "AssetStructuredData.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The structured side data of an asset. Strict: any mistyped member, including a failure inside one
// of its parts, fails the whole payload.
struct AssetDataPayload {
    // The task and task action the asset was made for, and the kind of that action.
    std::optional<QString> taskId;
    std::optional<QString> actionId;
    std::optional<QString> actionType;
    std::optional<AssetStructuredData> structuredData;
    std::optional<AssetEmailHeaders> emailHeaders;
    std::optional<AssetGmailDraft> gmailDraft;
    std::optional<AssetDraftOutcome> draftOutcome;
    std::optional<AssetDraftOutdated> outdated;
    std::optional<AssetNotebookData> notebook;

    bool operator==(const AssetDataPayload&) const = default;
};

void from_json(const json::Json& j, AssetDataPayload& payload);

} // namespace keldra
