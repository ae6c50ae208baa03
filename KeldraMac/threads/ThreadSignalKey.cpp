/*
 * Reduces a detail reply to what the signal panel depends on: one comparable string, and the list
 * of targets a signal can be aimed at. Both functions answer a null reply with an empty result.
 * The targets come from another signalTargets overload, which gets the reply's own lists together
 * with the drafts already sent.
 */
#include "threads/ThreadSignalKey.h"

#include <QStringList>

namespace keldra {

namespace {

QString latestPart(const std::optional<APILatestItem>& latest)
{
    if (!latest)
        return QStringLiteral("-");
    return success_signal_target_kind::toRaw(latest->kind) + QLatin1Char(':') + latest->ref;
}

QString signalPart(const std::optional<APISuccessSignal>& signal)
{
    if (!signal)
        return QStringLiteral("-");
    const QString direction
        = signal->direction ? success_signal_direction::toRaw(*signal->direction) : QStringLiteral("none");
    return QStringList{signal->itemRef, direction, signal->targetRef, signal->detail.value_or(QString())}.join(
        QLatin1Char('|'));
}

} // namespace

QString signalKey(const ThreadDetailResponse* reply)
{
    if (!reply)
        return {};
    // An archived Thread counts as not offered even when updatesOffered is set. A reply with
    // neither item nor signal yields "-#-#not-offered", so it still differs from the empty key of
    // a null reply.
    const QString offered
        = reply->updatesOffered && !reply->archived ? QStringLiteral("offered") : QStringLiteral("not-offered");
    return QStringList{latestPart(reply->latestItem), signalPart(reply->signal), offered}.join(QLatin1Char('#'));
}

std::vector<SuccessSignalTarget> signalTargets(const ThreadDetailResponse* reply,
                                               const std::vector<ActionDraft>& drafts)
{
    if (!reply)
        return {};
    std::vector<SentDraftTarget> sent;
    for (const ActionDraft& draft : drafts) {
        if (draft.listState == DraftListState::sent)
            sent.emplace_back(draft.id, draft.title);
    }
    const auto& latest = reply->latestItem;
    const std::optional<QString> latestRef = latest ? std::optional(latest->ref) : std::nullopt;
    return signalTargets(latest ? latest->kind : SuccessSignalTargetKind::timelineEvent, latestRef, reply->timeline,
                         reply->userUpdates, reply->actions, sent);
}

} // namespace keldra
