#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include "sandcell/JSONValue.h"

#include <chrono>
#include <QtGlobal>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace sandcell {

struct OutputRow;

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

        // How other cells refer to this one: "#" + the name, else "#" + the cell id.
        QString ref() const;

        bool operator==(const Entry&) const = default;
    };
    // A claim reply that is not a run: a required key missing, null or of the wrong type.
    class DecodingError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    QString runId;
    QString attemptId;
    QString kind;
    std::vector<Entry> manifest;

    // The backend's claim reply; keys it does not list are ignored. Throws DecodingError, or
    // JSONValue::ParseError for text that is not JSON.
    static RunClaim decode(const QByteArray& json);
    static RunClaim fromJSON(const JSONValue& value);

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
    // One published table as reported; encoded() gives the form `results` carries.
    struct Result {
        std::optional<QString> name;
        JSONValue schema;
        qint64 rowCount = 0;
        std::optional<QString> storageRef;
        JSONValue previewRows;
        JSONValue inputs;

        JSONValue toJSON() const;
        QByteArray encoded() const;
        bool operator==(const Result&) const = default;
    };
    // The report's keys, in the order they are written.
    enum class Keys { order, status, executionSeq, executionCount, startedAt, finishedAt, outputs, results, files };
    using Instant = std::chrono::sys_time<std::chrono::microseconds>;

    static QString keyText(Keys key);
    // Output rows in the form `outputs` carries.
    static std::vector<QByteArray> encodedRows(const std::vector<OutputRow>& rows);
    // ISO 8601 in UTC with milliseconds: 2025-03-04T09:15:02.250Z.
    static QString dateText(Instant instant);

    qint64 order = 0;
    QString status;
    std::optional<qint64> executionSeq;
    std::optional<qint64> executionCount;
    std::optional<Instant> startedAt;
    std::optional<Instant> finishedAt;
    std::optional<std::vector<QByteArray>> outputs;
    std::optional<std::vector<QByteArray>> results;
    std::optional<std::vector<FileCount>> files;

    // The report's wire form: absent fields and an empty files list left out, empty outputs and
    // results written as []. Throws JSONValue::EncodingError when an output or result is not JSON.
    QByteArray encoded() const;

    bool operator==(const ExecutionReport&) const = default;
};

// The backend operations a run loop needs.
class NotebookRunAPI {
public:
    // What the default fileDownloadURL throws: this backend serves no data files.
    class UnsupportedURL : public std::runtime_error {
    public:
        UnsupportedURL() : std::runtime_error("unsupported URL") {}
    };

    virtual ~NotebookRunAPI() = default;

    virtual QCoro::Task<ClaimAnswer> claim(QString assetId, QString deviceId, std::vector<QString> capabilities) = 0;
    virtual QCoro::Task<QString> startSession(QString assetId, QString deviceId, QString imageDigest) = 0;
    virtual QCoro::Task<PostAnswer> heartbeat(QString runId, QString attemptId) = 0;
    virtual QCoro::Task<PostAnswer> reportExecution(QString runId, QString attemptId, QString sessionId,
                                                    QString imageDigest, ExecutionReport execution) = 0;
    virtual QCoro::Task<PostAnswer> finish(QString runId, QString attemptId, QString status) = 0;
    virtual QCoro::Task<void> endSession(QString assetId, QString sessionId, QString reason) = 0;
    virtual QCoro::Task<std::optional<QString>> uploadResult(QString assetId, QString file) = 0;
    // Throws UnsupportedURL unless replaced. Both defaults are defined here, so that the class has
    // no function of the library's own: a program that implements it without linking the library
    // (it opens it on first use) emits its type information itself.
    virtual QCoro::Task<QUrl> fileDownloadURL(QString, QString)
    {
        throw UnsupportedURL();
        co_return QUrl();
    }
    // No address unless replaced.
    virtual QCoro::Task<std::optional<QUrl>> resultDownloadURL(QString, QString) { co_return std::nullopt; }
};

} // namespace sandcell
