#pragma once

#include "api/APIClient.h"
#include "api/models/FileUploadResponse.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>

namespace keldra {

// Files sent for the backend to read: its extracted text comes back in the reply.
class FileUploadEndpoints {
public:
    // Extraction of a long document takes a while.
    static constexpr std::chrono::seconds extractionTimeout{120};

    explicit FileUploadEndpoints(APIClient client) : client_(std::move(client)) {}

    // A multipart form with "userId", a new "transcriptId", "purpose" "chat" and "indexInRag"
    // "false", then the file. Not repeated after a network failure. With an owner, the request is
    // aborted once the owner is gone.
    QCoro::Task<FileUploadResponse> uploadForChat(QString userId, QByteArray data, QString filename, QString mimeType,
                                                  QObject* owner = nullptr) const;

private:
    APIClient client_;
};

} // namespace keldra
