#pragma once

#include "recording/CaptureSelection.h"

#include <QString>

#include <qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class APIClient;
class DatabasePool;

// What a stopped recording still owes the backend once its commit is sent: the commit's answer,
// the uploads of its audio and of its two sources, and the request for its summary. Each step is
// kept in the account database until the backend has answered it, so that a program killed in
// between finishes the rest at its next start, and nothing twice. A step this process is running
// is claimed, so that an account opened again meanwhile leaves it alone. Main thread only.
class RecordingFollowUp {
public:
    enum class Step { commit, recording, sources, summary };
    struct Owed {
        Step step;
        // The audio an upload sends.
        QString file;
        // What the summary is asked for.
        CaptureSelection selection;
    };
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    // The steps after a commit: the audio's upload and its sources', when there are files, and the
    // summary.
    static std::vector<Owed> stepsAfterCommit(std::optional<QString> recording, std::optional<QString> sources,
                                              const CaptureSelection& selection);
    // Before the commit is sent: the commit and the steps after it, claimed by the caller. Replaces
    // what an earlier attempt kept. None of these throws: a failed write is logged and the work
    // goes on in memory.
    static QCoro::Task<void> hold(std::shared_ptr<DatabasePool> pool, QString memoryId, std::vector<Owed> steps);
    // The commit was answered: the row leaves "recording", as the backend's committed row does, so
    // that no later start commits it again.
    static QCoro::Task<void> committed(std::shared_ptr<DatabasePool> pool, QString memoryId);
    // The commit failed: nothing is owed.
    static QCoro::Task<void> drop(std::shared_ptr<DatabasePool> pool, QString memoryId);
    // A step ended; it is no longer owed once `answered`. A missing pool only releases the claim.
    static QCoro::Task<void> settle(std::shared_ptr<DatabasePool> pool, QString memoryId, Step step, bool answered);
    // Runs steps the caller claimed, in their order, and settles each.
    static QCoro::Task<void> run(std::shared_ptr<DatabasePool> pool, std::shared_ptr<APIClient> client,
                                 QString memoryId, std::vector<Owed> steps, Sleep sleep);

    // What the memory still owes, in the order of a stop; throws the database's error.
    static QCoro::Task<std::vector<Owed>> owed(std::shared_ptr<DatabasePool> pool, QString memoryId);
    // Runs the memory's owed steps after its commit that no one in this process runs.
    static QCoro::Task<void> finish(std::shared_ptr<DatabasePool> pool, std::shared_ptr<APIClient> client,
                                    QString memoryId, Sleep sleep);
    // Finishes what the memories whose commit is behind them still owe; a memory whose row is gone
    // owes nothing. Rows still "recording" are left to their recovery.
    static QCoro::Task<void> finishAll(std::shared_ptr<DatabasePool> pool, std::shared_ptr<APIClient> client,
                                       Sleep sleep);

    // Whether a step of the memory runs in this process.
    static bool isClaimed(const QString& memoryId);
    // A success, or a refusal from the backend; no answer, or a failure of the backend's own, may
    // pass another time.
    static bool answered(const std::exception_ptr& failure);
};

} // namespace keldra
