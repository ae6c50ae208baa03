/*
 * Describes a sandbox as one value: the command it runs, its environment, mounts and relays.
 * make() fills the plain fields and leaves the three lists to helpers that share no state, so
 * their order does not matter. The helpers must agree on guest paths, though: the environment
 * names the same pip cache folder and socket paths that the mounts and relays put in place.
 * Nothing is mounted or connected here.
 */
#include "sandcell/SandboxConfiguration.h"

#include <QUuid>

namespace sandcell {

namespace {

QStringList sandboxEnvironment(const KernelSessionSetup& setup, const QString& runtimeVersion)
{
    const QString proxy = QStringLiteral("http://127.0.0.1:3128");
    QStringList environment{
        QStringLiteral("PATH=/usr/local/bin:/usr/local/sbin:/usr/bin:/usr/sbin:/bin:/sbin"),
        QStringLiteral("HOME=/home/keldra"),
        QStringLiteral("PYTHONUNBUFFERED=1"),
        QStringLiteral("KELDRA_KERNEL_SOCK=") + SandboxConfiguration::guestKernelSocket,
        QStringLiteral("KELDRA_PROXY_SOCK=") + SandboxConfiguration::guestProxySocket,
    };
    // Both spellings are set because programs differ in which one they read.
    for (const char* name : {"HTTP_PROXY", "HTTPS_PROXY", "http_proxy", "https_proxy"})
        environment.append(QString::fromLatin1(name) + QLatin1Char('=') + proxy);
    environment.append(QStringLiteral("NO_PROXY=localhost,127.0.0.1"));
    environment.append(QStringLiteral("no_proxy=localhost,127.0.0.1"));
    environment.append(QStringLiteral("KELDRA_RUNTIME_VERSION=") + runtimeVersion);
    // Tunnels on ports 5432 and 6379 give KELDRA_TUNNEL_PORTS=5432,6379; without tunnels the
    // variable is left out rather than set empty.
    if (!setup.tunnels.empty()) {
        QStringList ports;
        for (const KernelSessionSetup::Tunnel& tunnel : setup.tunnels)
            ports.append(QString::number(tunnel.localPort));
        environment.append(QStringLiteral("KELDRA_TUNNEL_PORTS=") + ports.join(QLatin1Char(',')));
    }
    if (setup.pipCache)
        environment.append(QStringLiteral("PIP_CACHE_DIR=") + KernelSessionSetup::pipCachePath);
    return environment;
}

std::vector<SandboxConfiguration::Mount> sandboxMounts(const KernelSessionSetup& setup,
                                                       const SandboxConfiguration::Paths& paths)
{
    std::vector<SandboxConfiguration::Mount> mounts{{paths.work, QStringLiteral("/work"), false},
                                                    {paths.out, QStringLiteral("/keldra/out"), false}};
    // A share named sales appears read-only at /data/sales, so two shares of one name would claim
    // the same destination.
    for (const KernelSessionSetup::Share& share : setup.shares)
        mounts.push_back({share.source, QStringLiteral("/data/") + share.name, true});
    if (setup.pipCache)
        mounts.push_back({*setup.pipCache, KernelSessionSetup::pipCachePath, false});
    return mounts;
}

std::vector<SandboxConfiguration::Relay> sandboxRelays(const KernelSessionSetup& setup,
                                                       const SandboxConfiguration::Paths& paths)
{
    using Relay = SandboxConfiguration::Relay;
    const auto id = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
    // Source and destination follow the direction: the host's path comes first on the way into the
    // guest and second on the way out.
    std::vector<Relay> relays{
        {id(), Relay::Direction::intoGuest, paths.proxySocket, SandboxConfiguration::guestProxySocket},
        {id(), Relay::Direction::outOfGuest, SandboxConfiguration::guestKernelSocket, paths.kernelSocket},
    };
    // Tunnels and sockets are paired by index, so both lists must be in the same order. The
    // shorter one ends the loop: three tunnels with two sockets give two relays.
    for (std::size_t i = 0; i < setup.tunnels.size() && i < paths.tunnelSockets.size(); ++i)
        relays.push_back({id(), Relay::Direction::intoGuest, paths.tunnelSockets[i],
                          KernelSessionSetup::tunnelSocketPath(setup.tunnels[i].localPort)});
    return relays;
}

} // namespace

SandboxConfiguration SandboxConfiguration::make(const KernelSessionSetup& setup, const QString& runtimeVersion,
                                                const Paths& paths, qint64 cpus, quint64 memoryBytes)
{
    SandboxConfiguration configuration;
    configuration.cpus = cpus;
    configuration.memoryBytes = memoryBytes;
    configuration.arguments = {QStringLiteral("keldra-kernel-bridge")};
    configuration.workingDirectory = QStringLiteral("/work");
    configuration.environment = sandboxEnvironment(setup, runtimeVersion);
    configuration.mounts = sandboxMounts(setup, paths);
    configuration.relays = sandboxRelays(setup, paths);
    return configuration;
}

} // namespace sandcell
