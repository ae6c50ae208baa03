/*
 * Serves CONNECT requests on a socket path and tunnels the accepted ones to allowlisted hosts on
 * port 443. Each client passes admit(), then handle(), which reads the request head, has screen()
 * parse and judge it, connects to one of the addresses screen() kept, and relays bytes both ways.
 * A refusal at any of these steps goes through refuse(), which answers the client and reports the
 * decision. The SocketServer holds the connection and byte counts that the tunnels share, so the
 * limits apply across them.
 */
#include "sandcell/AllowlistProxy.h"

#include "SocketServer.h"
#include "sandcell/UnixSockets.h"

#include <QStringList>

#include <cerrno>
#include <chrono>
#include <memory>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sandcell {

namespace {

using Proxy = AllowlistProxy;

Proxy::ParseError malformedHead(const char* reason)
{
    return {Proxy::ParseError::Malformed{QString::fromLatin1(reason)}};
}

// parse() relies on this: with plain ASCII, fromLatin1 maps each byte to one character, and the
// four bytes cut from the end are surely the blank line.
bool isPlainHeadText(const QByteArray& head)
{
    // Read as unsigned: char is unsigned on some targets, where a signed test would pass 0x80.
    for (const char byte : head) {
        const auto value = static_cast<unsigned char>(byte);
        if (value == 0 || value > 127)
            return false;
    }
    return head.endsWith("\r\n\r\n");
}

// Checks the name only, not the value. "Host: x" passes; a line without a colon, an empty name, a
// folded line starting with a space and "X_Id: 1" all fail.
bool isHeaderLine(const QString& line)
{
    const qsizetype colon = line.indexOf(u':');
    if (colon <= 0)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = line[i];
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-'))
            return false;
    }
    return true;
}

// Digits with at most one leading "+", within 1..65535.
std::optional<std::uint16_t> connectPort(const QString& text)
{
    const QString digits = text.startsWith(u'+') ? text.mid(1) : text;
    if (digits.isEmpty())
        return std::nullopt;
    unsigned value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c.unicode() - u'0');
        // Tested after each digit, so a long run of digits cannot overflow: value never exceeds
        // 65535 * 10 + 9. "65536" fails on its last digit, while "0443" gives 443.
        if (value > 65535)
            return std::nullopt;
    }
    if (value < 1)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

bool isHostLabel(const QString& label)
{
    if (label.isEmpty() || label.size() > 63 || label.startsWith(u'-') || label.endsWith(u'-'))
        return false;
    for (const QChar c : label) {
        // QChar::isDigit() also accepts the digits of other scripts; the last test keeps those
        // out.
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-') || c.unicode() > 127)
            return false;
    }
    return true;
}

// Pairs what the client is told with what is reported: the status goes into both, while `reason`
// goes only to the decision.
Proxy::Refusal proxyRefusal(int status, QString text, std::optional<QString> host, QString reason)
{
    return {status, std::move(text), {Proxy::Decision::Refused{std::move(host), status, std::move(reason)}}};
}

} // namespace

AllowlistProxy::AllowlistProxy(QString path, const std::vector<QString>& allowedHosts, Limits limits,
                               Resolver resolver, IsUsable isUsable, OnDecision onDecision)
    : path_(std::move(path)), limits_(limits), resolver_(resolver ? std::move(resolver) : Resolver(systemResolve)),
      isUsable_(std::move(isUsable)), onDecision_(std::move(onDecision)), server_(std::make_unique<SocketServer>())
{
    allowlist_.reserve(allowedHosts.size());
    // Kept in lower case, since isAllowed() lowers just the name it is asked about.
    for (const QString& host : allowedHosts)
        allowlist_.push_back(host.toLower());
}

AllowlistProxy::~AllowlistProxy()
{
    stop();
}

