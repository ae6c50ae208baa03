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
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace keldra {

class Bound;
class NotebookSetupStore;
class APIClient;
class DatabasePool;
class Defaults;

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
        std::shared_ptr<DatabasePool> database;
    };

    struct LoopEntry {
        std::shared_ptr<sandcell::NotebookRunLoop> loop;
        // Stops the task that runs the loop.
        std::shared_ptr<std::stop_source> task;
        // The session's channel: tells this session's loop from the next one's.
        std::shared_ptr<sandcell::KernelChannel> channel = nullptr;
    };
    // A claimed run that a lost session's loop handed over, waiting for the next session's loop;
    // ended with its loop's API when none comes.
    struct HandedOverRun {
        sandcell::RunClaim claim;
        std::shared_ptr<sandcell::NotebookRunAPI> api;
    };

    static SandcellService& shared();
    // The program uses the shared one; tests make their own.
    SandcellService() = default;

    // The sandbox library's entry points; the installed ones unless set before launch.
    void setRuntime(SandcellRuntime runtime) { runtime_ = std::move(runtime); }
    // Where the open-session record and the device id are kept; the program's defaults unless set.
    void setDefaults(Defaults& defaults) { defaults_ = &defaults; }
    void resetDefaults() { defaults_ = nullptr; }
    Defaults& defaults() const;
    // The notebook setup sessions start with; the shared store unless set.
    void setSetupStore(NotebookSetupStore& store);
    NotebookSetupStore& setupStore() const;

    void launch();
    // Ends the backend sessions an earlier run left open as crashed; nothing when launch found no
    // runtime. Call it once a launch, when the client has an account: before that every request
    // fails and the sessions would be lost.
    void endStaleSessions(std::shared_ptr<APIClient> client);
    // Ends every run loop, waiting at most `limit` for their backend sessions to end, then stops
    // every machine (not bounded by the limit).
    QCoro::Task<void> shutdown(std::chrono::milliseconds limit);
    // Prepares the runtime; progress and failure reach `setup` through the provisioner's reports.
    QCoro::Task<void> runSetup();

    bool hasActiveWork() const { return !runningNotebooks_.isEmpty() || !starting_.isEmpty(); }
    // Whether anything of the sandbox must be ended at quit: a run loop (also one of a closed
    // notebook still ending), a start under way, a live machine (also of a notebook no longer open)
    // or a handed-over run.
    bool hasOpenNotebooks() const;
    LocalPythonStatus chatPythonStatus() const;
    NotebookPythonState pythonState(const QString& notebookId) const;

    // Starts the notebook's kernel session and run loop, once at a time, for an open notebook
    // without a loop while there is a host.
    void startSession(QString notebookId);
    // Stops the notebook's machine, deletes its Python environment (its work files stay) and starts
    // afresh when the notebook is open; a failed reset is not reported.
    QCoro::Task<void> resetEnvironment(QString notebookId);

    // The machine's setup from the user's: the shares of the folders that resolve to directories,
    // hosts, tunnels and the package cache; beside it the "/data/" paths of those that do not.
    static std::pair<sandcell::KernelSessionSetup, QStringList> kernelSessionSetup(const NotebookSetup& setup);
    // The sentence for a failed package installation.
    static QString packageSetupMessage(const QStringList& missing, const QString& error);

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
    void setNotice(QString notebookId, QString text);
    void dismissNotice(QString notebookId);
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
    std::optional<QString> prepareWorkFolder(QString notebookId, QString title);
    const QHash<QString, QString>& workFolders() const { return workFolders_; }
    void setWorkFolderLayout(NotebookWorkFolder layout) { workFolderLayout_ = std::move(layout); }
    // A notebook visible in a window: its work folder is prepared and its listing sent with this
    // client.
    void showNotebook(QString notebookId, QString title, std::shared_ptr<APIClient> client);
    // The notebook left the window: its listing is no longer sent.
    void forgetShown(const QString& notebookId) { shown_.remove(notebookId); }
    bool isShown(const QString& notebookId) const { return shown_.contains(notebookId); }
    // Tells the backend, in the background, which files the notebook's sandbox sees in /data and
    // /work; a failed request is dropped.
    void publishFolders(const QString& notebookId);
    void republishShownFolders();
    // Copies dropped files and folders into the work folder off the main thread, under free names
    // ("data 2.csv"); answers the names made, in order. Web addresses are skipped; the work folder
    // and the folders that hold it are refused, since a copy would run into itself.
    QCoro::Task<QStringList> copyIntoWork(QString notebookId, QList<QUrl> urls);
    // What a drop copied: the names made, and each failure's notice, in order.
    struct WorkCopies {
        QStringList names;
        QStringList failures;
    };
    // Listings being sent, so that tests can wait for them.
    int listingsInFlight() const { return listingsInFlight_; }

    // The notebook is to run here: its work folder and listing, and its session once setup is ready.
    void openNotebook(QString notebookId, QString title, std::shared_ptr<APIClient> client,
                      std::shared_ptr<DatabasePool> database);
    // The notebook left the screen: its loop ends unless an agent builds it; its machine stays until
    // the host stops it.
    void closeNotebook(QString notebookId);
    void buildEnded(QString notebookId);
    // Marks the notebook's machine busy or idle; nothing without a host or a running machine.
    void setHostBusy(QString notebookId, bool busy);
    void runsChanged(QString notebookId, bool active);
    void interrupt(QString notebookId);
    // Variables are lost, the work folder stays. Call only while there is a host.
    QCoro::Task<void> restartPython(QString notebookId);
    // Whether the running notebook was started with another setup.
    bool needsRestart(const QString& notebookId, const NotebookSetup& setup) const;
    // The chart column's width rounded up to a multiple of 40; 720 when unknown or not positive.
    int chartWidth(const QString& notebookId) const;
    void setChartColumn(const QString& notebookId, double width) { chartColumns_.insert(notebookId, width); }
    // Inserted by the status views before they open a notebook.
    void markOnScreen(const QString& notebookId) { onScreen_.insert(notebookId); }
    const QSet<QString>& onScreen() const { return onScreen_; }
    const QSet<QString>& quietStops() const { return quietStops_; }

    bool hasProvisioner() const { return provisioner_ != nullptr; }
    bool hasHost() const { return host_ != nullptr; }
    const QHash<QString, OpenNotebook>& openNotebooks() const { return open_; }
    void setOpenNotebook(const QString& notebookId, OpenNotebook notebook) { open_.insert(notebookId, std::move(notebook)); }
    void addLoop(const QString& notebookId, LoopEntry entry) { loops_.insert(notebookId, std::move(entry)); }
    // The host stopped the notebook's machine.
    void sessionEnded(const QString& notebookId, sandcell::SessionEndReason reason);

