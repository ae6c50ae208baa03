#pragma once

#include "notebooks/LocalPythonStatus.h"
#include "notebooks/NotebookPythonState.h"
#include "notebooks/NotebookSetup.h"
#include "notebooks/NotebookWorkFolder.h"
#include "notebooks/SandcellRuntime.h"

#include <sandcell/KernelHost.h>
#include <sandcell/NotebookRunLoop.h>
#include <sandcell/RuntimeProvisioner.h>

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>

namespace keldra {

class APIClient;
class Database;

// Owns the notebook sandbox for the life of the process (the provisioner, the kernel host and one
// run loop per notebook whose Python runs) and the per-notebook state the status views and the
// run gate read. Sandbox callbacks arrive on its threads and are turned into main-thread work on
// the shared instance. Main thread only.
class SandcellService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasActiveWork READ hasActiveWork NOTIFY hasActiveWorkChanged)

public:
    using ProvisionerState = sandcell::RuntimeProvisioner::State;

    // A notebook opened for execution.
    struct OpenNotebook {
        std::shared_ptr<APIClient> client;
        // The account's database, from which the run loop's snapshots are read.
        std::shared_ptr<Database> database;
    };

    struct LoopEntry {
        std::shared_ptr<sandcell::NotebookRunLoop> loop;
        // Stops the task that runs the loop.
        std::shared_ptr<std::stop_source> task;
    };

    static SandcellService& shared();
    // The program uses the shared one; tests make their own.
    SandcellService() = default;

    // The sandbox library's entry points; the installed ones unless set before launch.
    void setRuntime(SandcellRuntime runtime) { runtime_ = std::move(runtime); }

    void launch(std::shared_ptr<APIClient> client);
    // Ends every run loop, waiting at most `limit` for their backend sessions to end, then stops
    // every machine (not bounded by the limit).
    QCoro::Task<void> shutdown(std::chrono::milliseconds limit);
    // Prepares the runtime; progress and failure reach `setup` through the provisioner's reports.
    QCoro::Task<void> runSetup();

    bool hasActiveWork() const { return !runningNotebooks_.isEmpty() || !starting_.isEmpty(); }
    // Whether any notebook has a run loop.
    bool hasOpenNotebooks() const { return !loops_.empty(); }
    LocalPythonStatus chatPythonStatus() const;
    NotebookPythonState pythonState(const QString& notebookId) const;

    // Starts the notebook's kernel session and run loop.
    void startSession(const QString& notebookId);

    const ProvisionerState& setup() const { return setup_; }
    void setSetup(ProvisionerState state);
    const QHash<QString, QString>& sessionErrors() const { return sessionErrors_; }
    void setSessionErrors(QHash<QString, QString> errors);
    const QSet<QString>& starting() const { return starting_; }
    void setStarting(QSet<QString> ids);
    const QSet<QString>& runningNotebooks() const { return runningNotebooks_; }
    void setRunningNotebooks(QSet<QString> ids);
    const QHash<QString, QString>& notices() const { return notices_; }
    std::optional<QString> notice(const QString& notebookId) const;
    void setNotice(const QString& notebookId, const QString& text);
    void dismissNotice(const QString& notebookId);
    const QHash<QString, NotebookSetup>& startedSetups() const { return startedSetups_; }
    void setStartedSetups(QHash<QString, NotebookSetup> setups);
    const QHash<QString, QStringList>& installing() const { return installing_; }
    void setInstalling(QHash<QString, QStringList> packages);
    const QHash<QString, QStringList>& extras() const { return extras_; }
    void setExtras(QHash<QString, QStringList> packages);
    const QSet<QString>& building() const { return building_; }
    void setBuilding(QSet<QString> ids);

    // Prepares the notebook's visible work folder under its current title and records it (the
    // sandbox sees it as "/work"); on failure records none and sets the notebook's notice.
    std::optional<QString> prepareWorkFolder(const QString& notebookId, const QString& title);
    const QHash<QString, QString>& workFolders() const { return workFolders_; }
    void setWorkFolderLayout(NotebookWorkFolder layout) { workFolderLayout_ = std::move(layout); }

    bool hasProvisioner() const { return provisioner_ != nullptr; }
    bool hasHost() const { return host_ != nullptr; }
    const QHash<QString, OpenNotebook>& openNotebooks() const { return open_; }
    void setOpenNotebook(const QString& notebookId, OpenNotebook notebook) { open_.insert(notebookId, std::move(notebook)); }
    void addLoop(const QString& notebookId, LoopEntry entry) { loops_.insert(notebookId, std::move(entry)); }
    // A stopped machine; the full handling belongs with the session operations.
    void sessionEnded(const QString& notebookId, sandcell::SessionEndReason reason);

signals:
    void setupChanged();
    void notebooksChanged();
    void hasActiveWorkChanged(bool active);
    void workFoldersChanged();
    void noticesChanged(const QString& notebookId);
    void sessionStartRequested(const QString& notebookId);

private:
    void createSandbox(const QString& manifestPath);
    void followProvisioner();
    void provisionerStateChanged(const ProvisionerState& state);
    void notebooksWritten(bool wasActive);
    QCoro::Task<void> sweepHost();
    QCoro::Task<void> endLoopsWithin(const QList<LoopEntry>& loops, std::chrono::milliseconds limit);

    SandcellRuntime runtime_ = SandcellRuntime::installed();
    ProvisionerState setup_ = sandcell::RuntimeProvisioner::NeedsSetup{0};
    QHash<QString, QString> sessionErrors_;
    QSet<QString> starting_;
    QSet<QString> runningNotebooks_;
    QHash<QString, QString> notices_;
    QHash<QString, NotebookSetup> startedSetups_;
    QHash<QString, QStringList> installing_;
    QHash<QString, QStringList> extras_;
    QHash<QString, QString> workFolders_;
    QSet<QString> building_;
    std::shared_ptr<sandcell::RuntimeProvisioner> provisioner_;
    std::shared_ptr<sandcell::KernelHost> host_;
    QHash<QString, LoopEntry> loops_;
    QHash<QString, OpenNotebook> open_;
    bool launched_ = false;
    std::shared_ptr<APIClient> launchClient_;
    std::optional<NotebookWorkFolder> workFolderLayout_;
};

} // namespace keldra
