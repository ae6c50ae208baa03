#include "api/catalog/ImportUpload.h"

#include "api/StorageTransfer.h"
#include "api/models/ImportRequests.h"
#include "platform/URLError.h"

#include <QFile>

namespace keldra {

namespace {

// A large file over a slow line moves in bursts; only silence this long ends the upload.
constexpr std::chrono::seconds importUploadIdleTimeout{600};

} // namespace

QCoro::Task<void> uploadImportFile(QString path, ImportUploadAuthorization authorization)
{
    // A file: or plain remote http address is refused: the former would write over a local file.
    const auto address = storage_transfer::transferAddress(authorization.url);
    if (!address)
        throw URLError(URLError::Code::badURL);
    if (!storage_transfer::isHeaderSafe(authorization.method) || authorization.method.isEmpty()
        || !storage_transfer::isHeaderSafe(authorization.contentType))
        throw URLError(URLError::Code::badServerResponse);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw URLError(URLError::Code::unknown);
    const int status = co_await storage_transfer::sendFile(*address, authorization.method.toUtf8(), std::move(file),
                                                           authorization.contentType.toUtf8(), importUploadIdleTimeout);
    if (status == 0 || status >= 400)
        throw URLError(URLError::Code::badServerResponse);
}

} // namespace keldra