signals:
    void setupChanged();
    void notebooksChanged();
    void hasActiveWorkChanged(bool active);
    void workFoldersChanged();
    void noticesChanged(QString notebookId);
    void sessionStartRequested(QString notebookId);

private:
    // What a session task starts with, taken when the start was asked for.
    struct SessionStart {
        QString notebookId;
        std::shared_ptr<sandcell::KernelHost> host;
        sandcell::KernelSessionSetup sessionSetup;
        NotebookSetup setup;
        OpenNotebook notebook;
    };

    QCoro::Task<void> runSession(Bound bound, SessionStart start);
    void packagesChecked(const SessionStart& start, const std::optional<sandcell::SetupPackages::Report>& report);
    void installLoop(const SessionStart& start, const sandcell::KernelSessionInfo& session);
    sandcell::NotebookRunLoop::Parameters loopParameters(const SessionStart& start, const sandcell::KernelSessionInfo& session);
    // After each run: the folder listing again, then the check of what the run installed.
    QCoro::Task<void> afterRun(Bound bound, QString notebookId, std::vector<QString> requirements,
                               std::shared_ptr<sandcell::KernelChannel> channel);
    void loopSessionEnded(const QString& notebookId, const QString& reason);
    void runHandedOver(const QString& notebookId, const std::shared_ptr<sandcell::KernelChannel>& from, HandedOverRun run);
    // Gives the notebook's handed-over run to its loop, or starts the session whose loop will take
    // it; ends the run when no session can come.
    void passHandedOver(const QString& notebookId);
    void endHandedOver(const QString& notebookId);
    // What a start that is not to become the notebook's session leaves: its machine stopped at quit,
    // its handed-over run ended.
    QCoro::Task<void> abandonStart(Bound bound, SessionStart start, bool booted);
    void markStarting(const QString& notebookId, bool starting);
    // Takes the notebook's loop entry, its run task stopped.
    std::optional<LoopEntry> takeLoop(const QString& notebookId);
    void endLoopSession(const std::optional<LoopEntry>& entry, const QString& reason);
    void stopQuietly(const QString& notebookId);
    QCoro::Task<void> restartWhileBuilding(Bound bound, QString notebookId);
    void forgetSession(const QString& notebookId, sandcell::SessionEndReason reason);
    QCoro::Task<void> sendListing(QString notebookId, std::shared_ptr<APIClient> client,
                                  std::vector<std::pair<QString, QString>> roots, QStringList missing);
    void copiedIntoWork(const QString& notebookId, const WorkCopies& copies);

    void createSandbox(const QString& manifestPath);
    void followProvisioner();
    void provisionerStateChanged(const ProvisionerState& state);
    void notebooksWritten(bool wasActive);
    QCoro::Task<void> sweepHost();
    QCoro::Task<void> endLoopsWithin(const QList<LoopEntry>& loops, const QList<HandedOverRun>& runs,
                                     std::chrono::milliseconds limit);
    QCoro::Task<void> startsFinished();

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
    QHash<QString, HandedOverRun> handedOver_;
    // Notebooks whose runs are queued or running, as their views last said.
    QSet<QString> activeRuns_;
    bool shuttingDown_ = false;
    QHash<QString, OpenNotebook> open_;
    bool launched_ = false;
    // False once launch found no runtime in this build.
    bool buildHasRuntime_ = true;
    Defaults* defaults_ = nullptr;
    NotebookSetupStore* setupStore_ = nullptr;
    QHash<QString, std::shared_ptr<APIClient>> shown_;
    QSet<QString> onScreen_;
    QSet<QString> quietStops_;
    QHash<QString, double> chartColumns_;
    int listingsInFlight_ = 0;
    std::optional<NotebookWorkFolder> workFolderLayout_;
};

} // namespace keldra
