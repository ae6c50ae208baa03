// The sandbox library's kernel path. bridge_parse_ratio: 10,000 stream lines of one execution read
// from a bridge socket by the client and collected as outputs, against nlohmann parsing the same
// lines from memory. proxy_throughput_ratio: 64 MiB sent and echoed back through a tunnel relay
// (unix socket to TCP) against the same over a direct local TCP connection to the echo.
// ready_ratio and execute_ratio: SandboxStartBench.h.

#include "BenchStats.h"
#include "BenchTask.h"
#include "SandboxStartBench.h"

#include <sandcell/ExecutionOutputs.h>
#include <sandcell/KernelBridgeClient.h>
#include <sandcell/TunnelRelay.h>
#include <sandcell/UnixSockets.h>

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace sandcell;
constexpr int streamLines = 10000;
constexpr int rounds = 9;

// Each line is one complete JSON object ended by a single newline. In the raw string below, \n
// remains a backslash and an n, which JSON reads as an escape. A real newline there would cut the
// object in two for both readers.
QByteArray benchStreamLines()
{
    QByteArray lines;
    for (int i = 0; i < streamLines; ++i) {
        lines += R"({"type":"jupyter","channel":"iopub","msg":{"header":{"msg_type":"stream","msg_id":"M)";
        lines += QByteArray::number(i);
        lines += R"(","date":"2026-12-19T10:00:00.000000Z"},"parent_header":{"msg_id":"EXEC-1"},"metadata":{},)"
                 R"("content":{"name":"stdout","text":"line )";
        lines += QByteArray::number(i);
        lines += R"( of the cell's output\n"}}})";
        lines += '\n';
    }
    return lines;
}

// Stops after streamLines messages and not at the end of the stream, because the sending side
// stays open until this task has finished. An empty result or another kind of message ends it
// early, and the count returned lets the caller notice.
QCoro::Task<int> collectBenchOutputs(KernelBridgeClient& client, ExecutionOutputs& outputs)
{
    int seen = 0;
    while (seen < streamLines) {
        const auto message = co_await client.nextMessage();
        const auto* jupyter = message ? std::get_if<KernelBridgeClient::Jupyter>(&*message) : nullptr;
        if (!jupyter)
            break;
        // Both pointers refer into message, so they hold only for this iteration. They are used
        // unchecked: each generated line has a header with a msg_type string and a content object.
        const JSONValue* header = jupyter->msg["header"];
        const JSONValue* content = jupyter->msg["content"];
        outputs.add(*(*header)["msg_type"]->string(), *content);
        ++seen;
    }
    co_return seen;
}

double oursMilliseconds(const QByteArray& lines)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("k.sock"));
    // The listener must exist before the client is built, as accept below blocks until something
    // has connected to this path.
    const int listening = UnixSockets::listen(path, 1);
    KernelBridgeClient client(path);
    const int peer = ::accept(listening, nullptr, nullptr);
    // Started after accept, so setting up the connection is left out of the time.
    QElapsedTimer clock;
    clock.start();
    // The lines come to about 2.5 MB, more than a socket normally buffers, so writing them on this
    // thread would block before the client began to read. lines is captured by reference, which
    // the join below makes valid.
    std::thread writer([peer, &lines] { UnixSockets::writeAll(peer, lines); });
    ExecutionOutputs outputs;
    const int seen = keldra::bench::runLoop(collectBenchOutputs(client, outputs));
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    writer.join();
    ::close(peer);
    ::close(listening);
    if (seen != streamLines || outputs.rows().empty())
        std::fprintf(stderr, "only %d lines arrived\n", seen);
    return elapsed;
}

// Splits at newlines and parses each piece in place. Every line ends with a newline, so indexOf
// always finds one.
double bareMilliseconds(const QByteArray& lines)
{
    QElapsedTimer clock;
    clock.start();
    std::size_t kept = 0;
    qsizetype start = 0;
    while (start < lines.size()) {
        const qsizetype end = lines.indexOf('\n', start);
        const nlohmann::json line = nlohmann::json::parse(lines.constData() + start, lines.constData() + end);
        // Each object has three top-level keys, so the sum ends at 30,000. Using it keeps the
        // parse results from being unused work.
        kept += line.size();
        start = end + 1;
    }
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (kept == 0)
        std::fprintf(stderr, "nothing parsed\n");
    return elapsed;
}

} // namespace

