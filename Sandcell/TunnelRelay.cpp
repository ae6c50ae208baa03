#include "sandcell/TunnelRelay.h"

#include "SocketServer.h"
#include "sandcell/UnixSockets.h"

#include <thread>

#include <unistd.h>

namespace sandcell {

TunnelRelay::TunnelRelay(QString path, QString host, std::uint16_t port, double connectTimeout,
                         AllowlistProxy::Resolver resolver)
    : path_(std::move(path)), host_(std::move(host)), port_(port), connectTimeout_(connectTimeout),
      resolver_(resolver ? std::move(resolver) : AllowlistProxy::Resolver(AllowlistProxy::systemResolve)),
      server_(std::make_unique<SocketServer>())
{
}

TunnelRelay::~TunnelRelay()
{
    stop();
}

std::shared_ptr<TunnelRelay> TunnelRelay::forPort(QString path, QString host, qint64 port, double connectTimeout,
                                                  AllowlistProxy::Resolver resolver)
{
    if (port < 1 || port > 65535)
        return nullptr;
    return std::make_shared<TunnelRelay>(std::move(path), std::move(host), static_cast<std::uint16_t>(port), connectTimeout,
                                         std::move(resolver));
}

void TunnelRelay::start()
{
    const std::weak_ptr<TunnelRelay> weak = shared_from_this();
    UnixSockets::ignoreSIGPIPE();
    const int fd = UnixSockets::listen(path_, 64);
    server_->listening(fd);
    try {
        SocketServer::startAccepting(fd, [weak](int client) {
            const std::shared_ptr<TunnelRelay> self = weak.lock();
            if (!self) {
                ::close(client);
                return false;
            }
            return self->accepted(client);
        });
    } catch (const std::system_error&) {
        stop();
        throw;
    }
}

void TunnelRelay::stop()
{
    SocketServer::closeListening(server_->stop(), path_);
}

bool TunnelRelay::accepted(int client)
{
    UnixSockets::noSigPipe(client);
    if (!server_->admit(client, std::nullopt)) {
        ::close(client);
        return true;
    }
    std::thread([weak = weak_from_this(), client] {
        if (const std::shared_ptr<TunnelRelay> self = weak.lock())
            self->carry(client);
        if (const std::shared_ptr<TunnelRelay> self = weak.lock())
            self->server_->finish(client);
        ::close(client);
    }).detach();
    return true;
}

// Each connection resolves afresh; a destination that answers nowhere closes it without data.
void TunnelRelay::carry(int client)
{
    for (const ResolvedAddress& address : resolver_(host_, port_)) {
        const std::optional<int> upstream = address.connect(connectTimeout_);
        if (!upstream)
            continue;
        const SocketRelay relay{[this] { return server_->isStopped(); }, {}, std::nullopt};
        relay.run(client, *upstream);
        ::close(*upstream);
        return;
    }
}

} // namespace sandcell
