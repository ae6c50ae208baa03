#pragma once

#include "codebase/CodebaseConnectionStore.h"
#include "codebase/CodebaseDesignCapability.h"
#include "codebase/CodebaseServiceScope.h"
#include "codebase/CodexLogBook.h"

#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <set>

namespace keldra {

class AppDependencies;
class ManagedCodebaseService;

// Ties plan steps, documents and chats to the user's connected code folders: owns the connection
// store, remembers which folder each step chose and what it last met, and keeps the last lines
// Codex wrote per design. One per process. Main thread only.
class CodebaseDesignController : public QObject, public CodebaseDesignCapability {
    Q_OBJECT

public:
    CodebaseDesignController(const AppDependencies& deps, ManagedCodebaseService& service, QObject* parent = nullptr);
    // The connections stored below this application-support folder.
    CodebaseDesignController(ManagedCodebaseService& service, QString applicationSupport, QObject* parent = nullptr);

    CodebaseConnectionStore& store() { return store_; }
    const CodebaseConnectionStore& store() const { return store_; }
    ManagedCodebaseService& service() { return service_; }
    const std::optional<CodebaseServiceScope>& scope() const { return store_.scope(); }

    // Forgets every step's choice and problem and switches the store to the user (none: signed out).
    void setScope(std::optional<CodebaseServiceScope> scope);
    // One Codex reply of the service, for the lines shown while its design runs.
    void recordCodexReply(const ServiceMessageCodexReply& reply);
    std::vector<CodexLogLine> codexLines(const std::vector<QString>& designIDs, Timestamp since) const override;

    // The connection the step chose; none when it chose none.
    std::optional<CodebaseConnection> selection(const QString& stepKey) const;
    std::optional<QString> lastProblem(const QString& stepKey) const;
    // Has the service read the folder, connects its checkout root and chooses it for the step;
    // a failure becomes the step's problem.
    QCoro::Task<void> connectFolder(QString folder, QString stepKey);
    void select(const QUuid& connectionID, const QString& stepKey);
    // "Use This Codebase": Codex may read the folder from now on.
    void authorize(const QUuid& connectionID);
    QCoro::Task<void> forget(CodebaseConnection connection);
    // Every stored connection checked again, one after another.
    QCoro::Task<void> refreshChecks();

signals:
    void stepsChanged();
    void codexLogChanged();

private:
    void setLastProblem(const QString& stepKey, std::optional<QString> problem);

    ManagedCodebaseService& service_;
    CodebaseConnectionStore store_;
    CodexLogBook codexLog_;
    std::map<QString, QUuid> selections_;
    std::set<QString> writesWithoutCodebase_;
    std::map<QString, QString> lastProblem_;
    std::map<QString, QString> kinds_;
};

} // namespace keldra