// 67,108,864 bytes, which the writer sends as 1,024 chunks of 65,536.
constexpr qint64 tunnelBytes = qint64{64} << 20;

// A local TCP echo for one connection at a time; returns its port.
std::uint16_t startBenchEcho()
{
    const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so the kernel picks a free one at bind.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listening, reinterpret_cast<sockaddr*>(&at), sizeof at);
    ::listen(listening, 8);
    // getsockname overwrites the address with the one really bound, which is how the chosen port
    // becomes known.
    socklen_t length = sizeof at;
    ::getsockname(listening, reinterpret_cast<sockaddr*>(&at), &length);
    // Detached, so it serves until the process ends. A connection is closed when its peer closes
    // and read returns 0; only then is the next one accepted.
    std::thread([listening] {
        std::vector<char> buffer(65536);
        for (int fd; (fd = ::accept(listening, nullptr, nullptr)) >= 0; ::close(fd)) {
            for (ssize_t count; (count = ::read(fd, buffer.data(), buffer.size())) > 0;)
                UnixSockets::writeAll(fd, QByteArray::fromRawData(buffer.data(), count));
        }
    }).detach();
    return ntohs(at.sin_port);
}

// Milliseconds to send the bytes and read them all back.
double echoMilliseconds(int fd)
{
    QElapsedTimer timer;
    timer.start();
    // Sending needs its own thread: the echo answers while it receives, so with nobody reading,
    // the buffers in both directions would fill and both ends would wait for each other.
    std::thread writer([fd] {
        const QByteArray chunk(65536, 'x');
        for (qint64 sent = 0; sent < tunnelBytes; sent += chunk.size())
            UnixSockets::writeAll(fd, chunk);
    });
    std::vector<char> buffer(65536);
    qint64 received = 0;
    // Ends on the byte count, because the sending direction is never shut down and no end of
    // stream would come. The descriptor belongs to this function, which closes it.
    for (ssize_t count; received < tunnelBytes && (count = ::read(fd, buffer.data(), buffer.size())) > 0;)
        received += count;
    writer.join();
    ::close(fd);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Both results are dereferenced unchecked, so the echo must already be listening on this port.
int directEchoSocket(std::uint16_t port)
{
    return *ResolvedAddress::fromText(QStringLiteral("127.0.0.1"), port)->connect(10);
}

void benchTunnel()
{
    const std::uint16_t port = startBenchEcho();
    QTemporaryDir folder;
    const auto relay = std::make_shared<TunnelRelay>(folder.filePath(QStringLiteral("t.sock")), QStringLiteral("127.0.0.1"), port, 10);
    relay->start();
    std::vector<double> ours;
    std::vector<double> direct;
    // Each measurement opens its own connection. The echo serves one at a time, so it matters that
    // echoMilliseconds closes its descriptor before the next begins.
    for (int round = 0; round < 5; ++round) {
        ours.push_back(echoMilliseconds(UnixSockets::connect(relay->path())));
        direct.push_back(echoMilliseconds(directEchoSocket(port)));
    }
    const double oursMedian = keldra::bench::percentile(ours, 0.5);
    const double directMedian = keldra::bench::percentile(direct, 0.5);
    std::printf("proxy_tunnel_ms: %.2f\n", oursMedian);
    std::printf("proxy_direct_ms: %.2f\n", directMedian);
    // Equal byte counts make the throughput ratio the inverse of the time ratio: 100 ms direct
    // against 125 ms through the relay prints 0.80. Higher is better here, while in
    // bridge_parse_ratio lower is better.
    std::printf("proxy_throughput_ratio: %.2f\n", directMedian / oursMedian);
}

int main(int argc, char** argv)
{
    // Needed before runLoop can drive an event loop.
    QCoreApplication app(argc, argv);
    const QByteArray lines = benchStreamLines();
    std::vector<double> ours;
    std::vector<double> bare;
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(oursMilliseconds(lines));
        bare.push_back(bareMilliseconds(lines));
    }
    const double oursMedian = keldra::bench::percentile(ours, 0.5);
    const double bareMedian = keldra::bench::percentile(bare, 0.5);
    std::printf("bridge_parse_ms: %.2f\n", oursMedian);
    std::printf("bridge_parse_bare_nlohmann_ms: %.2f\n", bareMedian);
    std::printf("bridge_parse_ratio: %.2f\n", oursMedian / bareMedian);
    benchTunnel();
    keldra::bench::benchSandboxStart();
    return 0;
}
