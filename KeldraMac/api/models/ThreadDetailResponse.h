#pragma once

#include "APILatestItem.h"
#include "APIRecommendedAction.h"
#include "APISuccessSignal.h"
#include "APIThreadAction.h"
#include "APIThreadIncomingMessage.h"
#include "APIThreadNode.h"
#include "APIThreadStatus.h"
#include "APIThreadTimelineEvent.h"
#include "APIThreadUserUpdate.h"
#include "APIThreadWork.h"
#include "APIThreadWorkUpdate.h"
#include "ThreadListSection.h"
#include "ThreadNextMeeting.h"
#include "ThreadUserStatus.h"

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The whole of one Thread for its detail view. Built to survive a partly broken payload: only a
// bad "id" fails it; every other member has a default, lists drop only their bad elements and a
// nested record that fails is absent.
struct ThreadDetailResponse {
    QString id;
    QString subject;
    std::optional<QString> summary;
    qint64 memoryCount = 0;
    QString ttsStatus = QStringLiteral("none");
    bool isFavorite = false;
    std::vector<APIThreadNode> nodes;
    std::optional<Timestamp> createdAt;
    std::vector<APIThreadAction> actions;
    std::optional<APIThreadStatus> currentStatus;
    std::vector<APIRecommendedAction> recommendedActions;
    std::vector<APIThreadTimelineEvent> timeline;
    ThreadUserStatus userStatus = ThreadUserStatus::unset;
    std::optional<QString> userStatusNote;
    ThreadListSection listSection = ThreadListSection::other;
    bool archived = false;
    std::vector<APIThreadWorkUpdate> workUpdates;
    std::optional<APIThreadWork> work;
    std::vector<APIThreadIncomingMessage> incomingMessages;
    std::vector<APIThreadUserUpdate> userUpdates;
    std::optional<APILatestItem> latestItem;
    std::optional<APISuccessSignal> signal;
    // Whether the server offers user updates: it sent the key "userUpdates", whatever its value.
    bool updatesOffered = false;
    std::optional<ThreadNextMeeting> nextMeeting;

    bool operator==(const ThreadDetailResponse&) const = default;
};

void from_json(const json::Json& j, ThreadDetailResponse& reply);

} // namespace keldra
