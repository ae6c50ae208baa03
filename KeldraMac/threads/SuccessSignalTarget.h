#pragma once

#include "api/models/APIThreadAction.h"
#include "api/models/APIThreadTimelineEvent.h"
#include "api/models/APIThreadUserUpdate.h"
#include "api/models/SuccessSignalTargetKind.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace keldra {

// One item of a Thread a success signal can be aimed at, with the label the signal panel shows.
struct SuccessSignalTarget {
    SuccessSignalTargetKind kind = SuccessSignalTargetKind::timelineEvent;
    QString ref;
    QString title;

    // "<kind's raw value>:<ref>", e.g. "action:task-1".
    QString id() const;

    bool operator==(const SuccessSignalTarget&) const = default;
};

// A sent draft as the signal panel lists it: its id and title.
using SentDraftTarget = std::pair<QString, QString>;

// The signal panel's options: done actions, sent drafts, the user's updates, then the timeline
// newest first; the latest item's own target, when listed, comes first.
std::vector<SuccessSignalTarget> signalTargets(SuccessSignalTargetKind latestKind,
                                               const std::optional<QString>& latestRef,
                                               const std::vector<APIThreadTimelineEvent>& timeline,
                                               const std::vector<APIThreadUserUpdate>& userUpdates,
                                               const std::vector<APIThreadAction>& actions,
                                               const std::vector<SentDraftTarget>& sentDrafts);

} // namespace keldra