// shared_from_this() needs the proxy to be owned by a shared_ptr already, so it cannot be started
// from its constructor or as a plain local object.
void AllowlistProxy::start()
{
    serveFor(shared_from_this(), *server_, path_, [](AllowlistProxy& proxy, int client) { return proxy.admit(client); },
             [](AllowlistProxy& proxy, int client) { proxy.handle(client); });
}

void AllowlistProxy::stop()
{
    SocketServer::closeListening(server_->stop(), path_);
}

qint64 AllowlistProxy::totalBytes() const
{
    return server_->bytesCarried();
}

int AllowlistProxy::activeConnections() const
{
    return server_->openConnections();
}

bool AllowlistProxy::admit(int client)
{
    // Comes before the limit check because a refused client is written to as well, and it may have
    // hung up.
    UnixSockets::noSigPipe(client);
    if (server_->admit(client, limits_.maxConnections))
        return true;
    // The answer has to be written before the close. Only this path closes the client here;
    // handle() leaves its client open on every return.
    refuse(client, proxyRefusal(503, QStringLiteral("Too many connections"), std::nullopt, QStringLiteral("connection limit")));
    ::close(client);
    return false;
}

void AllowlistProxy::handle(int client)
{
    UnixSockets::setTimeout(client, limits_.headerTimeout);
    const std::optional<QByteArray> head = readRequestHead(client);
    if (!head) {
        refuse(client, proxyRefusal(400, QStringLiteral("Bad Request"), std::nullopt,
                                    QStringLiteral("no complete request within the limits")));
        return;
    }
    const auto screened = screen(*head);
    if (const auto* refusal = std::get_if<Refusal>(&screened)) {
        refuse(client, *refusal);
        return;
    }
    const Admission& admission = std::get<Admission>(screened);
    // Addresses are tried in the resolver's order, and the first that connects ends the search,
    // even if its tunnel then fails. The 502 below is reached only when none connects.
    for (const ResolvedAddress& address : admission.addresses) {
        const std::optional<int> upstream = address.connect(limits_.connectTimeout);
        if (!upstream)
            continue;
        // Reported before the reply is written, so the decision is on record even if the client is
        // gone by then.
        report({Decision::Allowed{admission.host, address.description()}});
        try {
            // A write error ends the tunnel quietly; the catch lets control reach the close of
            // `upstream`.
            UnixSockets::writeAll(client, acceptanceReply());
            relay(client, *upstream);
        } catch (const std::system_error&) {
        }
        ::close(*upstream);
        return;
    }
    refuse(client, proxyRefusal(502, QStringLiteral("Bad Gateway"), admission.host, QStringLiteral("could not connect")));
}

// One byte per read, so that what the client sends after its blank line stays in the socket for
// the tunnel.
std::optional<QByteArray> AllowlistProxy::readRequestHead(int client) const
{
    // The socket timeout set in handle() bounds one wait for a byte. This deadline bounds the
    // whole head, so a client sending a byte now and then cannot restart the clock forever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limits_.headerTimeout);
    QByteArray head;
    // The end is tested after each append, so a head of exactly maxHeaderBytes still counts. With
    // a limit of 100, a blank line completed by the 100th byte is accepted, and a longer head
    // yields none.
    while (head.size() < limits_.maxHeaderBytes && std::chrono::steady_clock::now() < deadline) {
        char byte = 0;
        const ssize_t count = ::recv(client, &byte, 1, 0);
        if (count < 0 && errno == EINTR)
            continue;
        // Zero means the client closed its side; a negative count here is an error or a timeout. A
        // partial head is dropped in either case.
        if (count <= 0)
            return std::nullopt;
        head += byte;
        if (head.endsWith("\r\n\r\n"))
            return head;
    }
    return std::nullopt;
}

