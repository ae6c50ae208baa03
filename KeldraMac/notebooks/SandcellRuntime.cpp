#include "notebooks/SandcellRuntime.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <QCoroTimer>

#include <algorithm>
#include <ctime>

namespace keldra {

namespace {

std::chrono::nanoseconds sandcellBootTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

std::optional<QString> sandcellManifestPath()
{
    const QString fromEnvironment = qEnvironmentVariable("KELDRA_RUNTIME_MANIFEST");
    const QString path = fromEnvironment.isEmpty()
        ? QCoreApplication::applicationDirPath() + QStringLiteral("/runtime-manifest.json")
        : fromEnvironment;
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

// Timers stop while the computer sleeps: wake at least once a second and measure on the boot
// clock, which does not.
QCoro::Task<void> sandcellSleep(std::chrono::milliseconds duration, std::stop_token stop)
{
    const auto end = sandcellBootTime() + duration;
    while (!stop.stop_requested()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - sandcellBootTime());
        if (left.count() <= 0)
            co_return;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(std::min<std::chrono::milliseconds>(left, std::chrono::seconds(1)));
        co_await timer;
    }
}

} // namespace

SandcellRuntime SandcellRuntime::installed()
{
    return SandcellRuntime{sandcellManifestPath, {}, {}, {}, {}, sandcellSleep};
}

} // namespace keldra
