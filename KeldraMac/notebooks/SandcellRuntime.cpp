#include "notebooks/SandcellRuntime.h"

#include "platform/BootClock.h"

#include <sandcell/ContainerizationKernelHost.h>
#include <sandcell/ContainerizationPreparer.h>
#include <sandcell/KernelRunLoop.h>
#include <sandcell/NotebookVM.h>
#include <sandcell/VerifiedDownloader.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <stdexcept>

namespace keldra {

namespace {

// "KELDRA_RUNTIME_MANIFEST", else the one shipped in "share/keldra" beside the program's folder.
std::optional<QString> sandcellManifestPath()
{
    const QString fromEnvironment = qEnvironmentVariable("KELDRA_RUNTIME_MANIFEST");
    const QString path = fromEnvironment.isEmpty()
        ? QCoreApplication::applicationDirPath() + QStringLiteral("/../share/keldra/runtime-manifest.json")
        : fromEnvironment;
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return QFileInfo(path).absoluteFilePath();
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

// Where no sandbox can be made, nothing is downloaded: the reason is why Python can't run.
std::shared_ptr<sandcell::RuntimeProvisioner> manifestProvisioner(const QString& manifestPath)
{
    if (const std::optional<QString> problem = sandcell::NotebookVM::sandboxProblem())
        throw std::runtime_error(problem->toStdString());
    return sandcell::RuntimeProvisioner::make(
        sandcell::RuntimeManifest::load(manifestPath), sandcell::RuntimeLayout::standard(),
        std::make_shared<sandcell::ContainerizationPreparer>(),
        sandcell::VerifiedDownloader(sandcell::VerifiedDownloader::makeSession()),
        sandcell::RuntimeProvisioner::availableBytes, QStringLiteral("https"));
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
    return SandcellRuntime{sandcellManifestPath,         manifestProvisioner, sandboxHost,
                           sandcell::KernelRunLoop::make, sandcell::SetupPackages::run, sandcellSleep};
}

} // namespace keldra
