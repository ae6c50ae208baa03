#pragma once

#include "sandcell/KernelSessionSetup.h"

#include <QString>
#include <QStringList>

#include <QtGlobal>
#include <vector>

namespace sandcell {

// What a notebook's sandbox is started with: its process, environment, folders and sockets.
struct SandboxConfiguration {
    struct Mount {
        QString source;
        QString destination;
        bool readOnly = false;
        bool operator==(const Mount&) const = default;
    };
    // A unix socket carried across the sandbox's edge. Into the guest: connections made on the
    // destination inside reach the host socket at the source. Out of the guest: connections made
    // on the host at the destination reach the socket the guest serves at the source.
    struct Relay {
        enum class Direction { intoGuest, outOfGuest };
        QString id;
        Direction direction = Direction::intoGuest;
        QString source;
        QString destination;
        bool operator==(const Relay&) const = default;
    };
    // The host sockets and folders of one start.
    struct Paths {
        QString work;
        QString out;
        QString proxySocket;
        QString kernelSocket;
        // One per tunnel of the setup, in setup order.
        std::vector<QString> tunnelSockets;
    };

    qint64 cpus = 0;
    quint64 memoryBytes = 0;
    QStringList arguments;
    QString workingDirectory;
    QStringList environment;
    std::vector<Mount> mounts;
    std::vector<Relay> relays;

    static inline const QString guestKernelSocket = QStringLiteral("/tmp/keldra-kernel.sock");
    static inline const QString guestProxySocket = QStringLiteral("/tmp/keldra-proxy.sock");

    static SandboxConfiguration make(const KernelSessionSetup& setup, const QString& runtimeVersion, const Paths& paths,
                                     qint64 cpus, quint64 memoryBytes);
};

} // namespace sandcell
