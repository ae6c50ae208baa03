#pragma once

#include "sandcell/AllowlistProxy.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace sandcell {

class SocketServer;

// One tunnel of a notebook machine: every connection on its unix socket is joined to a fresh TCP
// connection to the tunnel's destination. The destination is the notebook setup's own, so no
// allowlist or address check applies. Hold it by shared pointer to start it.
class TunnelRelay : public std::enable_shared_from_this<TunnelRelay> {
public:
    TunnelRelay(QString path, QString host, std::uint16_t port, double connectTimeout,
                AllowlistProxy::Resolver resolver = {});
    ~TunnelRelay();
    TunnelRelay(const TunnelRelay&) = delete;
    TunnelRelay& operator=(const TunnelRelay&) = delete;

    // A relay for a setup's tunnel, its port clamped to 0-65535.
    static std::shared_ptr<TunnelRelay> forPort(QString path, QString host, qint64 port, double connectTimeout,
                                                AllowlistProxy::Resolver resolver = {});

    const QString& path() const { return path_; }
    const QString& host() const { return host_; }
    std::uint16_t port() const { return port_; }
    double connectTimeout() const { return connectTimeout_; }

    // Throws what UnixSockets::listen throws; std::bad_weak_ptr unless held by a shared pointer.
    void start();
    // Removes the socket file and cuts every open connection; for good.
    void stop();

private:
    bool admit(int client);
    void carry(int client);

    QString path_;
    QString host_;
    std::uint16_t port_;
    double connectTimeout_;
    AllowlistProxy::Resolver resolver_;
    std::unique_ptr<SocketServer> server_;
};

} // namespace sandcell
