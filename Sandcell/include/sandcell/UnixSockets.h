#pragma once

#include <QByteArray>
#include <QString>

#include <system_error>

namespace sandcell {

// Unix stream sockets on raw descriptors. Descriptors belong to whoever obtained them: nothing
// here closes one it handed out. Failures throw std::system_error in the generic category.
class UnixSockets {
public:
    UnixSockets() = delete;

    // The longest socket path in UTF-8 bytes, so that a terminating zero always fits.
    static constexpr int maxPathBytes = 103;

    static void ignoreSIGPIPE();
    // Linux has no SO_NOSIGPIPE: writeAll sends with MSG_NOSIGNAL instead, so this does nothing.
    static void noSigPipe(int fd);
    // Receive and send timeouts; 0 clears both. Failures are ignored.
    static void setTimeout(int fd, double seconds);
    static void writeAll(int fd, const QByteArray& bytes);
    // Replaces a stale file at the path; the socket file gets mode 0600.
    static int listen(const QString& path, int backlog);
    static int connect(const QString& path);

    // The error for an errno, with the fall-back when the number is 0.
    static std::system_error posixError(int number, int fallback);
};

} // namespace sandcell
