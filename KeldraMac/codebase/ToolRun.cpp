#include "codebase/ToolRun.h"

#include <QProcess>
#include <QTimer>

#include <linux/close_range.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace keldra {

ToolRun::ToolRun(const QString& tool, const QStringList& arguments, const QProcessEnvironment& environment,
                 std::chrono::seconds limit, qsizetype outputLimit, std::chrono::milliseconds terminateGrace)
    : process_(new QProcess(this)), outputLimit_(outputLimit), terminateGrace_(terminateGrace)
{
    process_->setProgram(tool);
    process_->setArguments(arguments);
    process_->setProcessEnvironment(environment);
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setStandardErrorFile(QProcess::nullDevice());
    // Nothing of the program's open files reaches the tool.
    process_->setChildProcessModifier([] { ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC); });
    connect(process_, &QProcess::readyReadStandardOutput, this, &ToolRun::take);
    connect(process_, &QProcess::finished, this, &ToolRun::finish);
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        failedToStart_ = true;
        end(std::nullopt);
    });
    QTimer::singleShot(limit, this, &ToolRun::endEarly);
    process_->start();
}

ToolRun::~ToolRun()
{
    if (process_->state() == QProcess::NotRunning)
        return;
    process_->kill();
    process_->waitForFinished(1000);
}

void ToolRun::take()
{
    // A run given up keeps nothing of what the dying tool still writes.
    if (gaveUp_) {
        process_->readAllStandardOutput();
        return;
    }
    output_ += process_->readAllStandardOutput();
    if (output_.size() > outputLimit_)
        endEarly();
}

void ToolRun::finish()
{
    take();
    end(gaveUp_ ? std::nullopt : std::optional(output_));
}

void ToolRun::endEarly()
{
    if (std::exchange(gaveUp_, true) || ended_)
        return;
    output_.clear();
    process_->terminate();
    QTimer::singleShot(terminateGrace_, this, [this] {
        if (process_->state() != QProcess::NotRunning)
            process_->kill();
    });
}

void ToolRun::end(std::optional<QByteArray> value)
{
    if (std::exchange(ended_, true))
        return;
    result_ = std::move(value);
    emit done();
}

} // namespace keldra
