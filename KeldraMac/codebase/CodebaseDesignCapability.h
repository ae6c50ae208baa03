#pragma once

#include "api/models/CodingAgentSessionReply.h"
#include "api/models/CodingAgentSessionReport.h"
#include "codebase/CodebaseChoice.h"
#include "codebase/CodebaseStepRecords.h"
#include "codebase/CodexLogLine.h"
#include "codebase/LocalCodingStatus.h"
#include "core/Timestamp.h"

#include <QCoroTask>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

class QObject;
class QWidget;

namespace keldra {

// What views may ask of the host that writes from a codebase. A host that takes no part in chats
// keeps the defaults: they change nothing, and those that answer with a list answer an empty one.
// Operations that start work return at once. Main thread only.
class CodebaseDesignCapability {
public:
    // The host's views, made by the views layer: this one cannot make widgets. Each may be empty.
    struct ViewFactory {
        std::function<QWidget*(CodebaseDesignCapability& host, const CodebaseStepContext& context, QWidget* parent)>
            stepSection;
        std::function<QWidget*(CodebaseDesignCapability& host, const QString& assetID, const QString& revision,
                               QWidget* classic)>
            packetDocument;
    };

    virtual ~CodebaseDesignCapability() = default;

    void setViewFactory(ViewFactory factory) { viewFactory_ = std::move(factory); }
    const ViewFactory& viewFactory() const { return viewFactory_; }

    // The step's codebase row; none when no views were installed.
    virtual QWidget* stepSection(const CodebaseStepContext& context, QWidget* parent) = 0;
    // The step will be written from a codebase.
    virtual bool usesCodebase(const QString& stepKey) const = 0;
    virtual QCoro::Task<CodebaseDraftStart> startDraft(CodebaseStepContext context) = 0;
    virtual std::optional<CodebaseStepProgress> progress(const QString& stepKey) const = 0;
    // Calls changed, while context lives, whenever what progress reads may have changed.
    virtual void whenStepsChange(QObject* context, std::function<void()> changed);
    // The packet view of the document, or the classic view given.
    virtual QWidget* packetDocument(const QString& assetID, const QString& revision, QWidget* classic) = 0;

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
    // Calls changed, while context lives, whenever what localCodingStatus reads may have changed.
    virtual void whenCodingStatusChanges(QObject* context, std::function<void()> changed);
    virtual std::vector<CodebaseChoice> codebaseChoices() const;
    // Attaches a codebase to the chat; problems stay in the host's own state.
    virtual QCoro::Task<void> chooseCodebase(QUuid connectionID, QString conversationID);
    // Checks the connections again and, for the chat, its codebase session.
    virtual QCoro::Task<void> retryAsk(std::optional<QString> conversationID);
    // The Codex output of those designs dated at or after `since`, in the log's order.
    virtual std::vector<CodexLogLine> codexLines(const std::vector<QString>& designIDs, Timestamp since) const;

private:
    ViewFactory viewFactory_;
};

} // namespace keldra
