#pragma once

#include "sandcell/FileCellSnapshot.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

class QNetworkAccessManager;

namespace sandcell {

// A notebook's data files, downloaded once into a hidden folder of its work folder, verified by
// SHA-256 and kept within the quota. The work folder is writable from inside the sandbox, so every
// step there goes through directory descriptors without following links, and downloads are made
// and verified in a host-private staging folder before they are renamed in.
class NotebookFileCache {
public:
    class CacheError : public std::runtime_error {
    public:
        enum class Kind { quotaExceeded, checksumMismatch, downloadFailed };

        static CacheError quotaExceeded(qint64 needed, qint64 available);
        static CacheError checksumMismatch(const QString& name);
        static CacheError downloadFailed(const QString& name, int status);

        Kind kind() const { return kind_; }
        QString userMessage() const { return QString::fromUtf8(what()); }

    private:
        CacheError(Kind kind, const QString& message);
        Kind kind_;
    };
    // The download did not reach a status: a transport failure. Never names the address.
    class TransferError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    using DownloadURL = std::function<QCoro::Task<QUrl>(QString fileId)>;

    static inline const QString folderPath = QStringLiteral(".keldra/files");
    static constexpr qint64 unusedLifetime = 604800;
    // A row-count file is a small JSON object; a larger one is not read.
    static constexpr qint64 maxRowCountFileBytes = 65536;

    // The staging folder must be on the work folder's file system and out of the sandbox's reach.
    NotebookFileCache(QString workFolder, qint64 quotaBytes, QNetworkAccessManager* session, DownloadURL downloadURL,
                      QString stagingFolder);

    QString folder() const;
    QString path(const FileCellSnapshot& file) const;

    QCoro::Task<void> ensure(std::vector<FileCellSnapshot> files, QDateTime now) const;
    void removeUnused(const std::vector<FileCellSnapshot>& files, const QDateTime& now) const;
    std::optional<qint64> exactRowCount(const FileCellSnapshot& file) const;

    // Downloads go only to https, or to http on the loopback interface (the stand-in).
    static bool isTransferAddress(const QUrl& url);

private:
    QString workFolder_;
    qint64 quotaBytes_;
    QNetworkAccessManager* session_;
    DownloadURL downloadURL_;
    QString stagingFolder_;

    QCoro::Task<void> fetch(FileCellSnapshot file) const;
};

} // namespace sandcell
