/*
 * Listens on a unix socket and forwards each connection to one fixed host and port. start() hands
 * admit() and carry() to serveFor(), which calls the first on the accept thread and the second on
 * a thread for each connection; they share the SocketServer, whose stopped state ends the relays.
 * start() needs the object to be held by a shared pointer, as forPort() makes it.
 */
#include "sandcell/TunnelRelay.h"

#include "SocketServer.h"
#include "sandcell/UnixSockets.h"

#include <algorithm>

#include <unistd.h>

namespace sandcell {

TunnelRelay::TunnelRelay(QString path, QString host, std::uint16_t port, double connectTimeout,
                         AllowlistProxy::Resolver resolver)
    : path_(std::move(path)), host_(std::move(host)), port_(port), connectTimeout_(connectTimeout),
      resolver_(resolver ? std::move(resolver) : AllowlistProxy::Resolver(AllowlistProxy::systemResolve)),
      server_(std::make_unique<SocketServer>())
{
}

// Harmless after an explicit stop(): the server then gives -1 and closeListening() returns at
// once.
TunnelRelay::~TunnelRelay()
{
    stop();
}

std::shared_ptr<TunnelRelay> TunnelRelay::forPort(QString path, QString host, qint64 port, double connectTimeout,
                                                  AllowlistProxy::Resolver resolver)
{
    // A bare cast would wrap 70000 to 4464; clamping gives 65535, and -1 becomes 0.
    const auto clamped = static_cast<std::uint16_t>(std::clamp<qint64>(port, 0, 65535));
    return std::make_shared<TunnelRelay>(std::move(path), std::move(host), clamped, connectTimeout, std::move(resolver));
}

void TunnelRelay::start()
{
    serveFor(shared_from_this(), *server_, path_, [](TunnelRelay& relay, int client) { return relay.admit(client); },
             [](TunnelRelay& relay, int client) { relay.carry(client); });
}

void TunnelRelay::stop()
{
    SocketServer::closeListening(server_->stop(), path_);
}

// With no connection limit, only a stopped server refuses. The refused socket must be closed here,
// as serveFor() leaves that to admit.
bool TunnelRelay::admit(int client)
{
    UnixSockets::noSigPipe(client);
    if (server_->admit(client, std::nullopt))
        return true;
    ::close(client);
    return false;
}

// Each connection resolves afresh; a destination that answers nowhere closes it without data.
void TunnelRelay::carry(int client)
{
    // The timeout applies to each address in turn, so three silent ones at 5 s can take 15 s.
    for (const ResolvedAddress& address : resolver_(host_, port_)) {
        const std::optional<int> upstream = address.connect(connectTimeout_);
        if (!upstream)
            continue;
        // No idle limit is set, so a quiet tunnel stays open. serveFor() closes the client and
        // holds the relay while this runs, which keeps `this` valid.
        const SocketRelay relay{[this] { return server_->isStopped(); }, {}, std::nullopt};
        relay.run(client, *upstream);
        ::close(*upstream);
        return;
    }
}

} // namespace sandcell
