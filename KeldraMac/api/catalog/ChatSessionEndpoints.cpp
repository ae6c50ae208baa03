#include "api/APIClient.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

QString chatSessionPath(const QString& chatId)
{
    return QStringLiteral("/api/private/mobile/chat/") + APIClient::pathSegment(chatId) + QStringLiteral("/ask-session");
}

QString assetSessionPath(const QString& assetId)
{
    return QStringLiteral("/api/private/mobile/assets/") + APIClient::pathSegment(assetId)
        + QStringLiteral("/coding-agent-session");
}

// The worker whose session ends goes into the query; without one the path ends at the session.
QString withWorker(QString path, const std::optional<QString>& workerId)
{
    if (workerId)
        path += QStringLiteral("?workerId=") + APIClient::queryValue(*workerId);
    return path;
}

} // namespace

// Requests are built before the await: g++ 12 mishandles temporaries inside a co_await operand.
QCoro::Task<CodingAgentSessionReply> APIClient::askChatSession(QString chatId, CodingAgentSessionReport report) const
{
    co_return co_await post<CodingAgentSessionReply>(chatSessionPath(chatId), std::move(report));
}

QCoro::Task<void> APIClient::endChatSession(QString chatId, std::optional<QString> workerId) const
{
    QString path = withWorker(chatSessionPath(chatId), workerId);
    co_await delete_(std::move(path));
}

QCoro::Task<CodingAgentSessionReply> APIClient::assetCodingAgentSession(QString id, CodingAgentSessionReport report) const
{
    co_return co_await post<CodingAgentSessionReply>(assetSessionPath(id), std::move(report));
}

QCoro::Task<void> APIClient::endAssetCodingAgentSession(QString id, std::optional<QString> workerId) const
{
    QString path = withWorker(assetSessionPath(id), workerId);
    co_await delete_(std::move(path));
}

QCoro::Task<ChatSkillsResponse> APIClient::chatSkills(ChatSkillSurface surface, ChatSkillPlatform platform,
    std::optional<QString> conversationId, std::optional<QString> assetId) const
{
    QString path = QStringLiteral("/api/private/mobile/chat/skills?surface=")
        + queryValue(chat_skill_surface::toRaw(surface)) + QStringLiteral("&platform=")
        + queryValue(chat_skill_platform::toRaw(platform));
    if (conversationId)
        path += QStringLiteral("&conversationId=") + queryValue(*conversationId);
    if (assetId)
        path += QStringLiteral("&assetId=") + queryValue(*assetId);
    co_return co_await get<ChatSkillsResponse>(std::move(path));
}

} // namespace keldra
