/*
 * Fetches a model into a staging file, has its digest taken on a worker thread and renames it into
 * place. Control runs from download through startTask, onFinished and checkStaging to
 * placeStaging; a failure once the download has begun ends in fail. isDownloading_ covers that
 * whole path, hashing included. downloadTask_ and checking_ name the reply and the digest that
 * still count, and callbacks from others are dropped.
 */
#include "speech/WhisperModelManager.h"

#include "core/AppStorageRoots.h"
#include "core/BundleInfo.h"
#include "core/PrivateFiles.h"
#include "platform/FileDigest.h"
#include "platform/FileManager.h"
#include "platform/NetworkAccess.h"
#include "platform/URLError.h"
#include "platform/URLSession.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstdio>

namespace keldra {

namespace {

// A reply without a status counts as 0, hence as no success.
bool isSuccess(const Transfer& transfer)
{
    const int status = transfer.statusCode().value_or(0);
    return status >= 200 && status < 300;
}

// The staging file's digest, or why it could not be read.
struct StagedModelDigest {
    std::optional<QString> sha256;
    QString readError;
};

// Runs on the worker thread and touches no member of the manager. A read error is turned into text
// here, so it reaches placeStaging as a value and not as an exception out of the future.
StagedModelDigest stagedModelDigest(const QString& path)
{
    try {
        return {fileSha256Hex(path), {}};
    } catch (const FileSystemError& error) {
        return {std::nullopt, error.userMessage()};
    }
}

} // namespace

WhisperModelManager::WhisperModelManager(std::optional<QString> modelsDirectory, QObject* parent)
    : QObject(parent)
    , modelsDirectory_(std::move(modelsDirectory))
{
}

WhisperModelManager::~WhisperModelManager()
{
    // A worker still hashing has its own copy of the path, so it can finish after the manager is
    // gone.
    cancelDownload();
}

WhisperModelManager& WhisperModelManager::shared()
{
    // Never deleted, so its destructor does not run at program exit.
    static WhisperModelManager* manager = new WhisperModelManager(defaultModelsDirectory());
    return *manager;
}

QString WhisperModelManager::defaultModelsDirectory()
{
    const QString identifier = BundleInfo::shared()
                                   .string(QStringLiteral("CFBundleIdentifier"))
                                   .value_or(QString::fromLatin1(AppStorageRoots::fallbackBundleIdentifier));
    return QDir(AppStorageRoots::shared().applicationSupport).filePath(identifier + QStringLiteral("/models"));
}

std::optional<QString> WhisperModelManager::modelPath(const WhisperModel& model) const
{
    // The id must be in the catalogue before it becomes part of a path. download, isDownloaded and
    // deleteModel all rely on this check.
    if (!modelsDirectory_ || !WhisperModel::withId(model.id)) {
        return std::nullopt;
    }
    return QDir(*modelsDirectory_).filePath(model.fileName());
}

QString WhisperModelManager::stagingPath(const QString& fileName) const
{
    // Needs a models folder: callers reach this only after modelPath has given a path. Only the
    // last suffix is swapped, so ggml-base.bin is staged as ggml-base.tmp.
    return QDir(*modelsDirectory_).filePath(QFileInfo(fileName).completeBaseName() + QStringLiteral(".tmp"));
}

bool WhisperModelManager::isDownloaded(const WhisperModel& model) const
{
    const std::optional<QString> path = modelPath(model);
    // Existence is enough, because placeStaging gives a file this name only after its digest
    // matched.
    return path && QFileInfo::exists(*path);
}

bool WhisperModelManager::isDownloading(const WhisperModel& model) const
{
    return isDownloading_ && downloadingModelId_ == model.id;
}

void WhisperModelManager::download(WhisperModel model)
{
    // A request during another download is ignored without an error text; it is not queued.
    if (isDownloading_ || !modelPath(model)) {
        return;
    }
    if (!PrivateFiles::makeFolder(*modelsDirectory_)) {
        downloadError_ = QStringLiteral("Failed to create models directory: could not create %1").arg(*modelsDirectory_);
        emit changed();
        return;
    }
    downloadError_.reset();
    isDownloading_ = true;
    downloadingModelId_ = model.id;
    downloadProgress_ = 0;
    // The state is set beforehand because startTask may call fail, which clears it again;
    // changed() then goes out twice, both times with nothing running.
    startTask(model);
    emit changed();
}

void WhisperModelManager::startTask(const WhisperModel& model)
{
    const QString staging = stagingPath(model.fileName());
    QFile::remove(staging);
    staging_ = std::make_unique<QFile>(staging);
    if (!PrivateFiles::open(*staging_, QIODevice::WriteOnly)) {
        const QString error = staging_->errorString();
        staging_.reset();
        fail(QStringLiteral("Failed to save model: ") + error);
        return;
    }
    if (!session_) {
        session_ = makeNetworkClient();
    }
    auto* reply = new NetworkReply(session_->start(NetworkRequest{.url = model.downloadURL}), this);
    // Name and digest travel with the reply, so the finished file is checked against the entry it
    // was started from even if the hub settings change meanwhile.
    reply->setProperty("fileName", model.fileName());
    reply->setProperty("sha256", model.sha256);
    connect(reply, &NetworkReply::readyRead, this, [this, reply] {
        // After a cancel the pointer no longer matches, so late bytes of an old reply cannot land
        // in a newer staging file.
        if (reply == downloadTask_ && staging_) {
            staging_->write(reply->transfer().readAll());
        }
    });
    connect(reply, &NetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        if (reply == downloadTask_) {
            onProgress(received, total);
        }
    });
    connect(reply, &NetworkReply::finished, this, [this, reply] { onFinished(reply); });
    downloadTask_ = reply;
}

