// The sandbox library's kernel path. bridge_parse_ratio: 10,000 stream lines of one execution read
// from a bridge socket by the client and collected as outputs, against nlohmann parsing the same
// lines from memory. The other figures of the sandbox (executions, starts, tunnels) need the
// sandbox itself and are not measured here yet.

#include "BenchStats.h"
#include "BenchTask.h"

#include <sandcell/ExecutionOutputs.h>
#include <sandcell/KernelBridgeClient.h>
#include <sandcell/UnixSockets.h>

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace sandcell;
constexpr int streamLines = 10000;
constexpr int rounds = 9;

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

QCoro::Task<int> collectBenchOutputs(KernelBridgeClient& client, ExecutionOutputs& outputs)
{
    int seen = 0;
    while (seen < streamLines) {
        const auto message = co_await client.nextMessage();
        const auto* jupyter = message ? std::get_if<KernelBridgeClient::Jupyter>(&*message) : nullptr;
        if (!jupyter)
            break;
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
    const int listening = UnixSockets::listen(path, 1);
    KernelBridgeClient client(path);
    const int peer = ::accept(listening, nullptr, nullptr);
    QElapsedTimer clock;
    clock.start();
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

double bareMilliseconds(const QByteArray& lines)
{
    QElapsedTimer clock;
    clock.start();
    std::size_t kept = 0;
    qsizetype start = 0;
    while (start < lines.size()) {
        const qsizetype end = lines.indexOf('\n', start);
        const nlohmann::json line = nlohmann::json::parse(lines.constData() + start, lines.constData() + end);
        kept += line.size();
        start = end + 1;
    }
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (kept == 0)
        std::fprintf(stderr, "nothing parsed\n");
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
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
    return 0;
}
