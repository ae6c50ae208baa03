#pragma once

#include "sandcell/ResolvedAddress.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace sandcell {

// A notebook machine's only way out: an HTTP CONNECT proxy that opens tunnels to port 443 of
// allowlisted host names that resolve to public addresses.
class AllowlistProxy {
public:
    struct ConnectRequest {
        QString host;
        std::uint16_t port = 0;
        bool operator==(const ConnectRequest&) const = default;
    };
    struct ParseError {
        struct Malformed {
            QString reason;
            bool operator==(const Malformed&) const = default;
        };
        struct Method {
            QString method;
            bool operator==(const Method&) const = default;
        };
        std::variant<Malformed, Method> value;
        bool operator==(const ParseError&) const = default;
    };
    struct Decision {
        struct Allowed {
            QString host;
            QString address;
            bool operator==(const Allowed&) const = default;
        };
        struct Refused {
            std::optional<QString> host;
            int status = 0;
            QString reason;
            bool operator==(const Refused&) const = default;
        };
        std::variant<Allowed, Refused> value;
        bool operator==(const Decision&) const = default;
    };
    struct Limits {
        int maxConnections = 32;
        qint64 maxBytes = qint64{10} << 30;
        double headerTimeout = 10;
        double connectTimeout = 10;
        double idleTimeout = 300;
        int maxHeaderBytes = 8192;
    };
    using Resolver = std::function<std::vector<ResolvedAddress>(const QString& host, std::uint16_t port)>;
    using IsUsable = std::function<bool(const ResolvedAddress&)>;
    using OnDecision = std::function<void(const Decision&)>;

    // What screening a request head ends in: a refusal to write and report, or the host with the
    // usable addresses to try in order.
    struct Refusal {
        int status = 0;
        QString text;
        Decision decision;
        bool operator==(const Refusal&) const = default;
    };
    struct Admission {
        QString host;
        std::vector<ResolvedAddress> addresses;
        bool operator==(const Admission&) const = default;
    };

    // The package index and the host of its files, reachable from every notebook.
    static inline const std::vector<QString> defaultHosts{QStringLiteral("pypi.org"),
                                                          QStringLiteral("files.pythonhosted.org")};

    AllowlistProxy(QString path, const std::vector<QString>& allowedHosts, Limits limits, Resolver resolver,
                   IsUsable isUsable, OnDecision onDecision);

    const QString& path() const { return path_; }
    const Limits& limits() const { return limits_; }

    static std::variant<ConnectRequest, ParseError> parse(const QByteArray& head);
    static bool isValidHostname(const QString& host);
    bool isAllowed(const QString& host) const;
    // getaddrinfo's answers in order; empty on any failure.
    static std::vector<ResolvedAddress> systemResolve(const QString& host, std::uint16_t port);

    // The checks from parsing to the usable addresses, with the resolver and isUsable.
    std::variant<Refusal, Admission> screen(const QByteArray& head) const;

    static QByteArray refusalReply(int status, const QString& text);
    static QByteArray acceptanceReply();

private:
    QString path_;
    Limits limits_;
    std::vector<QString> allowlist_;
    Resolver resolver_;
    IsUsable isUsable_;
    OnDecision onDecision_;
};

} // namespace sandcell
