#pragma once

#include <QString>
#include <QStringList>

namespace sandcell {

// The per-user folder that holds every socket between the host and the notebook machines.
struct SocketFolder {
    QString path;

    // path = root + "/keldra-nb-" + the user id.
    explicit SocketFolder(const QString& root);

    // $XDG_RUNTIME_DIR when set (private to the user), else "/tmp".
    static QString defaultRoot();

    QString proxySocket(const QString& session) const;
    QString kernelSocket(const QString& session) const;
    QString tunnelSocket(const QString& session, qint64 localPort) const;
    // Removes the session's proxy and kernel sockets; failures are ignored.
    void remove(const QString& session) const;
    // Makes the folder ours with mode 0700 and removes what an earlier run left in it; returns the
    // names removed. Throws FileError when the path is not a folder of this user.
    QStringList prepareAndSweep() const;

    bool operator==(const SocketFolder&) const = default;
};

} // namespace sandcell
