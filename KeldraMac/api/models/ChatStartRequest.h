#pragma once

#include "CodingAgentSessionReport.h"

namespace keldra {

// The body of POST "/api/private/chat": the user's message and the conversation's context.
// Absent members are left out.
struct ChatStartRequest {
    QString message;
    std::optional<QString> conversationId;
    std::optional<QString> transcriptId;
    std::optional<QString> draftAssetId;
    std::optional<QString> workspaceId;
    std::optional<QString> notebookAccess;
    std::optional<QString> model; // under its current name, after the retired-name mapping
    std::optional<QString> command;
    QString platform = QStringLiteral("mac");
    std::optional<CodingAgentSessionReport> askSession;
};

void to_json(json::Json& j, const ChatStartRequest& request);

} // namespace keldra
