#include "ThreadDetailResponse.h"

#include "api/SafeDecode.h"

namespace keldra {

namespace {
constexpr const char* owner = "ThreadDetailResponse";
}

void from_json(const json::Json& j, ThreadDetailResponse& reply)
{
    reply.id = SafeDecode::required<QString>(j, "id", owner);
    reply.subject = SafeDecode::optional<QString>(j, "subject", owner).value_or(QString());
    reply.summary = SafeDecode::optional<QString>(j, "summary", owner);
    reply.memoryCount = SafeDecode::optional<qint64>(j, "memoryCount", owner).value_or(0);
    reply.ttsStatus = SafeDecode::optional<QString>(j, "ttsStatus", owner).value_or(QStringLiteral("none"));
    reply.isFavorite = SafeDecode::optional<bool>(j, "isFavorite", owner).value_or(false);
    reply.nodes = SafeDecode::lossyArray<APIThreadNode>(j, "nodes", owner);
    reply.createdAt = SafeDecode::optional<Timestamp>(j, "createdAt", owner);
    reply.actions = SafeDecode::lossyArray<APIThreadAction>(j, "actions", owner);
    reply.currentStatus = SafeDecode::optional<APIThreadStatus>(j, "currentStatus", owner);
    reply.recommendedActions = SafeDecode::lossyArray<APIRecommendedAction>(j, "recommendedActions", owner);
    reply.timeline = SafeDecode::lossyArray<APIThreadTimelineEvent>(j, "timeline", owner);
    const auto userStatus = SafeDecode::optional<QString>(j, "userStatus", owner);
    reply.userStatus = userStatus ? thread_user_status::fromRaw(*userStatus).value_or(ThreadUserStatus::unset)
                                  : ThreadUserStatus::unset;
    reply.userStatusNote = SafeDecode::optional<QString>(j, "userStatusNote", owner);
    reply.listSection = SafeDecode::tolerant<ThreadListSection>(j, "listSection").value_or(ThreadListSection::other);
    reply.archived = SafeDecode::optional<bool>(j, "archived", owner).value_or(false);
    reply.workUpdates = SafeDecode::lossyArray<APIThreadWorkUpdate>(j, "workUpdates", owner);
    reply.work = SafeDecode::optional<APIThreadWork>(j, "work", owner);
    reply.incomingMessages = SafeDecode::lossyArray<APIThreadIncomingMessage>(j, "incomingMessages", owner);
    reply.updatesOffered = j.contains("userUpdates");
    reply.userUpdates = SafeDecode::lossyArray<APIThreadUserUpdate>(j, "userUpdates", owner);
    reply.latestItem = SafeDecode::optional<APILatestItem>(j, "latestItem", owner);
    reply.signal = SafeDecode::optional<APISuccessSignal>(j, "signal", owner);
    reply.nextMeeting = SafeDecode::optional<ThreadNextMeeting>(j, "nextMeeting", owner);
}

} // namespace keldra
