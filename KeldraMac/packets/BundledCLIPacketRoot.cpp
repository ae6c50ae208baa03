#include "packets/BundledCLIPacketRoot.h"

#include <QCoroSignal>
#include <QProcess>
#include <QTimer>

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
    // Ends the wait when the tool exits or cannot start at all (a checkout folder that is gone).
    QTimer ended;
    ended.setSingleShot(true);
    QObject::connect(process.get(), &QProcess::finished, &ended, [&ended] { ended.start(0); });
    QObject::connect(process.get(), &QProcess::errorOccurred, &ended, [&ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended.start(0);
    });
    // Values only from here on: the resolver may be gone when the tool answers.
    const std::chrono::milliseconds killGrace = killGrace_;
    process->start(QIODevice::ReadOnly);
    const bool finished = (co_await qCoro(&ended, &QTimer::timeout, timeout_)).has_value()
                          && process->state() == QProcess::NotRunning && process->error() != QProcess::FailedToStart;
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
