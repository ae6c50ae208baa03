/*
 * Declares session calls in pairs, one that posts a report and one that ends the session, for
 * chats and for assets, plus the skills lookup.
 */
#pragma once

#include "api/models/ChatSkillPlatform.h"
#include "api/models/ChatSkillSurface.h"
#include "api/models/ChatSkillsResponse.h"
#include "api/models/CodingAgentSessionReply.h"
#include "api/models/CodingAgentSessionReport.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace keldra {

// The name is enough here because only a reference is held; code that calls the client needs its
// full header.
class APIClient;

// Chat and coding-agent sessions and the chat's skills. Sends through the client it is given,
// which must outlive every call.
class ChatSessionEndpoints {
public:
    explicit ChatSessionEndpoints(const APIClient& client) : client_(client) {}

    // Arguments are taken by value, so they stay alive in the coroutine while the request is
    // pending.
    QCoro::Task<CodingAgentSessionReply> askChatSession(QString chatId, CodingAgentSessionReport report) const;
    QCoro::Task<void> endChatSession(QString chatId, std::optional<QString> workerId) const;
    QCoro::Task<CodingAgentSessionReply> assetCodingAgentSession(QString id, CodingAgentSessionReport report) const;
    QCoro::Task<void> endAssetCodingAgentSession(QString id, std::optional<QString> workerId) const;
    QCoro::Task<ChatSkillsResponse> chatSkills(ChatSkillSurface surface, ChatSkillPlatform platform,
        std::optional<QString> conversationId, std::optional<QString> assetId) const;

private:
    const APIClient& client_;
};

} // namespace keldra
