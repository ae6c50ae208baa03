#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace sandcell {

// Downloads the address into the file at the path (made or emptied first), from byte `from` on
// when it is positive; redirects are followed only to transfer addresses. Returns the HTTP status.
// Throws NotebookFileCache::TransferError when no status came, a POSIX error when the file cannot
// be written.
QCoro::Task<int> downloadToFile(QNetworkAccessManager* session, QUrl url, QString path, qint64 from = 0);

} // namespace sandcell
