/*
 * Chooses the single notice for a document from its run, its stored data and the screen's local
 * overrides. draftNotice asks effectiveDraftOutcome first and outdatedNotice last, and
 * outdatedNotice checks the effective outcome again, so it also holds when called alone. A
 * document without data has neither an outcome nor an outdated notice, whatever the overrides say.
 */
#include "documents/DraftNotice.h"

#include "api/models/AssetDetailResponse.h"

#include <QCoreApplication>

namespace keldra {

std::optional<AssetDraftOutcome> effectiveDraftOutcome(const AssetDetailResponse& asset,
                                                       const DraftNoticeOverrides& overrides)
{
    if (!asset.data)
        return std::nullopt;
    const std::optional<AssetDraftOutcome>& outcome = asset.data->draftOutcome;
    if (outcome && outcome->state == QStringLiteral("sent"))
        return outcome;
    // The override has three states: unset keeps the stored outcome, false hides it, and true puts
    // an archived outcome made up here in its place, without waiting for the row.
    if (!overrides.archived)
        return outcome;
    if (!*overrides.archived)
        return std::nullopt;
    AssetDraftOutcome archived;
    archived.state = QStringLiteral("archived");
    archived.by = QStringLiteral("user");
    return archived;
}

std::optional<AssetDraftOutdated> outdatedNotice(const AssetDetailResponse& asset, const DraftNoticeOverrides& overrides)
{
    if (effectiveDraftOutcome(asset, overrides) || !asset.data || !asset.data->outdated)
        return std::nullopt;
    const AssetDraftOutdated& outdated = *asset.data->outdated;
    // A dismissal applies to one message: after "m1" is dismissed locally, a notice for "m2" still
    // shows. A notice without a message id is never shown.
    if (outdated.dismissedAt || !outdated.gmailMessageId || overrides.dismissedMessageId == outdated.gmailMessageId)
        return std::nullopt;
    return outdated;
}

DraftNotice draftNotice(const AssetDetailResponse& asset, const DraftRun& run, const DraftNoticeOverrides& overrides)
{
    // The run comes before any outcome. A failed or idle run gives no notice of its own and falls
    // through to the tests below.
    if (run.kind == DraftRun::Kind::writing)
        return {DraftNotice::Kind::writing, {}, {}};
    if (run.kind == DraftRun::Kind::stopped)
        return {DraftNotice::Kind::stopped, {}, {}};
    const auto outcome = effectiveDraftOutcome(asset, overrides);
    if (outcome && outcome->state == QStringLiteral("sent"))
        return {DraftNotice::Kind::sent, outcome, {}};
    if (outcome && outcome->state == QStringLiteral("archived"))
        return {DraftNotice::Kind::archived, outcome, {}};
    // An outcome with a state other than sent or archived also ends here without a notice, because
    // outdatedNotice gives none while there is any outcome.
    if (auto outdated = outdatedNotice(asset, overrides))
        return {DraftNotice::Kind::outdated, {}, std::move(outdated)};
    return {};
}

std::optional<std::pair<QString, QString>> rewriteTarget(const AssetDetailResponse& asset,
                                                         const std::optional<QString>& originTaskId,
                                                         const std::optional<QString>& originActionId)
{
    const std::optional<QString> none;
    // Each id falls back on its own, so the pair may take its task from the arguments and its
    // action from the data. Both must be found.
    const auto taskId = originTaskId ? originTaskId : (asset.data ? asset.data->taskId : none);
    const auto actionId = originActionId ? originActionId : (asset.data ? asset.data->actionId : none);
    if (!taskId || !actionId)
        return std::nullopt;
    return std::pair{*taskId, *actionId};
}

QString archivedNoticeText(const AssetDetailResponse& asset)
{
    return asset.data && asset.data->gmailDraft
               ? QCoreApplication::translate("DraftNotice", "Archived. Still in your Gmail Drafts.")
               : QCoreApplication::translate("DraftNotice", "Archived.");
}

} // namespace keldra
