#pragma once

#include "recording/CaptureSelection.h"

#include <QSet>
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
struct TranscriptCommitRequest;

// What a stopped recording still owes the backend once its commit is sent: the commit's answer,
// the uploads of its audio and of its two sources, and the request for its summary. Each step is
// kept in the account database until the backend has answered it, so that a program killed in
// between finishes the rest at its next start, and nothing twice. A step this process is running
// is claimed, so that an account opened again meanwhile leaves it alone. A step a few starts in a
// row could not get answered is given up. Main thread only.
class RecordingFollowUp {
public:
    enum class Step { commit, recording, sources, summary };
    struct Owed {
        Step step;
        // The audio an upload sends.
        QString file;
        // What the summary is asked for.
        CaptureSelection selection;
        // The commit as it was sent (JSON).
        QString request;
        // How many starts have sent it.
        int starts = 0;
    };
    // The starts that send a step before it is given up.
    static constexpr int maxStarts = 3;

    // Holds a stop's claim on its memory while it lives: from its first step, before its commit is
    // held, to its end, whatever its commit's answer or its steps' settling.
    class CommitClaim {
    public:
        explicit CommitClaim(std::optional<QString> memoryId);
        ~CommitClaim();
        CommitClaim(const CommitClaim&) = delete;
        CommitClaim& operator=(const CommitClaim&) = delete;

    private:
        std::optional<QString> memoryId_;
    };
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    // The steps after a commit: the audio's upload and its sources', when there are files, and the
    // summary.
    static std::vector<Owed> stepsAfterCommit(std::optional<QString> recording, std::optional<QString> sources,
                                              const CaptureSelection& selection);
    // Before the commit is sent: the commit and the steps after it, claimed by the caller. Replaces
    // what an earlier attempt kept. None of these throws: a failed write is logged and the work
    // goes on in memory.
    static QCoro::Task<void> hold(std::shared_ptr<DatabasePool> pool, TranscriptCommitRequest commit,
                                  std::vector<Owed> steps);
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
    // Sends what the memory owes, once for this start, unless this process runs some of it: an
    // unanswered commit first, as it was sent, and the steps after it only once it is answered. A
    // refused commit the backend does not hold gives them up, and the memory shows the refused
    // notice; one it holds (its first sending arrived late) lets them go on.
    static QCoro::Task<void> finish(std::shared_ptr<DatabasePool> pool, std::shared_ptr<APIClient> client,
                                    QString memoryId, Sleep sleep);
    // Finishes what the memories still owe, but those this start has already tried; a memory whose
    // row is gone owes nothing. Rows still "recording" are left to their recovery.
    static QCoro::Task<void> finishAll(std::shared_ptr<DatabasePool> pool, std::shared_ptr<APIClient> client,
                                       Sleep sleep, QSet<QString> tried);

    // The memory shows the notice where a failed summary shows its error. A refused recording
    // leaves "recording" for "failed", so that no start commits it again. Throws the database's error.
    static QCoro::Task<void> markUnsaved(std::shared_ptr<DatabasePool> pool, QString memoryId, bool refused,
                                         QString notice);
    // What a memory says whose commit the backend refused, for the reason given.
    static QString refusedNotice(const QString& reason);

    // Whether a stop or a step of the memory runs in this process.
    static bool isClaimed(const QString& memoryId);
    // A success, or a refusal from the backend; no answer, or a failure of the backend's own, may
    // pass another time.
    static bool answered(const std::exception_ptr& failure);
};

} // namespace keldra
