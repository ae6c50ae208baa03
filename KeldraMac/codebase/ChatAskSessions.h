#pragma once

#include "codebase/CodebaseConnectionStore.h"
#include "codebase/CodexLocator.h"
#include "codebase/GroundedDesignHosting.h"
#include "codebase/LocalCodingStatus.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace keldra {

// Makes this computer the ask-the-codebase worker of the chat in focus: picks the connected folder,
// prepares a design, reports it to the backend and attaches the run handed out. A chat the backend
// does not know yet keeps its design waiting until its first message carries the report. At most
// one chat is attached and one waits. Main thread only.
class ChatAskSessions : public QObject {
    Q_OBJECT

public:
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    struct Attached {
        QString conversationID;
        QUuid designID;
        QString workerID;
        QUuid connectionID;
        bool operator==(const Attached&) const = default;
    };
    struct Waiting {
        QString conversationID;
        QUuid designID;
        PreparedDesign prepared;
        QUuid connectionID;
        bool operator==(const Waiting&) const = default;
    };

    // Everything given must outlive the sessions; without an API no session starts. `device` is the
    // computer's name as the chat shows it, none when unknown.
    ChatAskSessions(CodebaseDesignHosting& host, AskSessionAPI* api, CodebaseConnectionStore& store, CodexLocator& locator,
                    CodebaseInspecting* inspector, QString label, std::optional<QString> device, QObject* parent = nullptr);

    void setSleep(Sleep sleep) { sleep_ = std::move(sleep); }
    std::chrono::seconds checkEvery{30};

    const std::optional<Attached>& attached() const { return attached_; }
    const std::optional<Waiting>& waiting() const { return waiting_; }
    const std::optional<QString>& lastReason() const { return lastReason_; }
    const std::optional<QString>& lastProblem() const { return lastProblem_; }
    const std::map<QString, QUuid>& choices() const { return choices_; }
    const std::optional<QString>& focused() const { return focused_; }
    bool isWatching() const { return watcher_.has_value(); }
    // Forgets the focused chat and every choice, as a change of user does.
    void clearChats();

    QCoro::Task<void> refresh(QString conversationID);
    QCoro::Task<void> close(QString conversationID);
    QCoro::Task<void> choose(QUuid connectionID, QString conversationID);
    QCoro::Task<void> forget(QUuid connectionID);
    QCoro::Task<void> detach(bool report);
    std::optional<CodingAgentSessionReport> pendingReport(const QString& conversationID) const;
    QCoro::Task<void> confirm(QString conversationID, CodingAgentSessionReply reply);

    // Authorized connections whose folders were last found ready, in stored order.
    std::vector<CodebaseConnection> readyConnections() const;
    LocalCodingStatus status(const std::optional<QString>& conversationID) const;
    std::optional<CodebaseConnection> connection(const QUuid& id) const;

    void startWatcher();
    QCoro::Task<void> check();

signals:
    void changed();

private:
    QCoro::Task<void> attach(QString conversationID);
    // The connection to serve the chat with, or the reason none can.
    QCoro::Task<std::variant<CodebaseConnection, QString>> usableConnection(QString conversationID);
    QCoro::Task<void> prepareAndReport(QString conversationID, QUuid designID, CodebaseConnection connection,
                                       CodexCheck codex);
    QCoro::Task<void> attachRun(QString conversationID, PreparedDesign prepared, QUuid connectionID,
                                CodingAgentSessionReply reply);
    QCoro::Task<void> post(CodingAgentSessionReport report, QString conversationID);
    QCoro::Task<void> endSession(QString conversationID, QString workerID);
    QCoro::Task<void> watch(quint64 ticket);
    bool belongs(const QString& conversationID) const;
    void setAttached(std::optional<Attached> attached);
    void setWaiting(std::optional<Waiting> waiting);
    void setLastReason(std::optional<QString> reason);
    void setLastProblem(std::optional<QString> problem);

    CodebaseDesignHosting& host_;
    AskSessionAPI* api_;
    CodebaseConnectionStore& store_;
    CodexLocator& locator_;
    CodebaseInspecting* inspector_;
    QString label_;
    std::optional<QString> device_;
    Sleep sleep_;
    std::optional<Attached> attached_;
    std::optional<Waiting> waiting_;
    std::optional<QString> lastReason_;
    std::optional<QString> lastProblem_;
    std::map<QString, QUuid> choices_;
    std::optional<QString> focused_;
    // The running watcher's ticket; a watcher whose ticket is no longer current ends.
    std::optional<quint64> watcher_;
    quint64 nextTicket_ = 0;
};

} // namespace keldra
