// The codebase service's start: from start() to the stand-in tool's hello, against the same tool
// started to print one line (its usage) and exit, so the interpreter's own start is in both.

#include "BenchStats.h"
#include "BenchTask.h"
#include "BenchTiming.h"

#include "api/catalog/WorkerEndpoints.h"
#include "codebase/ManagedCodebaseService.h"
#include "codebase/ServiceLauncher.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

using namespace keldra;
using namespace keldra::bench;

namespace {

constexpr int rounds = 15;

// The start never relays: no backend is asked.
class NoBackend final : public WorkerRelayTransport {
    static QCoro::Task<ServiceControlJSON> refuse() { throw std::runtime_error("no backend"); }

public:
    QCoro::Task<ServiceControlJSON> registerWorker(QString, WorkerRegisterRequest) const override { return refuse(); }
    QCoro::Task<ServiceControlJSON> claim(QString, QString, WorkerClaimRequest) const override { return refuse(); }
    QCoro::Task<ServiceControlJSON> heartbeat(QString, QString, WorkerHeartbeatRequest) const override { return refuse(); }
    QCoro::Task<ServiceControlJSON> complete(QString, QString, InvestigationCompleteRequest) const override
    {
        return refuse();
    }
    QCoro::Task<ServiceControlJSON> stop(QString, QString) const override { return refuse(); }
};

QCoro::Task<bool> startOnce(ManagedCodebaseService& service)
{
    co_await service.start();
    co_return service.phase() == ManagedCodebaseService::Phase::running;
}

QCoro::Task<bool> bindOnce(ManagedCodebaseService& service)
{
    auto binding = service.bind(CodebaseServiceScope{QStringLiteral("bench"), QStringLiteral("http://127.0.0.1")},
                                std::make_shared<NoBackend>(), ServiceCommandStopReason::accountChange);
    co_await std::move(binding);
    co_return true;
}

QCoro::Task<bool> stopOnce(ManagedCodebaseService& service)
{
    co_return co_await service.stop(ServiceCommandStopReason::user, false) == ManagedCodebaseService::StopOutcome::stopped;
}

std::vector<double> serviceStarts(const QString& tool, const QString& support, LocalWork& work)
{
    ManagedCodebaseService::Setup setup;
    setup.locateCLI = [tool] { return std::optional(BundledCLI{tool, std::nullopt, std::nullopt, std::nullopt}); };
    setup.launcher = std::make_shared<ProcessServiceLauncher>();
    setup.applicationSupport = support;
    setup.work = &work;
    ManagedCodebaseService service(std::move(setup));
    runLoop(bindOnce(service));
    std::vector<double> seconds;
    for (int i = 0; i < rounds; ++i) {
        const auto start = SteadyClock::now();
        if (!runLoop(startOnce(service)))
            std::fprintf(stderr, "the service did not start\n");
        seconds.push_back(secondsSince(start));
        runLoop(stopOnce(service));
    }
    return seconds;
}

std::vector<double> linePrints(const QString& tool)
{
    std::vector<double> seconds;
    for (int i = 0; i < rounds; ++i) {
        const auto start = SteadyClock::now();
        QProcess process;
        process.setProcessEnvironment(QProcessEnvironment());
        process.start(tool, {});
        process.waitForFinished(30000);
        if (process.readAllStandardError().isEmpty())
            std::fprintf(stderr, "the tool printed nothing\n");
        seconds.push_back(secondsSince(start));
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString tool = folder.filePath(QStringLiteral("keldra"));
    QFile::copy(QStringLiteral(KELDRA_CLI_STANDIN), tool);
    LocalWork work;
    const double ours = percentile(serviceStarts(tool, folder.path(), work), 0.5);
    const double reference = percentile(linePrints(tool), 0.5);
    std::printf("launch_ratio: %.3f\n", printedRatio("service_start", ours, "tool_line", reference));
    return 0;
}
