#pragma once

#include "codebase/CodebaseConnection.h"
#include "codebase/CodebaseConnectionStatus.h"
#include "codebase/CodebaseServiceScope.h"
#include "codebase/protocol/CheckoutInspection.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace keldra {

class CodebaseInspecting;

// The signed-in user's connected code folders, one JSON file per user and server under
// "codebase-connections", with a status per connection kept in memory. Main thread only.
class CodebaseConnectionStore : public QObject {
    Q_OBJECT

public:
    explicit CodebaseConnectionStore(QString applicationSupport, QObject* parent = nullptr);

    const std::vector<CodebaseConnection>& connections() const { return connections_; }
    const std::optional<CodebaseServiceScope>& scope() const { return scope_; }
    // Checking when nothing is known.
    CodebaseConnectionStatus status(const QUuid& id) const;
    void setStatus(CodebaseConnectionStatus status, const QUuid& id);
    // Looks on disk, then has the service inspect the folder; never fails.
    QCoro::Task<void> refreshStatus(CodebaseConnection connection, CodebaseInspecting& inspector);
    // Why a coding-agent session may not use the connection, its status read afresh when an
    // inspector is given: "not_authorized", "service_unavailable" or "folder_missing"; none when ready.
    QCoro::Task<std::optional<QString>> refusal(CodebaseConnection connection, CodebaseInspecting* inspector);
    // Where a folder that left its path went, when its bookmark finds it.
    std::optional<CodebaseConnectionStatus> movedStatus(const CodebaseConnection& connection) const;

    // Told before a connection is removed, and awaited.
    std::function<QCoro::Task<void>(CodebaseConnection)> willForget;

    CodebaseConnection connect(QString folder, std::optional<QString> repositoryIdentity);
    void authorize(const QUuid& id, const QDateTime& at);
    void revokeAuthorization(const QUuid& id);
    void recordStep(QString stepKey, const QUuid& id);
    void relocate(const QUuid& id, QString folder, std::optional<QString> repositoryIdentity);
    QCoro::Task<void> forget(QUuid id);
    std::optional<CodebaseConnection> connectionForStep(const QString& stepKey) const;

    // Replaces the list with the scope's stored one (empty when none or unreadable); writes nothing.
    void setScope(std::optional<CodebaseServiceScope> scope);
    // Writes the scope's list; failures leave the file as it was and are not reported.
    void save() const;
    QString filePath(const CodebaseServiceScope& scope) const;

signals:
    void connectionsChanged();
    void statusesChanged();

private:
    CodebaseConnection* find(const QUuid& id);
    void setConnections(std::vector<CodebaseConnection> connections);
    void changeConnection(const QUuid& id, const std::function<void(CodebaseConnection&)>& change);
    void storeInspected(const QUuid& id, const CheckoutInspection& inspection);

    QString applicationSupport_;
    std::vector<CodebaseConnection> connections_;
    std::map<QUuid, CodebaseConnectionStatus> statuses_;
    std::optional<CodebaseServiceScope> scope_;
};

} // namespace keldra
