/*
 * Posts and ends coding-agent sessions for a chat or an asset, and reads the chat's skills. The
 * two kinds of session differ only in their path, which has one helper each; the POST and the
 * DELETE of a kind both use that helper and so address the same resource. Nothing is remembered
 * between calls, so whoever ends a session must supply the id, and the worker if there is one,
 * again.
 */
#include "api/catalog/ChatSessionEndpoints.h"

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
    // The path must not hold a query yet, since "?" is added here: ".../ask-session" with worker
    // "w1" becomes ".../ask-session?workerId=w1". An empty but present worker is still sent.
    if (workerId)
        path += QStringLiteral("?workerId=") + APIClient::queryValue(*workerId);
    return path;
}

} // namespace

// Requests are built before the await: g++ 12 mishandles temporaries inside a co_await operand.
QCoro::Task<CodingAgentSessionReply> ChatSessionEndpoints::askChatSession(QString chatId,
    CodingAgentSessionReport report) const
{
    co_return co_await client_.post<CodingAgentSessionReply>(chatSessionPath(chatId), std::move(report));
}

QCoro::Task<void> ChatSessionEndpoints::endChatSession(QString chatId, std::optional<QString> workerId) const
{
    QString path = withWorker(chatSessionPath(chatId), workerId);
    co_await client_.delete_(std::move(path));
}

QCoro::Task<CodingAgentSessionReply> ChatSessionEndpoints::assetCodingAgentSession(QString id,
    CodingAgentSessionReport report) const
{
    co_return co_await client_.post<CodingAgentSessionReply>(assetSessionPath(id), std::move(report));
}

QCoro::Task<void> ChatSessionEndpoints::endAssetCodingAgentSession(QString id, std::optional<QString> workerId) const
{
    QString path = withWorker(assetSessionPath(id), workerId);
    co_await client_.delete_(std::move(path));
}

QCoro::Task<ChatSkillsResponse> ChatSessionEndpoints::chatSkills(ChatSkillSurface surface, ChatSkillPlatform platform,
    std::optional<QString> conversationId, std::optional<QString> assetId) const
{
    // Surface and platform are always sent, which lets the optional ids below follow with "&" in
    // whatever combination is given.
    QString path = QStringLiteral("/api/private/mobile/chat/skills?surface=")
        + APIClient::queryValue(chat_skill_surface::toRaw(surface)) + QStringLiteral("&platform=")
        + APIClient::queryValue(chat_skill_platform::toRaw(platform));
    if (conversationId)
        path += QStringLiteral("&conversationId=") + APIClient::queryValue(*conversationId);
    if (assetId)
        path += QStringLiteral("&assetId=") + APIClient::queryValue(*assetId);
    co_return co_await client_.get<ChatSkillsResponse>(std::move(path));
}

} // namespace keldra
