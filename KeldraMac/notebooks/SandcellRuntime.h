#pragma once

#include <sandcell/KernelHost.h>
#include <sandcell/NotebookRunLoop.h>
#include <sandcell/RuntimeProvisioner.h>
#include <sandcell/SetupPackages.h>

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace keldra {

// How the service reaches the sandbox library: where the runtime manifest is, and the factories
// of the provisioner and the kernel host. A build without the library has no factories.
struct SandcellRuntime {
    // The manifest file, or none.
    std::function<std::optional<QString>()> manifestPath;
    // Loads and checks the manifest; throws with a sentence when it does not fit this build.
    std::function<std::shared_ptr<sandcell::RuntimeProvisioner>(const QString& manifestPath)> makeProvisioner;
    std::function<std::shared_ptr<sandcell::KernelHost>(sandcell::KernelHost::CurrentRuntime,
                                                        sandcell::KernelHost::OnStopped)>
        makeHost;
    std::function<std::shared_ptr<sandcell::NotebookRunLoop>(sandcell::NotebookRunLoop::Parameters)> makeRunLoop;
    // The package check in the kernel, installing what is missing when asked; none when the kernel
    // printed no readable report. Throws when the execution fails.
    std::function<QCoro::Task<std::optional<sandcell::SetupPackages::Report>>(
        std::shared_ptr<sandcell::KernelChannel> channel, std::vector<QString> requirements, bool install)>
        setupPackages;
    // Sleeps on a clock that counts through suspend; ends early when the token stops.
    std::function<QCoro::Task<void>(std::chrono::milliseconds, std::stop_token)> sleep;

    // "KELDRA_RUNTIME_MANIFEST", else "share/keldra/runtime-manifest.json" beside the program's
    // folder; the provisioner that downloads what the manifest pins; bubblewrap sandboxes; the
    // system sleep.
    static SandcellRuntime installed();
};

} // namespace keldra
