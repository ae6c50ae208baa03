#pragma once

#include "api/models/CodingAgentSessionReply.h"
#include "api/models/CodingAgentSessionReport.h"
#include "codebase/CodebaseChoice.h"
#include "codebase/CodexLogLine.h"
#include "codebase/LocalCodingStatus.h"
#include "core/Timestamp.h"

#include <QCoroTask>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace keldra {

// What views may ask of the host that writes from a codebase. A host that takes no part in chats
// keeps the defaults: they change nothing, and those that answer with a list answer an empty one.
// Operations that start work return at once. Main thread only.
class CodebaseDesignCapability {
public:
    virtual ~CodebaseDesignCapability() = default;

    // The coding-agent session of a document: follow it again, or let it go.
    virtual void refreshCodingAgent(const QString& assetID, const std::optional<QString>& repository);
    virtual void closeCodingAgent(const QString& assetID);

    // A chat came into view (check again whether it can ask its codebase) or went away (release
    // what its ask session holds).
    virtual void refreshAsk(const QString& conversationID);
    virtual void leaveAsk(const QString& conversationID);
    // The report of the ask session waiting for the chat, sent with its next message.
    virtual std::optional<CodingAgentSessionReport> askContext(const QString& conversationID) const;
    // Lets the chat's ask session follow the session the backend started for it.
    virtual QCoro::Task<void> completeAsk(CodingAgentSessionReply reply, QString conversationID);
    // Whether the chat can ask its codebase now; none for a host without chats.
    virtual std::optional<LocalCodingStatus> localCodingStatus(const QString& conversationID) const;
    virtual std::vector<CodebaseChoice> codebaseChoices() const;
    // Attaches a codebase to the chat; problems stay in the host's own state.
    virtual QCoro::Task<void> chooseCodebase(QUuid connectionID, QString conversationID);
    // Checks the connections again and, for the chat, its codebase session.
    virtual QCoro::Task<void> retryAsk(std::optional<QString> conversationID);
    // The Codex output of those designs dated at or after `since`, in the log's order.
    virtual std::vector<CodexLogLine> codexLines(const std::vector<QString>& designIDs, Timestamp since) const;
};

} // namespace keldra
