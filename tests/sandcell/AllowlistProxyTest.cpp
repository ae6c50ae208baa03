/*
 * Checks how the proxy decides on a CONNECT request, from the raw head to the reply. Parsing, host
 * names, allowlist matching and address ranges are first tested on their own; screen then runs
 * them together and yields either an admission with the usable addresses or a refusal with its
 * status and reason. proxyResolvingTo plugs in a fixed resolver answer, so these results depend on
 * no DNS server. Only the last test asks the system resolver, and only for localhost.
 */
#include <sandcell/AllowlistProxy.h>

#include <gtest/gtest.h>

using namespace sandcell;
using Proxy = AllowlistProxy;

namespace {

// Returns the same variant type as parse, so that a table row can be compared with the whole
// result.
std::variant<Proxy::ConnectRequest, Proxy::ParseError> connectResult(const char* host, std::uint16_t port)
{
    return Proxy::ConnectRequest{QString::fromLatin1(host), port};
}

std::variant<Proxy::ConnectRequest, Proxy::ParseError> malformedResult(const char* reason)
{
    // The reason is part of the comparison, so a head refused for a different cause than the
    // expected one fails its row.
    return Proxy::ParseError{Proxy::ParseError::Malformed{QString::fromLatin1(reason)}};
}

ResolvedAddress addressOf(const char* text)
{
    // The optional is dereferenced unchecked, so the text must be a valid address literal. The
    // port is fixed at 443, which matters when addresses are compared.
    return *ResolvedAddress::fromText(QString::fromLatin1(text), 443);
}

Proxy proxyResolvingTo(std::vector<ResolvedAddress> answer)
{
    // The resolver gives the same answer for every name and port, and the filter lets through only
    // unrestricted addresses. The mixed-case entry shows that list entries match whatever their
    // case: the tests below ask for pypi.org.
    return Proxy(QString(), {"*.example.com", "Pypi.ORG"}, {},
                 [answer](const QString&, std::uint16_t) { return answer; },
                 [](const ResolvedAddress& address) { return !address.isRestricted(); }, nullptr);
}

} // namespace

