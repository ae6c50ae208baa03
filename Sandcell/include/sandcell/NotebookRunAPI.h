#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <QtGlobal>
#include <optional>
#include <variant>
#include <vector>

namespace sandcell {

// A claimed run: the cells to execute, frozen when the run was queued.
struct RunClaim {
    struct Entry {
        qint64 order = 0;
        QString cellId;
        std::optional<QString> name;
        QString kind;
        qint64 revision = 0;
        QString sourceHash;
        QString source;
        std::optional<std::vector<QString>> refs;
        bool operator==(const Entry&) const = default;
    };
    QString runId;
    QString attemptId;
    QString kind;
    std::vector<Entry> manifest;
    bool operator==(const RunClaim&) const = default;
};

struct ClaimAnswer {
    struct NothingQueued {
        bool operator==(const NothingQueued&) const = default;
    };
    struct Busy {
        bool operator==(const Busy&) const = default;
    };
    std::variant<RunClaim, NothingQueued, Busy> value;
    bool operator==(const ClaimAnswer&) const = default;
};

// The backend's answer to a run operation: go on, or stop working on the run, with its reason.
struct PostAnswer {
    std::optional<QString> stop;
    bool operator==(const PostAnswer&) const = default;
};

// One executed cell. Output rows and results are Sandcell's records, carried as compact JSON.
struct ExecutionReport {
    struct FileCount {
        QString fileId;
        qint64 rowCount = 0;
        bool operator==(const FileCount&) const = default;
    };
    using Instant = std::chrono::sys_time<std::chrono::microseconds>;

    qint64 order = 0;
    QString status;
    std::optional<qint64> executionSeq;
    std::optional<qint64> executionCount;
    std::optional<Instant> startedAt;
    std::optional<Instant> finishedAt;
    std::optional<std::vector<QByteArray>> outputs;
    std::optional<std::vector<QByteArray>> results;
    std::optional<std::vector<FileCount>> files;
    bool operator==(const ExecutionReport&) const = default;
};

// The backend operations a run loop needs.
class NotebookRunAPI {
public:
    virtual ~NotebookRunAPI() = default;

    virtual QCoro::Task<ClaimAnswer> claim(QString assetId, QString deviceId, std::vector<QString> capabilities) = 0;
    virtual QCoro::Task<QString> startSession(QString assetId, QString deviceId, QString imageDigest) = 0;
    virtual QCoro::Task<PostAnswer> heartbeat(QString runId, QString attemptId) = 0;
    virtual QCoro::Task<PostAnswer> reportExecution(QString runId, QString attemptId, QString sessionId,
                                                    QString imageDigest, ExecutionReport execution) = 0;
    virtual QCoro::Task<PostAnswer> finish(QString runId, QString attemptId, QString status) = 0;
    virtual QCoro::Task<void> endSession(QString assetId, QString sessionId, QString reason) = 0;
    virtual QCoro::Task<std::optional<QString>> uploadResult(QString assetId, QString file) = 0;
    virtual QCoro::Task<QUrl> fileDownloadURL(QString assetId, QString fileId) = 0;
    virtual QCoro::Task<std::optional<QUrl>> resultDownloadURL(QString assetId, QString ref) = 0;
};

} // namespace sandcell
