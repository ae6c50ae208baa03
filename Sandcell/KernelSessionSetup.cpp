/*
 * Checks the shared folders and tunnels of a session and reports the first problem as a sentence,
 * or nothing when all pass. Folders are checked before tunnels and each list in its own order, so
 * a setup with several mistakes shows them one call at a time. With no folders and no tunnels it
 * passes.
 */
#include "sandcell/KernelSessionSetup.h"

#include <algorithm>
#include <set>

namespace sandcell {

namespace {

bool isSetupNameCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
}

bool isTCPPort(qint64 port)
{
    return port >= 1 && port <= 65535;
}

// The guest's forwarder to the egress proxy listens there.
constexpr qint64 proxyGuestPort = 3128;

} // namespace

const KernelSessionSetup& KernelSessionSetup::empty()
{
    static const KernelSessionSetup none;
    return none;
}

QString KernelSessionSetup::tunnelSocketPath(qint64 localPort)
{
    return QStringLiteral("/tmp/keldra-tunnel-") + QString::number(localPort) + QStringLiteral(".sock");
}

bool KernelSessionSetup::isValidShareName(const QString& name)
{
    // With neither dots nor slashes allowed, a valid name cannot be ".." or span folders. An empty
    // name fails, and 64 characters pass while 65 fail.
    return !name.isEmpty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), isSetupNameCharacter);
}

std::optional<QString> KernelSessionSetup::problem() const
{
    std::set<QString> names;
    for (const Share& share : shares) {
        // Validity comes first, so the duplicate message below can quote the name whole, while
        // this one cuts a name of unknown length.
        if (!isValidShareName(share.name))
            return QStringLiteral("The shared folder name \"%1\" may hold only letters, digits, \"-\" and \"_\", at most 64.")
                .arg(share.name.left(80));
        if (!names.insert(share.name).second)
            return QStringLiteral("Two shared folders are named \"%1\".").arg(share.name);
    }
    for (const Tunnel& tunnel : tunnels) {
        // The guest listens on the local port; the remote one is clamped when relayed.
        if (!isTCPPort(tunnel.localPort))
            return QStringLiteral("The tunnel to %1 has a port outside 1-65535.").arg(tunnel.host.left(255));
        if (tunnel.localPort == proxyGuestPort)
            return QStringLiteral("The tunnel to %1 uses port 3128, which the notebook's proxy needs.").arg(tunnel.host.left(255));
    }
    return std::nullopt;
}

} // namespace sandcell
