#pragma once

#include "codebase/ChatAskSessions.h"
#include "codebase/ChatCodingAgentSessions.h"
#include "codebase/CodebaseConnectionStore.h"
#include "codebase/CodebaseDesignCapability.h"
#include "codebase/CodebaseNeed.h"
#include "codebase/CodebasePicking.h"
#include "codebase/CodebaseServiceScope.h"
#include "codebase/CodexLocator.h"
#include "codebase/CodexLogBook.h"
#include "codebase/GroundedDesignCoordinator.h"
#include "codebase/LazyElectricAssetRunObserver.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>

namespace keldra {

class APIClient;
class ManagedCodebaseService;
class ShapeSyncManager;

// Ties plan steps, documents and chats to the user's connected code folders: owns the connection
// store and the Codex locator, remembers which folder each step chose, whether it is written
// without the code, what it last met, and keeps the last lines Codex wrote per design. One per
// process. Main thread only.
class CodebaseDesignController : public QObject, public CodebaseDesignCapability {
    Q_OBJECT

public:
    CodebaseDesignController(std::shared_ptr<APIClient> api, ManagedCodebaseService& service, QObject* parent = nullptr);
    // The connections stored below this application-support folder; Codex looked for with the
    // locator given (the user's defaults and usual places when none).
    // Without a backend no step is written from its code.
    CodebaseDesignController(ManagedCodebaseService& service, QString applicationSupport,
                             std::unique_ptr<CodexLocator> locator = nullptr, QObject* parent = nullptr,
                             std::unique_ptr<CodebaseGenerationAPI> generation = nullptr,
                             std::unique_ptr<CodingAgentSessionAPI> sessions = nullptr,
                             std::unique_ptr<AskSessionAPI> asks = nullptr);
    ~CodebaseDesignController() override;

    // How this computer is named to the backend as the worker of its designs.
    static QString workerLabel();
    // The computer's name as the chats show it; none when unknown.
    static std::optional<QString> hostName();
    static inline const QString chooseFolderMessage = QStringLiteral("Choose the folder of the project this is about.");

    // What packet documents read and write through; none without a backend.
    const std::shared_ptr<APIClient>& packetClient() const { return packetClient_; }
    CodebaseConnectionStore& store() { return store_; }
    const CodebaseConnectionStore& store() const { return store_; }
    CodexLocator& locator() { return *locator_; }
    const CodexLocator& locator() const { return *locator_; }
    ManagedCodebaseService& service() { return service_; }
    CodexChecking& checker();
    // The program's file dialogs; none until the views install them.
    CodebasePicking* picker() const { return picker_.get(); }
    // What follows the draft documents of grounded runs, on the account's database once one is open.
    AssetRunObserving& runObserver() { return *runObserver_; }
    // The sync manager whose database the runs are followed on; none follows nothing.
    void followRunsWith(std::function<std::shared_ptr<ShapeSyncManager>()> sync);
    // The drafts written from the code; none without a backend.
    GroundedDesignCoordinator* grounded() const { return grounded_.get(); }
    ChatCodingAgentSessions& codingAgents() { return *codingAgents_; }
    ChatAskSessions& asks() { return *asks_; }
    void setPicker(std::unique_ptr<CodebasePicking> picker) { picker_ = std::move(picker); }
    const std::optional<CodebaseServiceScope>& scope() const { return store_.scope(); }

    // Forgets every step's choice and switches the store to the user (none: signed out).
    void setScope(std::optional<CodebaseServiceScope> scope);
    // One Codex reply of the service, for the lines shown while its design runs.
    void recordCodexReply(const ServiceMessageCodexReply& reply);

    // The connection the step chose, while it is stored.
    std::optional<CodebaseConnection> connection(const QString& stepKey) const;
    // Only for a step with no choice: the first connection that lists the step among its recent ones.
    std::optional<CodebaseConnection> previousConnection(const QString& stepKey) const;
    std::optional<QString> lastProblem(const QString& stepKey) const;
    bool writesWithoutCodebase(const QString& stepKey) const { return writesWithoutCodebase_.contains(stepKey); }
    std::optional<CodebaseNeed> need(const QString& stepKey) const;

