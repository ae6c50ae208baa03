#include "OutputCapture.h"

#include <atomic>

namespace keldra::test {

namespace {
std::atomic<OutputCapture*> active{nullptr};
}

OutputCapture::OutputCapture()
{
    active = this;
    previous_ = qInstallMessageHandler(&OutputCapture::handler);
}

OutputCapture::~OutputCapture()
{
    qInstallMessageHandler(previous_);
    active = nullptr;
}

void OutputCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    OutputCapture* capture = active;
    if (!capture)
        return;
    {
        std::lock_guard lock(capture->mutex_);
        capture->lines_.append(message);
    }
    if (capture->previous_)
        capture->previous_(type, context, message);
}

QStringList OutputCapture::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

QStringList OutputCapture::linesStartingWith(const QString& prefix) const
{
    QStringList matching;
    for (const QString& line : lines()) {
        if (line.startsWith(prefix))
            matching.append(line);
    }
    return matching;
}

void OutputCapture::clear()
{
    std::lock_guard lock(mutex_);
    lines_.clear();
}

} // namespace keldra::test
