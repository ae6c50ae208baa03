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

    bool operator==(const KernelSessionSetup&) const = default;
};

} // namespace sandcell
