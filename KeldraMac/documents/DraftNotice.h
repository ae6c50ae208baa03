#pragma once

#include "api/models/AssetDraftOutcome.h"
#include "api/models/AssetDraftOutdated.h"
#include "documents/DraftRun.h"

#include <QString>

#include <optional>
#include <utility>

namespace keldra {

struct AssetDetailResponse;

// The one notice shown above a document: its run, what became of the draft, or that it may be out
// of date.
struct DraftNotice {
    enum class Kind { none, writing, stopped, sent, archived, outdated };

    Kind kind = Kind::none;
    std::optional<AssetDraftOutcome> outcome;
    std::optional<AssetDraftOutdated> outdated;

    bool operator==(const DraftNotice&) const = default;
};

// What the screen knows beyond the row: its local archive override and the dismissed notice.
struct DraftNoticeOverrides {
    std::optional<bool> archived;
    std::optional<QString> dismissedMessageId;
};

// A sent outcome holds whatever the override says; otherwise the override replaces the outcome.
std::optional<AssetDraftOutcome> effectiveDraftOutcome(const AssetDetailResponse& asset,
                                                       const DraftNoticeOverrides& overrides);
std::optional<AssetDraftOutdated> outdatedNotice(const AssetDetailResponse& asset, const DraftNoticeOverrides& overrides);
DraftNotice draftNotice(const AssetDetailResponse& asset, const DraftRun& run, const DraftNoticeOverrides& overrides);
// The task and action a draft is written again under: its draft row's first, else the data's.
std::optional<std::pair<QString, QString>> rewriteTarget(const AssetDetailResponse& asset,
                                                         const std::optional<QString>& originTaskId,
                                                         const std::optional<QString>& originActionId);
// The text of the archived notice.
QString archivedNoticeText(const AssetDetailResponse& asset);

} // namespace keldra
