#pragma once

#include "TestRuntime.h"
#include "support/RunTask.h"

#include <sandcell/ContainerizationKernelHost.h>
#include <sandcell/NotebookVM.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace sandcell::test {

// The runtime root the build makes from Debian's packages (scripts/make-runtime-rootfs).
inline const QString runtimeRoot = QStringLiteral(SANDCELL_RUNTIME_ROOTFS);

// Why the tests that start real sandboxes cannot have that root, if they cannot.
inline std::optional<QString> runtimeRootProblem()
{
    if (QFileInfo(runtimeRoot + QStringLiteral("/usr/bin/python3")).isExecutable())
        return std::nullopt;
    QFile reason(runtimeRoot + QStringLiteral(".problem"));
    return QStringLiteral("the runtime's root file system was not made: ")
        + (reason.open(QIODevice::ReadOnly) ? QString::fromUtf8(reason.readAll()).trimmed()
                                             : QStringLiteral("build the target sandcell-runtime-rootfs"));
}

inline std::optional<QString> realSandboxProblem()
{
    if (std::optional<QString> problem = NotebookVM::sandboxProblem())
        return problem;
    return runtimeRootProblem();
}

// The test runtime with the built root as its unpacked image.
inline PreparedRuntime withRuntimeRoot(PreparedRuntime runtime)
{
    QDir(runtime.baseRootfs()).removeRecursively();
    QFile::link(runtimeRoot, runtime.baseRootfs());
    return runtime;
}

// The built root with another kernel bridge: a copy made of hard links beside it (on its file
// system), with only the bridge a file of its own. Removed with the object.
class VariantImage {
public:
    explicit VariantImage(const QByteArray& bridge)
    {
        namespace fs = std::filesystem;
        using Options = fs::copy_options;
        const fs::path root = folder_.filePath(QStringLiteral("root")).toStdString();
        fs::copy(runtimeRoot.toStdString(), root, Options::recursive | Options::create_hard_links | Options::copy_symlinks);
        const fs::path program = root / "usr/local/sbin/keldra-kernel-bridge";
        fs::remove(program);
        QFile file(QString::fromStdString(program.string()));
        file.open(QIODevice::WriteOnly);
        file.write(bridge);
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    }
    QString root() const { return folder_.filePath(QStringLiteral("root")); }

private:
    QTemporaryDir folder_{runtimeRoot + QStringLiteral(".variant-XXXXXX")};
};

// A kernel host that starts real sandboxes, over a runtime and notebook folders in a temporary
// folder; the sessions it stops are kept with their reasons.
struct SandboxHost {
    QTemporaryDir root;
    QString notebookId = QStringLiteral("nb1");
    RuntimeLayout layout{root.filePath(QStringLiteral("runtime"))};
    NotebookFolders folders{root.filePath(QStringLiteral("notebooks")) + QLatin1Char('/')};
    SocketFolder sockets{root.path()};
    PreparedRuntime runtime = withRuntimeRoot(installTestRuntime(layout, QStringLiteral("test-runtime")));
    std::vector<std::pair<QString, SessionEndReason>> stops;
    std::shared_ptr<ContainerizationKernelHost> host;
    std::unique_ptr<VariantImage> variant;

    // A session end under way holds the host and reports to this fixture when it is done: a test
    // that failed while its sandbox was being lost must not have that report come after it.
    ~SandboxHost()
    {
        keldra::test::waitUntil([this] { return host.use_count() <= 1; });
    }
    SandboxHost() = default;
    SandboxHost(const SandboxHost&) = delete;
    SandboxHost& operator=(const SandboxHost&) = delete;

    // Call sweepAtLaunch() on the host before its first session.
    void make(ContainerizationKernelHost::Settings settings = {}, ContainerizationKernelHost::ProxyLookup lookup = {},
              ContainerizationKernelHost::OnProxyDecision onDecision = nullptr)
    {
        host = std::make_shared<ContainerizationKernelHost>(
            settings, layout, folders, sockets, [this] { return currentRuntime(); },
            [this](QString id, SessionEndReason reason) { stops.emplace_back(id, reason); }, std::move(onDecision),
            NotebookVM::launcher(), ContainerizationKernelHost::Clock::system(), std::move(lookup));
    }
    // The runtime's image from now on: the built root with this kernel bridge.
    void useBridge(const QByteArray& bridge)
    {
        variant = std::make_unique<VariantImage>(bridge);
        QFile::remove(runtime.baseRootfs());
        QFile::link(variant->root(), runtime.baseRootfs());
    }
    QCoro::Task<std::optional<PreparedRuntime>> currentRuntime()
    {
        std::optional<PreparedRuntime> ready = runtime;
        co_return ready;
    }

    QString containers() const { return runtime.imageStore() + QStringLiteral("/containers"); }
    QString bridgeLog() const { return folders.folder(notebookId) + QStringLiteral("bridge.log"); }
    // The container folders of the sessions live now.
    QStringList containerIds() const { return QDir(containers()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }
};

} // namespace sandcell::test
