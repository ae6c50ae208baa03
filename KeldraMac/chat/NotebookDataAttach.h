#pragma once

#include "api/APIClient.h"
#include "api/models/NotebookDataFile.h"
#include "core/Error.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>

namespace keldra {

// Forwards the sent fraction of an upload. Created only with its closure.
class UploadProgress : public QObject {
public:
    explicit UploadProgress(std::function<void(double)> report, QObject* parent = nullptr);

    // Bytes sent so far of the bytes expected; an unknown total (0 or less) reports nothing.
    void didSendBodyData(qint64 sent, qint64 expected) const;

    const std::function<void(double)> report;
};

// Puts a tabular data file from disk into a notebook: digest, announce, PUT the bytes straight to the
// storage address handed out (unless the backend holds them already), confirm, and describe the
// returned profile in one line. Keeps nothing between calls.
namespace NotebookDataAttach {

inline constexpr qint64 maximumBytes = 524'288'000;

class AttachError : public Error {
public:
    enum class Kind { refused, uploadFailed };

    static AttachError refused(QString message);
    // `statusCode` 0: no HTTP reply, or no usable upload address.
    static AttachError uploadFailed(int statusCode);

    Kind kind() const { return kind_; }
    const QString& message() const { return message_; }
    int statusCode() const { return statusCode_; }
    QString userMessage() const override;

private:
    AttachError(Kind kind, QString message, int statusCode)
        : kind_(kind), message_(std::move(message)), statusCode_(statusCode)
    {
    }
    Kind kind_;
    QString message_;
    int statusCode_;
};

// A file that could not be opened or read.
class FileReadError : public Error {
public:
    explicit FileReadError(QString reason) : reason_(std::move(reason)) {}
    QString userMessage() const override { return reason_; }

private:
    QString reason_;
};

struct Attached {
    QString fileId;
    QString name; // the data cell's name
    QString shape;
};

// Runs on the main thread's event loop (the upload session lives there); the digest runs on a worker. `progress` gets fractions
// from 0 to 1 while the bytes travel. With an owner, the requests are aborted once it is gone and
// nothing is reported or sent after that.
QCoro::Task<Attached> attach(QUrl fileURL, QString notebookId, APIClient client,
                             std::function<void(double)> progress, QObject* owner = nullptr);

QString shapeText(const NotebookFileProfile& profile);
QString failureMessage(const std::exception_ptr& error);

// Lower-case hex SHA-256 of the file, read in 1 MiB pieces. Throws FileReadError.
QString sha256Hex(const QString& path);

// Where the bytes may be sent: https, or http to a loopback host when the backend itself is on one.
bool isAcceptableUploadAddress(const QUrl& address, const QUrl& apiBase);

} // namespace NotebookDataAttach

} // namespace keldra
