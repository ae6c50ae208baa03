// The program's shape sync while nothing changes: after the first sync of the demo account's eight
// list shapes from the stand-in, the sync runs on for a while (30 s unless a number of seconds is
// given) with the default logging rules. It reports the process's CPU time over that wall time and
// the lines written to standard output meanwhile; the reference is the same process's idle event
// loop, measured in the same run before the sync starts.
//
// The stand-in runs as its own program (the keldra-devserver executable, with its demo data and
// 20 s live holds), so that this process's CPU time is the client's alone. Standard output is a
// pipe that the bench reads: each line is counted and passed on to standard error; the figures go
// to the original standard output.

#include "BenchStats.h"
#include "StandInProcess.h"

#include "api/RequestBuilder.h"
#include "api/TokenProvider.h"
#include "auth/KeychainTokenStore.h"
#include "core/Console.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "sync/ElectricSyncMonitor.h"
#include "sync/ShapeSyncManager.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace keldra;
using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t listShapeCount = 8;

// Standard output redirected into a pipe read on the event loop: lines are counted, then passed on
// to standard error so that nothing is hidden from whoever runs the bench.
class OutputCounter {
public:
    OutputCounter()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            std::abort();
        std::fflush(stdout);
        original_ = ::dup(STDOUT_FILENO);
        ::dup2(ends[1], STDOUT_FILENO);
        ::close(ends[1]);
        readEnd_ = ends[0];
        ::fcntl(readEnd_, F_SETFL, O_NONBLOCK);
        notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { drain(); });
    }

    // Reads what has been written so far and returns the number of lines since the start.
    long lines()
    {
        std::fflush(stdout);
        drain();
        return lines_;
    }

    // The standard output the bench was started with, for its figures.
    FILE* original() const { return ::fdopen(::dup(original_), "w"); }

private:
    void drain()
    {
        char buffer[4096];
        ssize_t size;
        while ((size = ::read(readEnd_, buffer, sizeof buffer)) > 0) {
            lines_ += long(std::count(buffer, buffer + size, '\n'));
            std::fwrite(buffer, 1, std::size_t(size), stderr);
        }
    }

    int original_ = -1;
    int readEnd_ = -1;
    long lines_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
};

double processCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Idle {
    double cpuPercent;
    long lines;
};

// Runs the event loop for the duration and measures what the process spent meanwhile.
Idle idleFor(std::chrono::seconds duration, OutputCounter& output)
{
    const long linesBefore = output.lines();
    const double cpuBefore = processCpuSeconds();
    const auto wallBefore = SteadyClock::now();
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = processCpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(SteadyClock::now() - wallBefore).count();
    return Idle{100.0 * cpu / wall, output.lines() - linesBefore};
}

bool everyListShapeLive(const ElectricSyncMonitor& monitor)
{
    const auto& shapes = monitor.shapes();
    return shapes.size() >= listShapeCount && std::all_of(shapes.begin(), shapes.end(), [](const auto& entry) {
               return entry.second.phase == ElectricSyncMonitor::Phase::live;
           });
}

template <class Condition>
bool spinUntil(Condition condition, std::chrono::seconds limit)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    poll.start(10);
    if (!condition())
        loop.exec();
    return condition();
}

} // namespace

int main(int argc, char** argv)
{
    const std::chrono::seconds idleDuration(argc > 1 ? std::max(1, std::atoi(argv[1])) : 30);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qunsetenv("QT_LOGGING_RULES");
    installConsoleMessageHandler();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("keldra-bench"));
    OutputCounter output;
    FILE* figures = output.original();

    QProcess standIn;
    const QString baseURL = bench::startStandIn(standIn, home.path() + QStringLiteral("/server"));
    if (baseURL.isEmpty()) {
        std::fprintf(stderr, "bench_idle: the stand-in did not start\n");
        return 1;
    }
    qputenv("KELDRA_API_BASE_URL", baseURL.toUtf8());

    const Idle reference = idleFor(idleDuration, output);

    auto tokens = std::make_shared<bench::StandInTokens>();
    auto database = std::make_shared<AppDatabase>(QStringLiteral("bench"));
    ElectricSyncMonitor monitor;
    ShapeSyncManager manager(ShapeSyncManager::Options{&Clock::system(), pauseOnTimer, &monitor});
    manager.setDatabase(database, std::make_shared<RequestBuilder>(tokens, std::make_shared<KeychainTokenStore>(nullptr)),
                        tokens);
    if (!spinUntil([&] { return everyListShapeLive(monitor); }, std::chrono::seconds(120))) {
        std::fprintf(stderr, "bench_idle: the first sync did not finish\n");
        return 1;
    }
    const Idle idle = idleFor(idleDuration, output);
    const double residentMegabytes = bench::statusMegabytes("VmRSS");

    manager.stopAll();
    manager.waitForStoppedSyncs();
    database->dbQueue()->close();
    standIn.terminate();
    standIn.waitForFinished(10000);

    std::fprintf(figures, "idle_seconds: %lld\n", static_cast<long long>(idleDuration.count()));
    std::fprintf(figures, "idle_cpu_pct: %.3f\n", idle.cpuPercent);
    std::fprintf(figures, "idle_log_lines: %ld\n", idle.lines);
    std::fprintf(figures, "idle_rss_mb: %.1f\n", residentMegabytes);
    std::fprintf(figures, "reference_idle_cpu_pct: %.3f\n", reference.cpuPercent);
    std::fprintf(figures, "reference_idle_log_lines: %ld\n", reference.lines);
    std::fclose(figures);
    return 0;
}