void WhisperModelManager::onProgress(qint64 received, qint64 total)
{
    // Without a known total the progress keeps its last value, and nothing is divided by zero.
    // With one, 71,000,000 of 142,000,000 bytes gives 0.5.
    if (total < 1) {
        return;
    }
    downloadProgress_ = double(received) / double(total);
    emit changed();
}

void WhisperModelManager::onFinished(NetworkReply* reply)
{
    // Deferred, as this runs inside the reply's own signal, and placed before the check so that
    // cancelled replies are freed too.
    reply->deleteLater();
    if (reply != downloadTask_) {
        return; // cancelled: cancelDownload() has reset everything
    }
    Transfer& transfer = reply->transfer();
    if (transfer.error() != TransferError::none) {
        fail(transfer.errorString());
        return;
    }
    // Takes what arrived since the last readyRead; the size tests below need the whole body in the
    // file.
    staging_->write(transfer.readAll());
    if (endedBeforeAnnouncedLength(transfer.headers(), staging_->size())) {
        fail(URLError(URLError::Code::networkConnectionLost).userMessage());
        return;
    }
    // An empty body is refused even with status 200, and the text then reads "HTTP 200, 0 bytes".
    if (!isSuccess(transfer) || staging_->size() == 0) {
        fail(QStringLiteral("Failed to save model: the server sent no model (HTTP %1, %2 bytes)")
                 .arg(transfer.statusCode().value_or(0))
                 .arg(staging_->size()));
        return;
    }
    checkStaging(reply->property("fileName").toString(), reply->property("sha256").toString());
}

// A model file is hundreds of megabytes: its digest is taken on a worker thread while the download
// still counts as running, so that no other download starts and a cancel still discards it.
void WhisperModelManager::checkStaging(const QString& fileName, const QString& sha256)
{
    // The worker opens the file by its path, so buffered bytes must be written out first. A late
    // write error, such as a full disk, can show up here.
    if (!staging_->flush()) {
        fail(QStringLiteral("Failed to save model: ") + staging_->errorString());
        return;
    }
    staging_->close();
    auto* watcher = new QFutureWatcher<StagedModelDigest>(this);
    checking_ = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, fileName, sha256] {
        watcher->deleteLater();
        if (watcher != checking_) {
            return; // cancelled while the digest was taken
        }
        checking_.clear();
        const StagedModelDigest digest = watcher->result();
        placeStaging(fileName, sha256, digest.sha256, digest.readError);
    });
    // Set only after the connection, since a task that ended before it could have its finished
    // signal missed.
    watcher->setFuture(QtConcurrent::run(stagedModelDigest, staging_->fileName()));
}

void WhisperModelManager::placeStaging(const QString& fileName, const QString& expected,
                                       const std::optional<QString>& digest, const QString& readError)
{
    if (!digest) {
        fail(QStringLiteral("Failed to save model: ") + readError);
        return;
    }
    // An entry without a digest is refused, never waved through. Case is ignored because a
    // configured digest may use capital hex letters.
    if (expected.isEmpty() || digest->compare(expected, Qt::CaseInsensitive) != 0) {
        fail(QStringLiteral("Failed to save model: the downloaded file is not the published model (its SHA-256 "
                            "digest differs), so it was discarded. Try the download again."));
        return;
    }
    // One rename over the earlier file: it is there until the checked file takes its place.
    const QString destination = QDir(*modelsDirectory_).filePath(fileName);
    // QFile::rename refuses an existing destination, while std::rename replaces it on POSIX
    // systems. Both paths are in the models folder.
    if (std::rename(QFile::encodeName(staging_->fileName()).constData(), QFile::encodeName(destination).constData())
        != 0) {
        fail(QStringLiteral("Failed to save model: ")
             + FileSystemError(FileSystemError::Operation::move, errno, destination).userMessage());
        return;
    }
    // The staging name no longer exists; dropping the object leaves a later cancel nothing to
    // remove.
    staging_.reset();
    downloadProgress_ = 1.0;
    endDownload();
}

// The progress stays where it stopped until the next download or a cancel sets it to 0.
void WhisperModelManager::fail(const QString& error)
{
    if (staging_) {
        staging_->remove();
        staging_.reset();
    }
    downloadError_ = error;
    endDownload();
}

// Leaves error and progress alone, so a listener can tell success (1.0 and no error) from failure.
void WhisperModelManager::endDownload()
{
    isDownloading_ = false;
    downloadingModelId_.reset();
    downloadTask_.clear();
    emit changed();
}

void WhisperModelManager::cancelDownload()
{
    NetworkReply* reply = downloadTask_;
    // Cleared before abort(), which may report the end at once: onFinished then sees a reply that
    // no longer counts and merely frees it.
    downloadTask_.clear();
    checking_.clear();
    if (reply) {
        reply->transfer().abort();
    }
    if (staging_) {
        staging_->remove();
        staging_.reset();
    }
    const bool wasDownloading = isDownloading_;
    isDownloading_ = false;
    downloadingModelId_.reset();
    downloadProgress_ = 0;
    // Emitted last, when all state is reset, so a listener may start a new download from its slot.
    // Without a running download there is no signal.
    if (wasDownloading) {
        emit changed();
    }
}

void WhisperModelManager::deleteModel(const WhisperModel& model)
{
    // Changes none of the download state, so changed() is not emitted.
    if (const std::optional<QString> path = modelPath(model)) {
        QFile::remove(*path);
        QFile::remove(stagingPath(model.fileName()));
    }
}

} // namespace keldra
