#include "OutputCapture.h"

#include <atomic>

namespace keldra::test {

namespace {
std::atomic<OutputCapture*> active{nullptr};
}

OutputCapture::OutputCapture() : outer_(active.load())
{
    const QtMessageHandler previous = qInstallMessageHandler(&OutputCapture::handler);
    // A capture inside another chains to the outer one, which forwards to the console.
    previous_ = outer_ ? outer_->previous_ : previous;
    active = this;
}

OutputCapture::~OutputCapture()
{
    active = outer_;
    if (!outer_)
        qInstallMessageHandler(previous_);
}

void OutputCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    OutputCapture* capture = active;
    if (!capture)
        return;
    for (OutputCapture* each = capture; each; each = each->outer_) {
        std::lock_guard lock(each->mutex_);
        each->lines_.append(message);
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
