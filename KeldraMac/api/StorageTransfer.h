#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QFile;
class QSaveFile;

namespace keldra {

class URLSession;

// Transfers to and from the storage addresses the backend hands out. They go through a session of
// their own, with none of the API's headers or credentials and none of its connections, and never
// follow a redirect: the bytes go to the checked address or nowhere.
namespace storage_transfer {

// A storage address the program sends to or reads from: https, or http to a loopback host (the
// stand-in backend). None for anything else: a file: address would write over the user's files.
std::optional<QUrl> transferAddress(const QString& text);

// A content type with control characters would split the request's head.
bool isHeaderSafe(const QString& value);

// The session every storage transfer goes through.
URLSession& session();

// PUTs the file's bytes as they are read from it; answers the HTTP status (0 without one). The
// timer restarts whenever bytes move. Transfer failures throw URLError.
QCoro::Task<int> putFile(QUrl address, std::unique_ptr<QFile> file, QByteArray contentType,
                         std::chrono::seconds idleTimeout);
// The same with the method the address was authorised for.
QCoro::Task<int> sendFile(QUrl address, QByteArray method, std::unique_ptr<QFile> file, QByteArray contentType,
                          std::chrono::seconds idleTimeout);

// GETs the address into the open file, writing the body only when the status is 200; answers the
// status (0 without one). Transfer and write failures throw.
QCoro::Task<int> downloadInto(QUrl address, QSaveFile& file, std::chrono::seconds idleTimeout);

} // namespace storage_transfer

} // namespace keldra
