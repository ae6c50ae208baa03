// The codebase service's channel: splitting its output into lines, decoding its frames, and a
// request's round trip through the connection to the stand-in tool, each against a bare reference.

#include "BenchStats.h"
#include "BenchTask.h"
#include "BenchTiming.h"

#include "codebase/ProcessServiceChannel.h"
#include "codebase/ServiceConnection.h"
#include "codebase/ServiceFrameSplitter.h"
#include "codebase/WorkerRelay.h"
#include "codebase/protocol/ServiceFrame.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

using namespace keldra;
using namespace keldra::bench;

namespace {

// Each measurement here runs our path and a plain equivalent of it, and hands both times to
// printedRatio, whose result main prints. The splitting and decoding pairs work on input built
// before the clocks start. The round trip starts the same tool twice, first under
// ServiceConnection and then over raw pipes, and compares the medians. IdleRelay fills the relay
// slot that the connection's constructor asks for, with empty or Ok answers, so no worker takes
// part in the figures.
class IdleRelay final : public WorkerRelay {
public:
    QCoro::Task<ServiceControlJSON> relay(RelayOperation) override { co_return ServiceControlJSON(); }
    void adoptRecovered(std::vector<QString>) override {}
    RelayOutcome outcome(std::exception_ptr) const override { return {RelayOutcomeOk{}}; }
};

// 100 MB of 1 KB lines in 64 KiB chunks.
std::vector<QByteArray> splitChunks()
{
    QByteArray line(1023, 'x');
    line.append('\n');
    QByteArray all;
    all.reserve(100 * 1000 * 1000);
    // Whole 1,024-byte lines are added until the limit is reached, so the buffer ends on a newline
    // slightly past it: 97,657 lines make 100,000,768 bytes.
    while (all.size() < 100 * 1000 * 1000)
        all.append(line);
    std::vector<QByteArray> chunks;
    // 65,536 bytes hold exactly 64 of these lines, so each chunk starts at a line start. The last
    // of the 1,526 chunks is shorter, with 57 lines.
    for (qsizetype at = 0; at < all.size(); at += 65536)
        chunks.push_back(all.mid(at, 65536));
    return chunks;
}

double splitRatio()
{
    const auto chunks = splitChunks();
    auto start = SteadyClock::now();
    ServiceFrameSplitter splitter;
    std::size_t frames = 0;
    for (const QByteArray& chunk : chunks) {
        splitter.append(chunk, [&frames](const ServiceFrameSplitter::Item&) {
            ++frames;
            return true;
        });
    }
    const double ours = secondsSince(start);
    start = SteadyClock::now();
    std::size_t lines = 0;
    QByteArray carry;
    for (const QByteArray& chunk : chunks) {
        const char* at = chunk.constData();
        const char* end = at + chunk.size();
        // When a chunk ends with a newline, the next search covers zero bytes, finds nothing and
        // ends the loop.
        while (const void* feed = std::memchr(at, '\n', std::size_t(end - at))) {
            carry.append(at, static_cast<const char*>(feed) - at);
            // Adds one for a line with content and nothing for an empty line.
            lines += !carry.isEmpty();
            carry.clear();
            at = static_cast<const char*>(feed) + 1;
        }
        // Keeps an unfinished line for the next chunk to complete. With 1,024-byte lines the rest
        // is empty here, but another line length would need it.
        carry.append(at, end - at);
    }
    const double reference = secondsSince(start);
    // Comparing the counts checks that both loops saw the same lines, and it also uses their
    // results, so neither loop can be optimised away. A difference is reported on stderr and the
    // ratio is still printed.
    if (frames != lines)
        std::fprintf(stderr, "split counts differ: %zu %zu\n", frames, lines);
    return printedRatio("split", ours, "memchr", reference);
}

double frameDecodeRatio()
{
    QByteArray sessions;
    // The first session gets no leading comma, so the joined text is a valid JSON array body.
    for (int i = 0; i < 8; ++i)
        sessions += QByteArray(i ? "," : "") + R"({"designId":"0e4f-)" + QByteArray::number(i)
            + R"(","purpose":"draft","state":"attached","workerId":"w","expiresAt":"2026-12-20T00:00:00Z","running":1})";
    const QByteArray line = R"({"v":1,"serviceInstanceId":"instance-1","generation":4,"id":"s9","replyTo":"c7",)"
                            R"("message":{"type":"status","state":"ready","sessions":[)" + sessions + "]}}";
    constexpr int rounds = 20000;
    auto start = SteadyClock::now();
    std::size_t count = 0;
    for (int i = 0; i < rounds; ++i)
        count += ServiceFrame::decoded(line).id.size();
    const double ours = secondsSince(start);
    start = SteadyClock::now();
    // The parsed object has six top-level members, so each round adds 6. Feeding both loops into
    // count keeps their work from being discarded.
    for (int i = 0; i < rounds; ++i)
        count += nlohmann::json::parse(line.constData()).size();
    const double reference = secondsSince(start);
    if (count == 0)
        std::fprintf(stderr, "nothing decoded\n");
    return printedRatio("frame_decode", ours, "nlohmann_parse", reference);
}

