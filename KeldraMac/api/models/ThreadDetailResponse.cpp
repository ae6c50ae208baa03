#include "ThreadDetailResponse.h"

#include "api/models/SafeDecode.h"

namespace keldra {

namespace {
constexpr const char* threadDetailResponseOwner = "ThreadDetailResponse";
}

void from_json(const json::Json& j, ThreadDetailResponse& reply)
{
    reply.id = SafeDecode::required<QString>(j, "id", threadDetailResponseOwner);
    reply.subject = SafeDecode::optional<QString>(j, "subject", threadDetailResponseOwner).value_or(QString());
    reply.summary = SafeDecode::optional<QString>(j, "summary", threadDetailResponseOwner);
    reply.memoryCount = SafeDecode::optional<qint64>(j, "memoryCount", threadDetailResponseOwner).value_or(0);
    reply.ttsStatus =
        SafeDecode::optional<QString>(j, "ttsStatus", threadDetailResponseOwner).value_or(QStringLiteral("none"));
    reply.isFavorite = SafeDecode::optional<bool>(j, "isFavorite", threadDetailResponseOwner).value_or(false);
    reply.nodes = SafeDecode::lossyArray<APIThreadNode>(j, "nodes", threadDetailResponseOwner);
    reply.createdAt = SafeDecode::optional<Timestamp>(j, "createdAt", threadDetailResponseOwner);
    reply.actions = SafeDecode::lossyArray<APIThreadAction>(j, "actions", threadDetailResponseOwner);
    reply.currentStatus = SafeDecode::optional<APIThreadStatus>(j, "currentStatus", threadDetailResponseOwner);
    reply.recommendedActions =
        SafeDecode::lossyArray<APIRecommendedAction>(j, "recommendedActions", threadDetailResponseOwner);
    reply.timeline = SafeDecode::lossyArray<APIThreadTimelineEvent>(j, "timeline", threadDetailResponseOwner);
    const auto userStatus = SafeDecode::optional<QString>(j, "userStatus", threadDetailResponseOwner);
    reply.userStatus = userStatus ? thread_user_status::fromRaw(*userStatus).value_or(ThreadUserStatus::unset)
                                  : ThreadUserStatus::unset;
    reply.userStatusNote = SafeDecode::optional<QString>(j, "userStatusNote", threadDetailResponseOwner);
    reply.listSection = SafeDecode::tolerant<ThreadListSection>(j, "listSection").value_or(ThreadListSection::other);
    reply.archived = SafeDecode::optional<bool>(j, "archived", threadDetailResponseOwner).value_or(false);
    reply.workUpdates = SafeDecode::lossyArray<APIThreadWorkUpdate>(j, "workUpdates", threadDetailResponseOwner);
    reply.work = SafeDecode::optional<APIThreadWork>(j, "work", threadDetailResponseOwner);
    reply.incomingMessages =
        SafeDecode::lossyArray<APIThreadIncomingMessage>(j, "incomingMessages", threadDetailResponseOwner);
    reply.updatesOffered = j.contains("userUpdates");
    reply.userUpdates = SafeDecode::lossyArray<APIThreadUserUpdate>(j, "userUpdates", threadDetailResponseOwner);
    reply.latestItem = SafeDecode::optional<APILatestItem>(j, "latestItem", threadDetailResponseOwner);
    reply.signal = SafeDecode::optional<APISuccessSignal>(j, "signal", threadDetailResponseOwner);
    reply.nextMeeting = SafeDecode::optional<ThreadNextMeeting>(j, "nextMeeting", threadDetailResponseOwner);
}

} // namespace keldra
