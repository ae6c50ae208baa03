#pragma once

#include "speech/WhisperModel.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>


namespace keldra {

class NetworkClient;
class NetworkReply;

// Downloads the catalogue's speech models into the models folder, one at a time, with progress,
// cancellation and an error text for the user. Main thread only. A file only takes the model's
// name once the server answered with success and a body that has the catalogue's SHA-256 (hashed
// on a worker thread): an error page, an empty answer or a wrong file is refused and its staging
// file removed, and an earlier file of the model stays until a checked one replaces it in one
// rename.
class WhisperModelManager : public QObject {
    Q_OBJECT

public:
    explicit WhisperModelManager(std::optional<QString> modelsDirectory, QObject* parent = nullptr);
    ~WhisperModelManager() override;

    // The program's manager, over the application-support folder.
    static WhisperModelManager& shared();
    // "models" under the bundle identifier's folder of the application-support root (which itself
    // ends in that identifier).
    static QString defaultModelsDirectory();

    const std::optional<QString>& modelsDirectory() const { return modelsDirectory_; }
    // The model's file; none without a models folder or for a model outside the catalogue.
    std::optional<QString> modelPath(const WhisperModel& model) const;
    bool isDownloaded(const WhisperModel& model) const;
    bool isDownloading(const WhisperModel& model) const;

    void download(WhisperModel model);
    void cancelDownload();
    // Removes the model's file and staging file; failures (no file) are ignored.
    void deleteModel(const WhisperModel& model);

    double downloadProgress() const { return downloadProgress_; }
    bool isDownloading() const { return isDownloading_; }
    const std::optional<QString>& downloadError() const { return downloadError_; }
    const std::optional<QString>& downloadingModelId() const { return downloadingModelId_; }

signals:
    // Any of the download state changed.
    void changed();

private:
    QString stagingPath(const QString& fileName) const;
    void startTask(const WhisperModel& model);
    void onProgress(qint64 received, qint64 total);
    void onFinished(NetworkReply* reply);
    void checkStaging(const QString& fileName, const QString& sha256);
    void placeStaging(const QString& fileName, const QString& expected, const std::optional<QString>& digest,
                      const QString& readError);
    void fail(const QString& error);
    void endDownload();

    std::optional<QString> modelsDirectory_;
    double downloadProgress_ = 0;
    bool isDownloading_ = false;
    std::optional<QString> downloadError_;
    std::optional<QString> downloadingModelId_;
    QPointer<NetworkReply> downloadTask_;
    // The digest being taken of the finished download; cleared by a cancel.
    QPointer<QObject> checking_;
    std::unique_ptr<NetworkClient> session_;
    std::unique_ptr<QFile> staging_;
};

} // namespace keldra
