#pragma once

#include "codebase/CodebaseConnectionStore.h"
#include "codebase/CodexLocator.h"
#include "codebase/GroundedDesignHosting.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace keldra {

// Makes this computer the coding-agent worker of one open document tied to a repository: picks
// the connected checkout of that repository, prepares a design, reports it to the backend and
// attaches the run handed out; lets go when the document closes, its folder is forgotten, the
// service drops the design or the agent has been idle too long. Main thread only.
class ChatCodingAgentSessions : public QObject {
    Q_OBJECT

public:
    using Clock = std::chrono::steady_clock;
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    struct Attached {
        QString assetID;
        QUuid designID;
        QString workerID;
        QUuid connectionID;
        bool operator==(const Attached&) const = default;
    };

    // Everything given must outlive the sessions; without an API no session starts.
    ChatCodingAgentSessions(CodebaseDesignHosting& host, CodingAgentSessionAPI* api, CodebaseConnectionStore& store,
                            CodexLocator& locator, CodebaseInspecting* inspector, QString label, QObject* parent = nullptr);

    void setSleep(Sleep sleep) { sleep_ = std::move(sleep); }
    std::chrono::seconds idleLimit{900};
    std::chrono::seconds checkEvery{30};

    const std::optional<Attached>& attached() const { return attached_; }
    const std::optional<QString>& lastProblem() const { return lastProblem_; }
    const std::vector<std::pair<QString, QString>>& open() const { return open_; }
    void clearOpen();

    QCoro::Task<void> refresh(QString assetID, QString repository);
    QCoro::Task<void> close(QString assetID);
    QCoro::Task<void> detach(bool report);
    QCoro::Task<void> forget(QUuid connectionID);
    void startWatcher();
    QCoro::Task<void> check(Clock::time_point now);

signals:
    void changed();

private:
    // The connection to serve the repository with, or the reason none can.
    QCoro::Task<std::variant<CodebaseConnection, QString>> usableConnection(QString repository);
    QCoro::Task<void> prepareAndReport(QString assetID, QUuid designID, CodebaseConnection connection, CodexCheck codex);
    QCoro::Task<void> attachRun(QString assetID, PreparedDesign prepared, QUuid connectionID, CodingAgentSessionReply reply);
    QCoro::Task<void> refuse(QString assetID, QString why);
    QCoro::Task<void> post(CodingAgentSessionReport report, QString assetID);
    QCoro::Task<void> failAttach(QString assetID, PreparedDesign prepared, QString problem, bool endSession);
    QCoro::Task<void> watch(quint64 ticket);
    bool isOpen(const QString& assetID) const;
    void setAttached(std::optional<Attached> attached);
    void setLastProblem(std::optional<QString> problem);

    CodebaseDesignHosting& host_;
    CodingAgentSessionAPI* api_;
    CodebaseConnectionStore& store_;
    CodexLocator& locator_;
    CodebaseInspecting* inspector_;
    QString label_;
    Sleep sleep_;
    std::optional<Attached> attached_;
    std::optional<QString> lastProblem_;
    std::vector<std::pair<QString, QString>> open_;
    // The running watcher's ticket; a watcher whose ticket is no longer current ends.
    std::optional<quint64> watcher_;
    quint64 nextTicket_ = 0;
    Clock::time_point lastActivity_ = Clock::now();
};

} // namespace keldra
