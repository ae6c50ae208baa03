#pragma once

#include "support/RunTask.h"

#include <sandcell/NotebookVM.h>

#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace sandcell::test {

#define SKIP_WITHOUT_SANDBOX()                                                                                           \
    if (const std::optional<QString> problem = sandcell::NotebookVM::sandboxProblem())                                   \
    GTEST_SKIP() << problem->toStdString()

// The folders of one notebook's sandbox in a temporary folder, with the guest's own programs.
struct SandboxFolders {
    QTemporaryDir root;
    QString notebookId = QStringLiteral("nb1");

    NotebookVM::Inputs inputs(const QString& guest = QStringLiteral(SANDCELL_GUEST_DIR)) const
    {
        NotebookVM::Inputs inputs;
        inputs.notebookId = notebookId;
        inputs.folders = NotebookFolders(root.filePath(QStringLiteral("notebooks")) + QLatin1Char('/'));
        inputs.sockets = SocketFolder(root.path());
        inputs.sockets.prepareAndSweep();
        inputs.runtimeFolder = root.filePath(QStringLiteral("runtime"));
        inputs.runtimeVersion = QStringLiteral("test-runtime");
        inputs.guest = guest;
        inputs.bootTimeout = 60;
        return inputs;
    }
    QString containers() const { return root.filePath(QStringLiteral("runtime/store/containers")); }
    QString bridgeLog() const { return root.filePath(QStringLiteral("notebooks/nb1/bridge.log")); }
};

inline constexpr auto sandboxTaskLimit = std::chrono::seconds(90);

inline std::shared_ptr<NotebookVM> startSandbox(NotebookVM::Inputs inputs)
{
    return keldra::test::runTask(NotebookVM::start(std::move(inputs)), sandboxTaskLimit);
}

} // namespace sandcell::test
