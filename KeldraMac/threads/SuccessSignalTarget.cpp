/*
 * Turns a Thread's actions, drafts, updates and timeline into one flat list of targets. The groups
 * are appended in a fixed order and the latest target moves to the front only at the end, so the
 * others keep their order. Kind and ref together identify a target, in the search as in its id.
 */
#include "threads/SuccessSignalTarget.h"

#include <algorithm>

namespace keldra {

QString SuccessSignalTarget::id() const
{
    return success_signal_target_kind::toRaw(kind) + QLatin1Char(':') + ref;
}

std::vector<SuccessSignalTarget> signalTargets(SuccessSignalTargetKind latestKind,
                                               const std::optional<QString>& latestRef,
                                               const std::vector<APIThreadTimelineEvent>& timeline,
                                               const std::vector<APIThreadUserUpdate>& userUpdates,
                                               const std::vector<APIThreadAction>& actions,
                                               const std::vector<SentDraftTarget>& sentDrafts)
{
    using Kind = SuccessSignalTargetKind;
    std::vector<SuccessSignalTarget> targets;
    for (const APIThreadAction& action : actions) {
        // Compared in upper case, so "done" counts too.
        if (action.status.toUpper() == QLatin1String("DONE"))
            targets.push_back({Kind::action, action.taskId, QStringLiteral("Action: ") + action.title});
    }
    for (const auto& [id, title] : sentDrafts)
        targets.push_back({Kind::draft, id, QStringLiteral("Sent draft: ") + title});
    for (const APIThreadUserUpdate& update : userUpdates)
        targets.push_back({Kind::update, update.noteId, QStringLiteral("Your update: ") + update.title});
    for (auto event = timeline.rbegin(); event != timeline.rend(); ++event) {
        const QString title = event->title.isEmpty() ? QStringLiteral("Timeline item") : event->title;
        targets.push_back({Kind::timelineEvent, event->eventId, title});
    }
    if (!latestRef)
        return targets;
    const auto latest = std::find_if(targets.begin(), targets.end(), [&](const SuccessSignalTarget& target) {
        return target.kind == latestKind && target.ref == *latestRef;
    });
    // Moves the match to the front and shifts those before it back by one: A, B, C, D with C
    // latest becomes C, A, B, D. Without a match, latest + 1 would step past the end, hence the
    // check.
    if (latest != targets.end())
        std::rotate(targets.begin(), latest, latest + 1);
    return targets;
}

} // namespace keldra