// Both arguments are pasted in unescaped, so message must itself be valid JSON and contain no
// newline: the newline at the end is what closes the frame.
QByteArray frameLine(const char* id, const char* message)
{
    return QByteArray(R"({"v":1,"serviceInstanceId":"instance-1","generation":4,"id":")") + id + R"(","message":)" + message + "}\n";
}

// The same frames through two bare pipes, with blocking writes and reads.
std::vector<double> bareRoundTrips(const QString& tool, int rounds)
{
    int input[2];
    int output[2];
    if (::pipe(input) != 0 || ::pipe(output) != 0)
        return {};
    // Converted before the fork, so the child has nothing left to allocate before execl.
    const QByteArray path = tool.toLocal8Bit();
    const pid_t pid = ::fork();
    // The child drops the parent's pipe ends; holding the write end of its own input would keep it
    // from ever seeing end of input. execl returns only on failure, and _exit then leaves without
    // flushing stdio buffers copied from the parent.
    if (pid == 0) {
        ::dup2(input[0], 0);
        ::dup2(output[1], 1);
        ::close(input[1]);
        ::close(output[0]);
        ::execl(path.constData(), path.constData(), "service", "run", "--stdio", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    FILE* replies = ::fdopen(output[0], "r");
    // getline allocates this buffer and grows it as needed across calls, so it is freed once,
    // after the last exchange.
    char* reply = nullptr;
    std::size_t capacity = 0;
    const auto exchange = [&](const QByteArray& frame) {
        if (::write(input[1], frame.constData(), std::size_t(frame.size())) != frame.size())
            return false;
        return ::getline(&reply, &capacity, replies) > 0;
    };
    // The greeting goes out before the loop, so its cost is not among the times.
    exchange(frameLine("c1", R"({"type":"hello","versions":[1],"appVersion":"b","dataRoot":"/"})"));
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = SteadyClock::now();
        exchange(frameLine("c2", R"({"type":"status"})"));
        times.push_back(secondsSince(start));
    }
    ::close(input[1]);
    // Also closes output[0], which the stream took over at fdopen.
    std::fclose(replies);
    std::free(reply);
    ::waitpid(pid, nullptr, 0);
    return times;
}

// The clock stops as the coroutine resumes with the reply, so leaving runLoop is not counted. The
// connection is held by reference and must outlive the task.
QCoro::Task<double> oneRequest(ServiceConnection& connection)
{
    const auto start = SteadyClock::now();
    co_await connection.request(ServiceCommand{ServiceCommandStatus{}});
    co_return secondsSince(start);
}

std::vector<double> connectionRoundTrips(const QString& tool, const QString& dataRoot, int rounds)
{
    auto channel = std::make_shared<ProcessServiceChannel>(tool, QStringList{"service", "run", "--stdio"},
                                                           std::map<QString, QString>{});
    using namespace std::chrono_literals;
    // The instance name and generation match those in frameLine.
    ServiceConnection connection(channel, {QStringLiteral("instance-1"), 4, QStringLiteral("b"), dataRoot, 3600s, 10s, 10s},
                                 std::make_shared<IdleRelay>());
    runLoop(connection.start());
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i)
        times.push_back(runLoop(oneRequest(connection)));
    // The coroutine reaches connection through the lambda's captures, so the lambda must live
    // until it ends. The temporary lasts for the whole statement, and runLoop returns within it.
    runLoop([&]() -> QCoro::Task<bool> {
        co_await connection.shutdownProcess();
        co_return true;
    }());
    return times;
}

double roundTripRatio()
{
    QTemporaryDir folder;
    const QString tool = QStringLiteral(KELDRA_CLI_STANDIN);
    constexpr int rounds = 400;
    // The connection's tool is shut down before the bare run starts, so the two runs do not
    // overlap.
    const double ours = percentile(connectionRoundTrips(tool, folder.path(), rounds), 0.5);
    const double reference = percentile(bareRoundTrips(tool, rounds), 0.5);
    return printedRatio("round_trip_p50", ours, "bare_round_trip_p50", reference);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("split_ratio: %.3f\n", splitRatio());
    std::printf("frame_decode_ratio: %.3f\n", frameDecodeRatio());
    std::printf("round_trip_ratio: %.3f\n", roundTripRatio());
    return 0;
}
