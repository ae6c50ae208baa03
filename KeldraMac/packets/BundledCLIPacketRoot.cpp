#include "packets/BundledCLIPacketRoot.h"

#include <QCoroProcess>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>

namespace keldra {

namespace {

// Stops a tool that outran the limit without waiting for it: SIGTERM, then SIGKILL after the
// grace, and the process object goes once the child is reaped.
void stopInBackground(QProcess* process, std::chrono::milliseconds killGrace)
{
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    auto* kill = new QTimer(process);
    kill->setSingleShot(true);
    QObject::connect(kill, &QTimer::timeout, process, &QProcess::kill);
    kill->start(killGrace);
    process->terminate();
}

} // namespace

QCoro::Task<std::optional<PacketRootInfo>> BundledCLIPacketRoot::packetRoot(QString checkout) const
{
    const std::optional<QString> tool = locate_();
    if (!tool)
        co_return std::nullopt;
    auto process = std::make_unique<QProcess>();
    process->setProgram(*tool);
    process->setArguments({QStringLiteral("packet"), QStringLiteral("root"), QStringLiteral("--json")});
    process->setWorkingDirectory(checkout);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto output = std::make_shared<QByteArray>();
    QObject::connect(process.get(), &QProcess::readyReadStandardOutput, process.get(),
                     [raw = process.get(), output] { output->append(raw->readAllStandardOutput()); });
    // Values only from here on: the resolver may be gone when the tool answers.
    const std::chrono::milliseconds killGrace = killGrace_;
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    process->start(QIODevice::ReadOnly);
    // A tool that cannot start at all (a checkout folder that is gone) ends the wait at once.
    auto waiter = qCoro(process.get());
    auto starting = waiter.waitForStarted(timeout_);
    bool finished = co_await std::move(starting);
    if (finished) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        auto ending = waiter.waitForFinished(std::max(left, std::chrono::milliseconds(1)));
        finished = co_await std::move(ending);
    }
    if (!finished) {
        if (process->state() != QProcess::NotRunning)
            stopInBackground(process.release(), killGrace);
        co_return std::nullopt;
    }
    output->append(process->readAllStandardOutput());
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
        co_return std::nullopt;
    co_return decodePacketRootInfo(*output);
}

} // namespace keldra
