#pragma once

#include <QCoroTask>
#include <QString>

namespace keldra {

struct ImportUploadAuthorization;

// Sends the staged file to the address the backend authorised, streamed from disk, with the
// method and content type it named and none of the backend's credentials. Throws URLError:
// badURL when the address is not one storage transfers go to (nothing is sent), badServerResponse
// for an error status or no HTTP reply, or the transfer's own failure.
QCoro::Task<void> uploadImportFile(QString path, ImportUploadAuthorization authorization);

} // namespace keldra
