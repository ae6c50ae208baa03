#pragma once

#include <QString>

#include <QtGlobal>
#include <optional>
#include <vector>

namespace sandcell {

// What a notebook's machine is booted with.
struct KernelSessionSetup {
    struct Share {
        QString name;
        // Host folder, seen in the machine at "/data/" + name.
        QString source;
        bool operator==(const Share&) const = default;
    };
    struct Tunnel {
        qint64 localPort = 0;
        QString host;
        qint64 port = 0;
        bool operator==(const Tunnel&) const = default;
    };

    std::vector<Share> shares;
    std::vector<QString> allowedHosts;
    std::vector<Tunnel> tunnels;
    std::optional<QString> pipCache;

    // Where the machine sees the package cache.
    static inline const QString pipCachePath = QStringLiteral("/keldra/pip-cache");
    // No shares, hosts, tunnels or cache.
    static const KernelSessionSetup& empty();
    // The machine's end of one tunnel: "/tmp/keldra-tunnel-" + port + ".sock".
    static QString tunnelSocketPath(qint64 localPort);
    // A share name becomes a folder name in the machine: 1 to 64 ASCII letters, digits, "-", "_".
    static bool isValidShareName(const QString& name);

    // Why the machine cannot be booted with this setup: a share name that is not valid or is
    // repeated, a tunnel port outside 1-65535, a local port repeated or the proxy's 3128. None
    // when it can.
    std::optional<QString> problem() const;

    bool operator==(const KernelSessionSetup&) const = default;
};

} // namespace sandcell
