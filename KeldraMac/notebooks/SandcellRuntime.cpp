#include "notebooks/SandcellRuntime.h"

#include "platform/BootClock.h"
#include "platform/SandcellLibrary.h"

#include <sandcell/LibraryEntries.h>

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

// Where no sandbox can be made, nothing is downloaded: the reason is why Python can't run. The
// sandbox library is opened here, with the first notebook's setup; without it nothing else of it is
// reached.
std::shared_ptr<sandcell::RuntimeProvisioner> manifestProvisioner(const QString& manifestPath)
{
    const sandcell::LibraryEntries* sandcell = sandcellLibrary();
    if (!sandcell)
        throw std::runtime_error("The notebook sandbox library is missing from this installation.");
    if (const std::optional<QString> problem = sandcell->sandboxProblem())
        throw std::runtime_error(problem->toStdString());
    return sandcell->makeProvisioner(sandcell->loadManifest(manifestPath), sandcell->standardLayout(),
                                     sandcell->makePreparer(), sandcell->makeDownloader(),
                                     sandcell->availableBytes, QStringLiteral("https"));
}

std::shared_ptr<sandcell::KernelHost> sandboxHost(sandcell::KernelHost::CurrentRuntime currentRuntime,
                                                  sandcell::KernelHost::OnStopped onStopped)
{
    const sandcell::LibraryEntries& sandcell = requiredSandcellLibrary();
    return sandcell.standardHost(std::move(currentRuntime), std::move(onStopped), sandcell.launcher());
}

std::shared_ptr<sandcell::NotebookRunLoop> sandcellRunLoop(sandcell::NotebookRunLoop::Parameters parameters)
{
    return requiredSandcellLibrary().makeRunLoop(std::move(parameters));
}

QCoro::Task<std::optional<sandcell::SetupPackages::Report>> sandcellSetupPackages(
    std::shared_ptr<sandcell::KernelChannel> channel, std::vector<QString> requirements, bool install)
{
    return requiredSandcellLibrary().setupPackages(std::move(channel), std::move(requirements), install);
}

} // namespace

SandcellRuntime SandcellRuntime::installed()
{
    return SandcellRuntime{sandcellManifestPath, manifestProvisioner, sandboxHost, sandcellRunLoop,
                           sandcellSetupPackages, sandcellSleep};
}

} // namespace keldra
