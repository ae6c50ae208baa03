#pragma once

#include "launch/StorageTransition.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace keldra {

class LocalWork;

// The gate every launch passes before the application model starts: it runs the storage
// transition and holds the launch while the transition needs the user (access, conflicts, a
// failure) or moves data. Main thread only.
class DirectLaunch : public QObject {
    Q_OBJECT

public:
    enum class State { needsAccess, conflicts, failed, preparing, moving, ready };
    // Runs one transition away from the main thread.
    using Runner = std::function<StorageTransition::Outcome(StorageTransition, std::optional<bool>)>;

    static DirectLaunch& shared();
    DirectLaunch(QString legacyLibrary, AppStorageRoots destination, QString bundleIdentifier, LocalWork& work,
                 Runner runner, QObject* parent = nullptr);

    State state() const { return state_; }
    // The folder of needsAccess, the paths of conflicts, the message of failed; empty otherwise.
    const QStringList& statePayload() const { return payload_; }
    void setState(State state, QStringList payload = {});
    // The states in which the storage-transition screen takes the whole window.
    bool showsTransition() const;
    const std::optional<StorageTransition::Report>& lastReport() const { return lastReport_; }
    const QString& legacyLibrary() const { return legacyLibrary_; }

    // Returns when the gate is open; the first call runs the transition.
    QCoro::Task<void> prepare();
    // One run; `keepCurrent` is the user's decision, none before one. Refused while a run is in
    // flight: two runs would move the same files at once.
    QCoro::Task<void> run(std::optional<bool> keepCurrent);
    bool isRunning() const { return running_; }
    // A run over the older edition's data in a folder the user chose; kept for this launch only.
    QCoro::Task<void> runWithChosenFolder(QString chosenFolder);
    // The open panel's message and the folder it opens at: the older edition's container.
    QString chooseFolderMessage() const;
    QString chooseFolderStart() const;
    // Where a transition keeps its journal and what it set aside.
    QString transitionFolder() const;
    void finish();

    // The older edition's Library folder for a folder the user chose.
    static QString legacyLibrary(const QString& chosenFolder);

signals:
    void stateChanged();
    void lastReportChanged();

private:
    StorageTransition makeTransition() const;
    QFuture<StorageTransition::Outcome> startRun(const StorageTransition& transition, std::optional<bool> keepCurrent) const;
    void apply(const StorageTransition::Outcome& outcome);

    QString legacyLibrary_;
    AppStorageRoots destination_;
    QString bundleIdentifier_;
    LocalWork& work_;
    Runner runner_;
    State state_ = State::preparing;
    QStringList payload_;
    std::optional<StorageTransition::Report> lastReport_;
    bool running_ = false;
};

} // namespace keldra