    QCoro::Task<void> select(QUuid connectionID, QString stepKey);
    void clearChoice(const QString& stepKey);
    void writeWithoutCodebase(const QString& stepKey);
    // Has the service read the folder, connects its checkout root and chooses it for the step;
    // a failure becomes the step's problem.
    QCoro::Task<void> connectFolder(QString folder, QString stepKey);
    // "Use This Codebase": Codex may read the folder from now on.
    void authorize(const QUuid& connectionID);
    // Asks for the folder's new place and moves the connection there.
    QCoro::Task<void> locate(CodebaseConnection connection);
    QCoro::Task<void> chooseCodex();
    // Whatever reads the folder stops first: its chat sessions and its running drafts.
    QCoro::Task<void> forget(CodebaseConnection connection);
    // Codex looked for unless it is ready, then every stored connection checked, one after another;
    // a stop asked for ends it before the next check (the one under way runs to its end).
    QCoro::Task<void> refreshChecks(std::stop_token stop = {});
    QCoro::Task<void> stop(QString stepKey);

    QWidget* stepSection(const CodebaseStepContext& context, QWidget* parent) override;
    bool usesCodebase(const QString& stepKey) const override;
    QCoro::Task<CodebaseDraftStart> startDraft(CodebaseStepContext context) override;
    std::optional<CodebaseStepProgress> progress(const QString& stepKey) const override;
    void whenStepsChange(QObject* context, std::function<void()> changed) override;
    QWidget* packetDocument(const QString& assetID, const QString& revision, QWidget* classic) override;
    std::vector<CodexLogLine> codexLines(const std::vector<QString>& designIDs, Timestamp since) const override;
    void refreshCodingAgent(const QString& assetID, const std::optional<QString>& repository) override;
    void closeCodingAgent(const QString& assetID) override;
    void refreshAsk(const QString& conversationID) override;
    void leaveAsk(const QString& conversationID) override;
    std::optional<CodingAgentSessionReport> askContext(const QString& conversationID) const override;
    QCoro::Task<void> completeAsk(CodingAgentSessionReply reply, QString conversationID) override;
    std::optional<LocalCodingStatus> localCodingStatus(const QString& conversationID) const override;
    void whenCodingStatusChanges(QObject* context, std::function<void()> changed) override;
    std::vector<CodebaseChoice> codebaseChoices() const override;
    QCoro::Task<void> chooseCodebase(QUuid connectionID, QString conversationID) override;
    QCoro::Task<void> retryAsk(std::optional<QString> conversationID) override;

signals:
    void stepsChanged();
    void codexLogChanged();

private:
    QCoro::Task<void> prepareToForget(CodebaseConnection connection);
    void setLastProblem(const QString& stepKey, std::optional<QString> problem);
    QCoro::Task<void> openCodingAgent(QString assetID, QString repository);
    QCoro::Task<void> openAsk(QString conversationID);
    GroundedDesignInputs groundedInputs(const CodebaseStepContext& context, const CodebaseConnection& connection) const;
    CodebaseDraftStart settleStart(const QString& stepKey, const QUuid& connectionID, const GroundedStartResult& result);

    ManagedCodebaseService& service_;
    std::shared_ptr<APIClient> packetClient_;
    CodebaseConnectionStore store_;
    std::unique_ptr<CodexLocator> locator_;
    std::unique_ptr<CodebasePicking> picker_;
    std::unique_ptr<LazyElectricAssetRunObserver> runObserver_;
    std::unique_ptr<CodebaseGenerationAPI> generation_;
    std::unique_ptr<CodebaseDesignHosting> hosting_;
    std::unique_ptr<GroundedDesignCoordinator> grounded_;
    std::unique_ptr<CodingAgentSessionAPI> sessionsAPI_;
    std::unique_ptr<ChatCodingAgentSessions> codingAgents_;
    std::unique_ptr<AskSessionAPI> asksAPI_;
    std::unique_ptr<ChatAskSessions> asks_;
    CodexLogBook codexLog_;
    std::map<QString, QUuid> selections_;
    std::set<QString> writesWithoutCodebase_;
    std::map<QString, QString> lastProblem_;
    std::map<QString, QString> kinds_;
};

} // namespace keldra
