#include "speech/WhisperModelManager.h"

#include "core/AppStorageRoots.h"
#include "core/BundleInfo.h"
#include "core/PrivateFiles.h"
#include "platform/URLError.h"
#include "platform/URLSession.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace keldra {

namespace {

bool isSuccess(const QNetworkReply& reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

} // namespace

WhisperModelManager::WhisperModelManager(std::optional<QString> modelsDirectory, QObject* parent)
    : QObject(parent)
    , modelsDirectory_(std::move(modelsDirectory))
{
}

WhisperModelManager::~WhisperModelManager()
{
    cancelDownload();
}

WhisperModelManager& WhisperModelManager::shared()
{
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
    if (!modelsDirectory_ || !WhisperModel::withId(model.id)) {
        return std::nullopt;
    }
    return QDir(*modelsDirectory_).filePath(model.fileName());
}

QString WhisperModelManager::stagingPath(const QString& fileName) const
{
    return QDir(*modelsDirectory_).filePath(QFileInfo(fileName).completeBaseName() + QStringLiteral(".tmp"));
}

bool WhisperModelManager::isDownloaded(const WhisperModel& model) const
{
    const std::optional<QString> path = modelPath(model);
    return path && QFileInfo::exists(*path);
}

bool WhisperModelManager::isDownloading(const WhisperModel& model) const
{
    return isDownloading_ && downloadingModelId_ == model.id;
}

void WhisperModelManager::download(const WhisperModel& model)
{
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
        session_ = new QNetworkAccessManager(this);
    }
    QNetworkReply* reply = session_->get(QNetworkRequest(model.downloadURL));
    reply->setProperty("fileName", model.fileName());
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply == downloadTask_ && staging_) {
            staging_->write(reply->readAll());
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        if (reply == downloadTask_) {
            onProgress(received, total);
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
    downloadTask_ = reply;
}

void WhisperModelManager::onProgress(qint64 received, qint64 total)
{
    if (total < 1) {
        return;
    }
    downloadProgress_ = double(received) / double(total);
    emit changed();
}

void WhisperModelManager::onFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != downloadTask_) {
        return; // cancelled: cancelDownload() has reset everything
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(reply->errorString());
        return;
    }
    staging_->write(reply->readAll());
    if (endedBeforeAnnouncedLength(*reply, staging_->size())) {
        fail(URLError(URLError::Code::networkConnectionLost).userMessage());
        return;
    }
    if (!isSuccess(*reply) || staging_->size() == 0) {
        fail(QStringLiteral("Failed to save model: the server sent no model (HTTP %1, %2 bytes)")
                 .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
                 .arg(staging_->size()));
        return;
    }
    saveStaging(reply);
}

void WhisperModelManager::saveStaging(QNetworkReply* reply)
{
    const QString destination = QDir(*modelsDirectory_).filePath(reply->property("fileName").toString());
    const bool flushed = staging_->flush();
    staging_->close();
    QFile::remove(destination);
    if (!flushed || !staging_->rename(destination)) {
        fail(QStringLiteral("Failed to save model: ") + staging_->errorString());
        return;
    }
    staging_.reset();
    downloadProgress_ = 1.0;
    endDownload();
}

void WhisperModelManager::fail(const QString& error)
{
    if (staging_) {
        staging_->remove();
        staging_.reset();
    }
    downloadError_ = error;
    endDownload();
}

void WhisperModelManager::endDownload()
{
    isDownloading_ = false;
    downloadingModelId_.reset();
    downloadTask_.clear();
    emit changed();
}

void WhisperModelManager::cancelDownload()
{
    QNetworkReply* reply = downloadTask_;
    downloadTask_.clear();
    if (reply) {
        reply->abort();
    }
    if (staging_) {
        staging_->remove();
        staging_.reset();
    }
    const bool wasDownloading = isDownloading_;
    isDownloading_ = false;
    downloadingModelId_.reset();
    downloadProgress_ = 0;
    if (wasDownloading) {
        emit changed();
    }
}

void WhisperModelManager::deleteModel(const WhisperModel& model)
{
    if (const std::optional<QString> path = modelPath(model)) {
        QFile::remove(*path);
        QFile::remove(stagingPath(model.fileName()));
    }
}

} // namespace keldra
