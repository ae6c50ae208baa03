#include "notebooks/SandcellRuntime.h"

#include "notebooks/DevelopmentProvisioner.h"
#include "platform/BootClock.h"

#include <sandcell/ContainerizationKernelHost.h>
#include <sandcell/KernelRunLoop.h>
#include <sandcell/NotebookVM.h>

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

// "sandcell-guest" beside the program where it is installed so, else the guest of the source tree
// it was built from.
QString sandcellGuest()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/sandcell-guest");
    if (QFileInfo(beside + QStringLiteral("/keldra-kernel-bridge")).isFile())
        return beside;
    return QStringLiteral(KELDRA_SANDCELL_GUEST_DIR);
}

std::shared_ptr<sandcell::RuntimeProvisioner> developmentProvisioner(const QString& manifestPath)
{
    return std::make_shared<DevelopmentProvisioner>(manifestPath, sandcell::RuntimeLayout::standard(),
                                                    sandcell::NotebookVM::sandboxProblem());
}

std::shared_ptr<sandcell::KernelHost> sandboxHost(sandcell::KernelHost::CurrentRuntime currentRuntime,
                                                  sandcell::KernelHost::OnStopped onStopped)
{
    return sandcell::ContainerizationKernelHost::standard(std::move(currentRuntime), std::move(onStopped),
                                                          sandcell::NotebookVM::launcher(sandcellGuest()));
}

} // namespace

SandcellRuntime SandcellRuntime::installed()
{
    return SandcellRuntime{sandcellManifestPath,         developmentProvisioner, sandboxHost,
                           sandcell::KernelRunLoop::make, sandcell::SetupPackages::run, sandcellSleep};
}

} // namespace keldra
