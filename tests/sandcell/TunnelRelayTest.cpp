/*
 * Runs a TunnelRelay between a Unix socket and TCP peers in the same process. A test client
 * connects to t.sock, the relay asks the fixture's resolver for addresses, connects to one and
 * carries bytes both ways. The tests look at the result from both ends: what the client reads
 * back, and what the TCPPeer and the resolver counted. Since the relay works on its own, effects
 * without a reply to wait for are polled with settles().
 */
#include "TCPPeer.h"

#include <sandcell/TunnelRelay.h>
#include <sandcell/UnixSockets.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace sandcell {
namespace {

using namespace sandcell::test;

class TunnelRelayTest : public ::testing::Test {
protected:
    std::shared_ptr<TunnelRelay> startRelay(std::vector<ResolvedAddress> answer)
    {
        // The resolver stands in for name lookup: it checks that host and port arrive unchanged,
        // counts the call and returns the prepared addresses. It captures the fixture, so a relay
        // must not resolve after the fixture is gone.
        auto relay = TunnelRelay::forPort(folder.filePath("t.sock"), "db.internal", 5432, 10,
                                          [this, answer](const QString& host, std::uint16_t port) {
                                              EXPECT_EQ(host, "db.internal");
                                              EXPECT_EQ(port, 5432);
                                              ++resolved;
                                              return answer;
                                          });
        relay->start();
        return relay;
    }
    // Returns a bare descriptor that the test has to close.
    int client() { return UnixSockets::connect(folder.filePath("t.sock")); }
    static bool settles(const std::function<bool()>& done)
    {
        // At most 500 waits of 10 ms, about five seconds, then one last look so that a change
        // during the final wait still counts.
        for (int i = 0; i < 500 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }

    QTemporaryDir folder;
    // Atomic because the resolver may run on another thread than the test that reads it.
    std::atomic<int> resolved{0};
};

TEST_F(TunnelRelayTest, CarriesEachConnectionOverItsOwnUpstream)
{
    TCPPeer echo(TCPPeer::Mode::echo, "127.0.0.2");
    const auto relay = startRelay({*ResolvedAddress::fromText("127.0.0.1", 1), echo.address()});
    const int a = client(), b = client();
    UnixSockets::writeAll(a, "first");
    UnixSockets::writeAll(b, "second");
    EXPECT_EQ(readFrom(a, 5), "first");
    EXPECT_EQ(readFrom(b, 6), "second");
    // Read after both echoes have returned, when both connections are certain to have resolved.
    // Two calls for two clients show that the answer is not reused.
    EXPECT_EQ(resolved, 2);
    EXPECT_EQ(echo.connections(), 2);

    // Closing the client ends the upstream connection.
    ::close(a);
    EXPECT_TRUE(settles([&] { return echo.ended() == 1; }));
    ::close(b);
}

// An echo answers while the client is still sending: neither direction may wait on the other.
TEST_F(TunnelRelayTest, CarriesBothDirectionsAtOnce)
{
    TCPPeer echo;
    const auto relay = startRelay({echo.address()});
    const int fd = client();
    // 64 << 20 is 67108864 bytes, or 1024 chunks of 65536, far more than socket buffers usually
    // hold. A relay that finished one direction first would stall with every buffer full.
    constexpr qint64 total = qint64{64} << 20;
    std::thread writer([fd] {
        const QByteArray chunk(65536, 'x');
        for (qint64 sent = 0; sent < total; sent += chunk.size())
            UnixSockets::writeAll(fd, chunk);
    });
    std::vector<char> buffer(65536);
    qint64 received = 0;
    // The size is tested before the read, so the loop ends at the last byte instead of blocking on
    // a connection that stays open.
    for (ssize_t count; received < total && (count = ::read(fd, buffer.data(), buffer.size())) > 0;)
        received += count;
    writer.join();
    EXPECT_EQ(received, total);
    ::close(fd);
}

TEST_F(TunnelRelayTest, ClosesAConnectionNothingAnswersAndEndsAtStop)
{
    const auto refusing = startRelay({*ResolvedAddress::fromText("127.0.0.1", 1)});
    const int refused = client();
    EXPECT_EQ(readFrom(refused, 1), QByteArray());
    ::close(refused);
    refusing->stop();

    // Held in an optional so that reset() can destroy the peer in mid-test, which shuts its
    // connections down.
    std::optional<TCPPeer> echo(std::in_place);
    const auto relay = startRelay({echo->address()});
    const int upstreamGoes = client();
    UnixSockets::writeAll(upstreamGoes, "x");
    // The echoed byte proves that the upstream connection exists before it is cut, and reading it
    // leaves closesWithin() nothing but the close to see.
    ASSERT_EQ(readFrom(upstreamGoes, 1), "x");
    echo.reset();
    EXPECT_TRUE(closesWithin(upstreamGoes, 5));
    ::close(upstreamGoes);

    TCPPeer second;
    // Takes the same socket path as the relay above, which is still held. The first echo is gone,
    // so the "y" can only come back through this one.
    const auto stopping = startRelay({second.address()});
    const int open = client();
    UnixSockets::writeAll(open, "y");
    ASSERT_EQ(readFrom(open, 1), "y");
    stopping->stop();
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("t.sock")));
    EXPECT_TRUE(closesWithin(open, 5));
    // A second stop must be harmless.
    stopping->stop();
    ::close(open);
}

TEST_F(TunnelRelayTest, ClampsTheRemotePortToATCPPort)
{
    const std::pair<qint64, int> cases[] = {{-1, 0}, {0, 0}, {5432, 5432}, {65535, 65535}, {70000, 65535}};
    // These relays are never started; the clamping is done when they are made. So 70000 becomes
    // 65535 and -1 becomes 0 instead of wrapping round to another port.
    for (const auto& [port, relayed] : cases)
        EXPECT_EQ(TunnelRelay::forPort("p", "h", port, 10)->port(), relayed) << port;
}

} // namespace
} // namespace sandcell
