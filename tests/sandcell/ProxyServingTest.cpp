/*
 * Drives a running AllowlistProxy through its Unix socket and checks both the bytes that come back
 * and the decisions it reports. A test starts a proxy whose resolver answers with loopback
 * addresses, then opens clients on the fixture's one socket path. Connection threads report
 * through a callback into a list guarded by a mutex, so tests poll with a time limit wherever a
 * result may lag behind the client. The fixture keeps a share in each proxy, and its destructor
 * stops them and waits for their connections to end.
 */
#include "TCPPeer.h"

#include <sandcell/AllowlistProxy.h>
#include <sandcell/UnixSockets.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace sandcell {
namespace {

using namespace sandcell::test;
using Proxy = AllowlistProxy;

// A proxy on a socket of its own whose every name resolves to the given addresses, with its
// decisions kept.
class ProxyServingTest : public ::testing::Test {
protected:
    // A connection thread holds its proxy while it serves and reports into `decisions`, so every
    // one must have ended before the fixture goes.
    ~ProxyServingTest() override
    {
        for (const auto& proxy : started) {
            proxy->stop();
            EXPECT_TRUE(settles([&] { return proxy->activeConnections() == 0; }));
        }
    }
    std::shared_ptr<Proxy> startProxy(std::vector<ResolvedAddress> answer, Proxy::Limits limits = {})
    {
        // The resolver ignores the name and port it is asked for, and the address check accepts
        // everything, so loopback peers can be targets. The socket path is the same for every
        // proxy of a test.
        auto proxy = std::make_shared<Proxy>(
            folder.filePath("p.sock"), std::vector<QString>{"pypi.org"}, limits,
            [answer](const QString&, std::uint16_t) { return answer; }, [](const ResolvedAddress&) { return true; },
            [this](const Proxy::Decision& decision) {
                const std::lock_guard guard(lock);
                decisions.push_back(decision);
            });
        proxy->start();
        started.push_back(proxy);
        return proxy;
    }
    int client(const QByteArray& sent)
    {
        // Connects by path, not to a given proxy, and leaves the descriptor for the test to close.
        // An empty `sent` opens a connection that holds a slot without ever sending a head.
        const int fd = UnixSockets::connect(folder.filePath("p.sock"));
        if (!sent.isEmpty())
            UnixSockets::writeAll(fd, sent);
        return fd;
    }
    std::vector<Proxy::Decision> decided()
    {
        // A copy taken under the lock, since a connection thread may append while the test
        // compares.
        const std::lock_guard guard(lock);
        return decisions;
    }
    // Connection threads finish on their own time.
    static bool settles(const std::function<bool()>& done)
    {
        // At most 500 sleeps of 10 ms, about 5 s. `done` is asked once more on return, so it must
        // give the same answer when repeated.
        for (int i = 0; i < 500 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }

    QTemporaryDir folder;
    std::mutex lock;
    std::vector<Proxy::Decision> decisions;
    std::vector<std::shared_ptr<Proxy>> started;
};

const QByteArray connectHead = "CONNECT pypi.org:443 HTTP/1.1\r\nHost: pypi.org:443\r\n\r\n";
const QByteArray established = "HTTP/1.1 200 Connection established\r\n\r\n";

// No host means that the refusal names none, as when the head could not be parsed; status 0 marks
// a cut that has no HTTP reply.
Proxy::Decision refusedWith(std::optional<QString> host, int status, const char* reason)
{
    return {Proxy::Decision::Refused{std::move(host), status, QString::fromLatin1(reason)}};
}

TEST_F(ProxyServingTest, RelaysAnAllowedTunnelWithTheBytesSentAfterTheHead)
{
    // The first address refuses: the decision names the one that answered.
    TCPPeer echo(TCPPeer::Mode::echo, "127.0.0.2");
    const auto proxy = startProxy({*ResolvedAddress::fromText("127.0.0.1", 1), echo.address()});
    const int fd = client(connectHead + "\x16\x03\x01hello");
    EXPECT_EQ(readFrom(fd, established.size() + 8), established + "\x16\x03\x01hello");
    const Proxy::Decision allowed{Proxy::Decision::Allowed{"pypi.org", "127.0.0.2"}};
    EXPECT_EQ(decided(), std::vector<Proxy::Decision>{allowed});
    EXPECT_EQ(proxy->activeConnections(), 1);
    ::close(fd);
    EXPECT_TRUE(settles([&] { return proxy->activeConnections() == 0 && echo.ended() == 1; }));
    // Eight bytes up and the same eight echoed down make 16; the CONNECT head and the 200 reply
    // are not counted.
    EXPECT_EQ(proxy->totalBytes(), 16);
}

TEST_F(ProxyServingTest, WritesEachRefusalAndReportsIt)
{
    TCPPeer echo;
    Proxy::Limits limits;
    limits.maxHeaderBytes = 64;
    const auto proxy = startProxy({echo.address()}, limits);
    // All but the padding takes 38 bytes: 29 for the request line, 2 for its line end, 3 for "X: "
    // and 4 for the closing line ends. So 26 letters give exactly 64, which still passes; the case
    // with 27 gives 65 and is refused.
    const QByteArray atLimit = "CONNECT pypi.org:443 HTTP/1.1\r\nX: " + QByteArray(64 - 38, 'a') + "\r\n\r\n";
    ASSERT_EQ(atLimit.size(), 64);
    const struct {
        QByteArray sent;
        QByteArray reply;
        Proxy::Decision decision;
    } cases[] = {
        {"GET http://pypi.org/ HTTP/1.1\r\n\r\n", Proxy::refusalReply(405, "Method Not Allowed"), refusedWith(std::nullopt, 405, "method GET")},
        {"CONNECT pypi.org:80 HTTP/1.1\r\n\r\n", Proxy::refusalReply(403, "Forbidden"), refusedWith("pypi.org", 403, "port 80")},
        {"CONNECT 10.0.0.1:443 HTTP/1.1\r\n\r\n", Proxy::refusalReply(400, "Bad Request"), refusedWith(std::nullopt, 400, "hostname")},
        {"CONNECT x\r\n\r\n", Proxy::refusalReply(400, "Bad Request"), refusedWith(std::nullopt, 400, "request line")},
        {"CONNECT pypi.org:443 HTTP/1.1\r\nX: " + QByteArray(64 - 37, 'a') + "\r\n\r\n", Proxy::refusalReply(400, "Bad Request"),
         refusedWith(std::nullopt, 400, "no complete request within the limits")},
        {atLimit, established, {Proxy::Decision::Allowed{"pypi.org", "127.0.0.1"}}},
    };
    for (const auto& c : cases) {
        const std::size_t before = decided().size();
        const int fd = client(c.sent);
        EXPECT_EQ(readFrom(fd, c.reply.size()), c.reply) << c.sent.toStdString();
        ::close(fd);
        // Waits for the connection to end as well, so that `back()` belongs to this case and the
        // next count starts settled.
        EXPECT_TRUE(settles([&] { return decided().size() == before + 1 && proxy->activeConnections() == 0; }));
        EXPECT_EQ(decided().back(), c.decision) << c.sent.toStdString();
    }
    const auto refusing = startProxy({*ResolvedAddress::fromText("127.0.0.1", 1)});
    const int fd = client(connectHead);
    EXPECT_EQ(readFrom(fd, 100), Proxy::refusalReply(502, "Bad Gateway"));
    EXPECT_TRUE(settles([&] { return decided().back() == refusedWith("pypi.org", 502, "could not connect"); }));
    ::close(fd);
}

TEST_F(ProxyServingTest, RefusesConnectionsPastTheLimitUntilOneEnds)
{
    TCPPeer echo;
    Proxy::Limits limits;
    limits.maxConnections = 2;
    const auto proxy = startProxy({echo.address()}, limits);
    // Neither sends a head, so both stay open and fill the two slots.
    const int first = client({}), second = client({});
    ASSERT_TRUE(settles([&] { return proxy->activeConnections() == 2; }));
    // Refused as it is accepted, before any head is read: a head written after the refusal could
    // meet a closed socket.
    const int third = client({});
    EXPECT_EQ(readFrom(third, 100), Proxy::refusalReply(503, "Too many connections"));
    EXPECT_TRUE(settles([&] { return !decided().empty(); }));
    EXPECT_EQ(decided().at(0), refusedWith(std::nullopt, 503, "connection limit"));
    ::close(first);
    // `third` is still open on the client side: a refused connection takes no slot, so only
    // `second` is left.
    ASSERT_TRUE(settles([&] { return proxy->activeConnections() == 1; }));
    const int fourth = client(connectHead);
    EXPECT_EQ(readFrom(fourth, established.size()), established);
    for (const int fd : {second, third, fourth})
        ::close(fd);
}

TEST_F(ProxyServingTest, CutsTunnelsPastTheByteLimitForGood)
{
    TCPPeer sink(TCPPeer::Mode::sink);
    Proxy::Limits limits;
    limits.maxBytes = 1000;
    const auto proxy = startProxy({sink.address()}, limits);
    const int fd = client(connectHead);
    ASSERT_EQ(readFrom(fd, established.size()), established);
    UnixSockets::writeAll(fd, QByteArray(600, 'a'));
    // Waits until the first 600 bytes are counted, so the next write is weighed on its own: 600 is
    // under 1000, 600 + 500 is over. The chunk that crosses the limit is counted whole, hence
    // 1100.
    ASSERT_TRUE(settles([&] { return proxy->totalBytes() == 600; }));
    UnixSockets::writeAll(fd, QByteArray(500, 'b'));
    EXPECT_TRUE(closesWithin(fd, 5));
    EXPECT_EQ(proxy->totalBytes(), 1100);
    EXPECT_EQ(decided().back(), refusedWith(std::nullopt, 0, "session byte limit reached"));
    ::close(fd);

    // The total belongs to the proxy, not to a connection: a new tunnel is still answered with
    // 200, then cut at its first byte.
    const int later = client(connectHead + "x");
    EXPECT_EQ(readFrom(later, established.size()), established);
    EXPECT_TRUE(closesWithin(later, 5));
    ::close(later);
}

// The byte limit is weighed one relay chunk at a time, and a chunk is at most 64 KiB: bytes that
// wait in the socket all at once are not taken in one read.
TEST_F(ProxyServingTest, WeighsTheByteLimitInChunksOfAtMost64KiB)
{
    TCPPeer sink(TCPPeer::Mode::sink);
    Proxy::Limits limits;
    limits.maxBytes = 1000;
    const auto proxy = startProxy({sink.address()}, limits);
    // 150000 bytes are more than two full chunks, so taking them all in one read would break the
    // upper bound of 65536 below.
    const int fd = client(connectHead + QByteArray(150000, 'a'));
    ASSERT_EQ(readFrom(fd, established.size()), established);
    // The rest of the bytes is left unread, so the client may see a reset rather than an end.
    ASSERT_TRUE(settles([&] { return decided().back() == refusedWith(std::nullopt, 0, "session byte limit reached"); }));
    EXPECT_GT(proxy->totalBytes(), 0);
    EXPECT_LE(proxy->totalBytes(), 65536);
    ::close(fd);
}

TEST_F(ProxyServingTest, EndsIdleTunnelsAndEverythingAtStop)
{
    TCPPeer echo;
    Proxy::Limits limits;
    limits.idleTimeout = 0.5;
    const auto idle = startProxy({echo.address()}, limits);
    const int quiet = client(connectHead);
    ASSERT_EQ(readFrom(quiet, established.size()), established);
    EXPECT_TRUE(closesWithin(quiet, 5));
    ::close(quiet);
    idle->stop();

    const auto proxy = startProxy({echo.address()});
    const int open = client(connectHead);
    ASSERT_EQ(readFrom(open, established.size()), established);
    // This head never ends, so the connection is still reading it when the proxy stops, and it is
    // reported as an incomplete request.
    const int waiting = client("CONNECT pypi");
    ASSERT_TRUE(settles([&] { return proxy->activeConnections() == 2; }));
    proxy->stop();
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("p.sock")));
    EXPECT_TRUE(closesWithin(open, 5));
    EXPECT_TRUE(settles([&] { return proxy->activeConnections() == 0; }));
    EXPECT_EQ(decided().back(), refusedWith(std::nullopt, 400, "no complete request within the limits"));
    // Stopping again must do no harm; the fixture's destructor makes a third call.
    proxy->stop();
    for (const int fd : {open, waiting})
        ::close(fd);
}

} // namespace
} // namespace sandcell