TEST(AllowlistProxy, ParsesOnlyWellFormedConnectHeads)
{
    // Host names come out in lower case, and the port is read as a number: +443 and 0443 both give
    // 443, while an empty port, 0 and 70000 are refused. The row with a NUL byte needs
    // QByteArrayLiteral, which knows the literal's length; built from a plain char pointer, the
    // head would end at the NUL.
    const struct {
        QByteArray head;
        std::variant<Proxy::ConnectRequest, Proxy::ParseError> result;
    } cases[] = {
        {"CONNECT pypi.org:443 HTTP/1.1\r\nHost: x\r\n\r\n", connectResult("pypi.org", 443)},
        {"CONNECT pypi.org:443 HTTP/1.0\r\n\r\n", connectResult("pypi.org", 443)},
        {"CONNECT Api.Example.COM:+443 HTTP/1.1\r\nX-Trace: a b:c\r\n\r\n", connectResult("api.example.com", 443)},
        {"CONNECT a.b:0443 HTTP/1.1\r\n\r\n", connectResult("a.b", 443)},
        {"CONNECT pypi.org:443 HTTP/2\r\n\r\n", malformedResult("version")},
        {"connect pypi.org:443 HTTP/1.1\r\n\r\n", Proxy::ParseError{Proxy::ParseError::Method{"connect"}}},
        {"GET http://pypi.org/ HTTP/1.1\r\n\r\n", Proxy::ParseError{Proxy::ParseError::Method{"GET"}}},
        {"CONNECT  pypi.org:443 HTTP/1.1\r\n\r\n", malformedResult("request line")},
        {"CONNECT pypi.org:443 HTTP/1.1 \r\n\r\n", malformedResult("request line")},
        {"CONNECT pypi.org:443 HTTP/1.1\r\n", malformedResult("not ASCII, or no blank line")},
        {"CONNECT pyp\x80.org:443 HTTP/1.1\r\n\r\n", malformedResult("not ASCII, or no blank line")},
        {QByteArrayLiteral("CONNECT a\0b.org:443 HTTP/1.1\r\n\r\n"), malformedResult("not ASCII, or no blank line")},
        {"CONNECT pypi.org:443 HTTP/1.1\r\nBad Name: x\r\n\r\n", malformedResult("header line")},
        {"CONNECT pypi.org:443 HTTP/1.1\r\n:x\r\n\r\n", malformedResult("header line")},
        {"CONNECT pypi.org:443 HTTP/1.1\r\nnocolon\r\n\r\n", malformedResult("header line")},
        {"CONNECT [::1]:443 HTTP/1.1\r\n\r\n", malformedResult("target must be host:port")},
        {"CONNECT pypi.org HTTP/1.1\r\n\r\n", malformedResult("target must be host:port")},
        {"CONNECT pypi.org: HTTP/1.1\r\n\r\n", malformedResult("port")},
        {"CONNECT pypi.org:0 HTTP/1.1\r\n\r\n", malformedResult("port")},
        {"CONNECT pypi.org:70000 HTTP/1.1\r\n\r\n", malformedResult("port")},
        {"CONNECT localhost:443 HTTP/1.1\r\n\r\n", malformedResult("hostname")},
        {"CONNECT 10.0.0.1:443 HTTP/1.1\r\n\r\n", malformedResult("hostname")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Proxy::parse(c.head), c.result) << c.head.constData();
}

TEST(AllowlistProxy, AcceptsOnlyDNSHostNames)
{
    // One character over the limit of 63 for a DNS label; the accepted names below include a label
    // of exactly 63.
    const QString longLabel(64, u'a');
    // A name needs at least two labels, and the last may not be all digits, which also rules out
    // IPv4 addresses. Digits in an earlier label are fine, as 123.example.com shows.
    for (const QString& bad : {QStringLiteral("localhost"), QStringLiteral("1.2.3.4"), QStringLiteral("a..b"),
                               QStringLiteral(".a.b"), QStringLiteral("a.b."), QStringLiteral("-a.b"),
                               QStringLiteral("a-.b"), QStringLiteral("a_b.c"), longLabel + QStringLiteral(".com"),
                               QStringLiteral("a.123"), QString()})
        EXPECT_FALSE(Proxy::isValidHostname(bad)) << bad.toStdString();
    for (const QString& good : {QStringLiteral("a.my-host.com"), QStringLiteral("123.example.com"),
                                QString(63, u'a') + QStringLiteral(".com")})
        EXPECT_TRUE(Proxy::isValidHostname(good)) << good.toStdString();
}

TEST(AllowlistProxy, MatchesWildcardsBelowTheirDomainOnly)
{
    // Matching uses only the name, so an empty resolver answer will do.
    const Proxy proxy = proxyResolvingTo({});
    EXPECT_FALSE(proxy.isAllowed("example.com"));
    EXPECT_TRUE(proxy.isAllowed("a.example.com"));
    EXPECT_TRUE(proxy.isAllowed("b.a.example.com"));
    // The dot before the domain is part of the match: ending in the same letters is not enough.
    EXPECT_FALSE(proxy.isAllowed("badexample.com"));
    EXPECT_TRUE(proxy.isAllowed("pypi.org"));
    EXPECT_FALSE(proxy.isAllowed("files.pythonhosted.org"));
}

TEST(AllowlistProxy, RestrictsLocalPrivateAndReservedAddresses)
{
    const struct {
        const char* address;
        bool restricted;
    } cases[] = {
        {"8.8.8.8", false},       {"100.63.255.255", false}, {"100.128.0.0", false},  {"100.64.0.0", true},
        {"100.127.255.255", true}, {"172.15.0.1", false},    {"172.32.0.1", false},   {"172.16.0.1", true},
        {"192.0.1.1", false},     {"192.0.0.1", true},       {"192.0.2.1", true},     {"127.0.0.1", true},
        {"0.1.2.3", true},        {"169.254.1.1", true},     {"198.19.0.1", true},    {"198.51.100.7", true},
        {"203.0.113.9", true},    {"224.0.0.1", true},       {"255.255.255.255", true}, {"::", true},
        {"::1", true},            {"::ffff:10.0.0.1", true}, {"::ffff:8.8.8.8", false}, {"::8.8.8.8", true},
        {"64:ff9b::10.0.0.1", true}, {"64:ff9b::8.8.8.8", false}, {"100::1", true},   {"2001:db8::1", true},
        {"2002:0a00:0001::", true}, {"2002:0808:0808::", false}, {"fd00::1", true},   {"fe80::1", true},
        {"fec0::1", true},        {"fe00::1", false},        {"ff02::1", true},       {"2606:4700::1111", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(addressOf(c.address).isRestricted(), c.restricted) << c.address;
    // Sixteen bytes don't fit the v4 family. Such an address counts as restricted, even though its
    // first four bytes would read as the public 8.8.8.8.
    EXPECT_TRUE(ResolvedAddress(ResolvedAddress::Family::v4, std::vector<std::uint8_t>(16, 8), 443).isRestricted());
    EXPECT_EQ(addressOf("::1").description(), QStringLiteral("[::1]"));
    EXPECT_EQ(addressOf("8.8.4.4").description(), QStringLiteral("8.8.4.4"));
    EXPECT_EQ(ResolvedAddress::fromText("not an address", 1), std::nullopt);
}

TEST(AllowlistProxy, ScreensEachRequestToItsReplyAndDecision)
{
    using Refused = Proxy::Decision::Refused;
    // The status appears twice, in the reply and in the recorded decision, and must agree. The
    // text belongs to the reply, the reason to the decision. The host is empty when the head did
    // not parse, since no name is known then.
    const auto refusal = [](int status, const char* text, std::optional<QString> host, const char* reason) {
        return std::variant<Proxy::Refusal, Proxy::Admission>(
            Proxy::Refusal{status, QString::fromUtf8(text), {Refused{std::move(host), status, QString::fromUtf8(reason)}}});
    };
    // Of these three addresses only the middle one is public. A mixed answer is not refused: the
    // restricted addresses are dropped and the admission lists what is left.
    const Proxy publicAnswer = proxyResolvingTo({addressOf("10.0.0.5"), addressOf("93.184.216.34"), addressOf("::1")});
    // The rows hold the proxy by reference, so it has to outlive the table.
    const struct {
        const Proxy& proxy;
        QByteArray head;
        std::variant<Proxy::Refusal, Proxy::Admission> result;
    } cases[] = {
        {publicAnswer, "CONNECT a.example.com:443 HTTP/1.1\r\n\r\n",
         Proxy::Admission{"a.example.com", {addressOf("93.184.216.34")}}},
        {publicAnswer, "CONNECT a.example.com HTTP/1.1\r\n\r\n",
         refusal(400, "Bad Request", std::nullopt, "target must be host:port")},
        {publicAnswer, "GET / HTTP/1.1\r\n\r\n", refusal(405, "Method Not Allowed", std::nullopt, "method GET")},
        {publicAnswer, "CONNECT a.example.com:80 HTTP/1.1\r\n\r\n", refusal(403, "Forbidden", "a.example.com", "port 80")},
        {publicAnswer, "CONNECT other.org:443 HTTP/1.1\r\n\r\n",
         refusal(403, "Forbidden: other.org is not in your notebook setup; add it under Settings > Setup > Access",
                 "other.org", "not on the allowlist")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.proxy.screen(c.head), c.result) << c.head.constData();

    // No answer at all is a 502, while an answer with nothing but restricted addresses is a 403.
    EXPECT_EQ(proxyResolvingTo({}).screen("CONNECT pypi.org:443 HTTP/1.1\r\n\r\n"),
              refusal(502, "Bad Gateway", "pypi.org", "did not resolve"));
    EXPECT_EQ(proxyResolvingTo({addressOf("10.0.0.5")}).screen("CONNECT pypi.org:443 HTTP/1.1\r\n\r\n"),
              refusal(403, "Forbidden", "pypi.org", "resolves only to private or local addresses"));
}

// Only names the machine itself answers: tests never reach past 127.0.0.1.
TEST(AllowlistProxy, WritesItsRepliesAndResolvesWithTheSystem)
{
    // A refusal announces an empty body and closes the connection. The acceptance below carries no
    // headers, because the tunnel's own bytes follow its blank line.
    EXPECT_EQ(Proxy::refusalReply(403, "Forbidden"),
              "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(Proxy::acceptanceReply(), "HTTP/1.1 200 Connection established\r\n\r\n");
    const auto local = Proxy::systemResolve("localhost", 443);
    // An empty answer must stop the test here, or the loop would pass without checking an address.
    ASSERT_FALSE(local.empty());
    for (const ResolvedAddress& address : local) {
        EXPECT_TRUE(address.isRestricted());
        EXPECT_EQ(address.port, 443);
    }
}
