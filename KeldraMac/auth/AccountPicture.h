#pragma once

#include <QByteArray>
#include <QImage>
#include <QUrl>

class QObject;

namespace keldra {

class NetworkReply;

// The rules every account picture download follows: https only (the scheme compared in lower
// case), at most five redirects and none to a less safe scheme, at most maximumBytes whether
// announced or received, and a decoder that refuses pictures claiming more memory than a small file
// should need. Whether the status matters is the caller's choice.
class AccountPicture {
public:
    static constexpr qint64 maximumBytes = 5 * 1024 * 1024;

    static bool isLoadable(const QUrl& url);
    // Plain http to 127.0.0.1 too, for tests against the local stand-in.
    static void allowLoopbackHTTPForTesting(bool allow);

    // Starts the download, through one client for every picture that the application owns.
    static NetworkReply* get(const QUrl& url, QObject* parent = nullptr);
    // Appends what arrived; aborts the reply once the announced or received size passes the cap.
    static void readChunk(NetworkReply& reply, QByteArray& received);
    // The whole body of a finished reply within the cap, whatever its status; nothing when the
    // transfer failed.
    static QByteArray body(NetworkReply& reply, QByteArray received);
    // The same for a 2xx status only.
    static QByteArray acceptedBody(NetworkReply& reply, QByteArray received);
    // An image reader's allocation limit in megabytes applied; a null image when it cannot decode.
    static QImage decode(const QByteArray& bytes, QSize scaledToFill = {});
};

} // namespace keldra