void AllowlistProxy::relay(int client, int upstream)
{
    // Replaces the header timeout from handle(), which is meant for the request and not for a
    // tunnel that may pause; the relay is given idleTimeout instead.
    UnixSockets::setTimeout(client, 0);
    SocketRelay rules{[this] { return server_->isStopped(); },
                      [this](qint64 bytes) {
                          if (server_->carry(bytes, limits_.maxBytes))
                              return true;
                          // The bytes are counted on the server, so the tunnel that crosses the
                          // limit may have carried few of them itself. Status 0 stands for no HTTP
                          // answer: the client already has its 200, and the stream now belongs to
                          // the tunnel.
                          report({Decision::Refused{std::nullopt, 0, QStringLiteral("session byte limit reached")}});
                          return false;
                      },
                      limits_.idleTimeout};
    rules.run(client, upstream);
}

void AllowlistProxy::refuse(int client, const Refusal& refusal)
{
    // A failed write must not keep the decision from being reported.
    try {
        UnixSockets::writeAll(client, refusalReply(refusal.status, refusal.text));
    } catch (const std::system_error&) {
    }
    report(refusal.decision);
}

void AllowlistProxy::report(const Decision& decision) const
{
    if (onDecision_)
        onDecision_(decision);
}

// "CONNECT Example.com:443 HTTP/1.1" with valid headers gives host "example.com" and port 443. The
// header lines are checked for form and then dropped; the target alone decides where the tunnel
// goes.
std::variant<AllowlistProxy::ConnectRequest, AllowlistProxy::ParseError> AllowlistProxy::parse(const QByteArray& head)
{
    if (!isPlainHeadText(head))
        return malformedHead("not ASCII, or no blank line");
    const QStringList lines = QString::fromLatin1(head.first(head.size() - 4)).split(QStringLiteral("\r\n"));
    const QStringList request = lines.first().split(u' ');
    // A doubled space yields an empty fourth part and fails here.
    if (request.size() != 3)
        return malformedHead("request line");
    // Case counts, so "connect" is refused too. Tested before the version and headers, so that a
    // plain GET gets 405 rather than 400.
    if (request[0] != u"CONNECT")
        return ParseError{ParseError::Method{request[0]}};
    if (request[2] != u"HTTP/1.1" && request[2] != u"HTTP/1.0")
        return malformedHead("version");
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!isHeaderLine(lines[i]))
            return malformedHead("header line");
    }
    const QString& target = request[1];
    // The last colon splits off the port. An address such as "::1:443" leaves the host "::1",
    // which isValidHostname() turns down for want of a dot.
    const qsizetype colon = target.lastIndexOf(u':');
    if (target.startsWith(u'[') || colon < 0)
        return malformedHead("target must be host:port");
    const QString host = target.left(colon).toLower();
    const std::optional<std::uint16_t> port = connectPort(target.mid(colon + 1));
    if (!port)
        return malformedHead("port");
    if (!isValidHostname(host))
        return malformedHead("hostname");
    return ConnectRequest{host, *port};
}

bool AllowlistProxy::isValidHostname(const QString& host)
{
    // A trailing dot is refused, so "example.com." cannot serve as a second spelling of a listed
    // name.
    if (host.isEmpty() || host.toUtf8().size() > 253 || host.startsWith(u'.') || host.endsWith(u'.'))
        return false;
    const QStringList labels = host.split(u'.');
    // Single names such as "localhost" stop here.
    if (labels.size() < 2)
        return false;
    for (const QString& label : labels) {
        if (!isHostLabel(label))
            return false;
    }
    const QString& last = labels.last();
    return !std::all_of(last.begin(), last.end(), [](QChar c) { return c.isDigit(); });
}

bool AllowlistProxy::isAllowed(const QString& host) const
{
    const QString name = host.toLower();
    for (const QString& entry : allowlist_) {
        if (entry.startsWith(QStringLiteral("*."))) {
            // Keeps the dot: "*.example.com" becomes ".example.com", which matches "a.example.com"
            // and "a.b.example.com" but neither "example.com" nor "badexample.com".
            const QString suffix = entry.mid(1);
            if (name.endsWith(suffix) && name.size() > suffix.size())
                return true;
        } else if (name == entry) {
            return true;
        }
    }
    return false;
}

