#include "notebooks/SandcellRuntime.h"

#include "platform/BootClock.h"

#include <sandcell/KernelRunLoop.h>

#include <QCoreApplication>
#include <QFileInfo>

namespace keldra {

namespace {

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

// The shutdown limit counts through suspend.
QCoro::Task<void> sandcellSleep(std::chrono::milliseconds duration, std::stop_token stop)
{
    return BootClock::sleep(duration, std::move(stop));
}

} // namespace

SandcellRuntime SandcellRuntime::installed()
{
    return SandcellRuntime{sandcellManifestPath, {}, {}, sandcell::KernelRunLoop::make, {}, sandcellSleep};
}

} // namespace keldra