std::vector<ResolvedAddress> AllowlistProxy::systemResolve(const QString& host, std::uint16_t port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One socket type, so that an address is not listed once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    // A failed lookup gives an empty list, which screen() turns into "did not resolve".
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return {};
    // Frees the list on every way out, including an exception while the vector grows.
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> answers(found, ::freeaddrinfo);
    std::vector<ResolvedAddress> addresses;
    for (const addrinfo* answer = found; answer; answer = answer->ai_next) {
        if (!answer->ai_addr)
            continue;
        if (answer->ai_family == AF_INET6) {
            const auto* a = reinterpret_cast<const sockaddr_in6*>(answer->ai_addr)->sin6_addr.s6_addr;
            addresses.emplace_back(ResolvedAddress::Family::v6, std::vector<std::uint8_t>(a, a + 16), port);
        } else if (answer->ai_family == AF_INET) {
            const auto* a = reinterpret_cast<const std::uint8_t*>(&reinterpret_cast<const sockaddr_in*>(answer->ai_addr)->sin_addr);
            addresses.emplace_back(ResolvedAddress::Family::v4, std::vector<std::uint8_t>(a, a + 4), port);
        }
    }
    return addresses;
}

// The order matters: form, port and allowlist come before the resolver, so a name that is not
// allowed is never looked up. handle() connects to the addresses returned here without resolving
// again, so the ones checked are the ones used.
std::variant<AllowlistProxy::Refusal, AllowlistProxy::Admission> AllowlistProxy::screen(const QByteArray& head) const
{
    const auto parsed = parse(head);
    if (const auto* error = std::get_if<ParseError>(&parsed)) {
        if (const auto* malformed = std::get_if<ParseError::Malformed>(&error->value))
            return proxyRefusal(400, QStringLiteral("Bad Request"), std::nullopt, malformed->reason);
        const QString method = std::get<ParseError::Method>(error->value).method;
        return proxyRefusal(405, QStringLiteral("Method Not Allowed"), std::nullopt, QStringLiteral("method ") + method);
    }
    const ConnectRequest& request = std::get<ConnectRequest>(parsed);
    if (request.port != 443)
        return proxyRefusal(403, QStringLiteral("Forbidden"), request.host, QStringLiteral("port ") + QString::number(request.port));
    if (!isAllowed(request.host)) {
        // The host has passed isValidHostname(), so it brings no line break into the status line
        // that refusalReply() builds from this text.
        const QString text = QStringLiteral("Forbidden: ") + request.host
                             + QStringLiteral(" is not in your notebook setup; add it under Settings > Setup > Access");
        return proxyRefusal(403, text, request.host, QStringLiteral("not on the allowlist"));
    }
    const std::vector<ResolvedAddress> resolved = resolver_(request.host, 443);
    if (resolved.empty())
        return proxyRefusal(502, QStringLiteral("Bad Gateway"), request.host, QStringLiteral("did not resolve"));
    Admission admission{request.host, {}};
    // A mixed answer is narrowed, not refused: with one usable and one unusable address, the
    // usable one remains.
    for (const ResolvedAddress& address : resolved) {
        if (isUsable_(address))
            admission.addresses.push_back(address);
    }
    if (admission.addresses.empty())
        return proxyRefusal(403, QStringLiteral("Forbidden"), request.host,
                            QStringLiteral("resolves only to private or local addresses"));
    return admission;
}

// The reply has no body, so `text` in the status line is all the explanation the client gets.
QByteArray AllowlistProxy::refusalReply(int status, const QString& text)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + text.toUtf8()
           + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

QByteArray AllowlistProxy::acceptanceReply()
{
    return QByteArrayLiteral("HTTP/1.1 200 Connection established\r\n\r\n");
}

} // namespace sandcell
