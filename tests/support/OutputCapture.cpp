#include "OutputCapture.h"

#include <mutex>

namespace keldra::test {

namespace {
// Guards the chain of captures and their lines: a message logged on another thread while a
// capture ends must either reach it whole or find it gone, never meet it half destroyed.
std::mutex chain;
OutputCapture* active = nullptr;
} // namespace

OutputCapture::OutputCapture()
{
    const QtMessageHandler previous = qInstallMessageHandler(&OutputCapture::handler);
    std::lock_guard lock(chain);
    outer_ = active;
    // A capture inside another chains to the outer one, which forwards to the console.
    previous_ = outer_ ? outer_->previous_ : previous;
    active = this;
}

OutputCapture::~OutputCapture()
{
    {
        std::lock_guard lock(chain);
        active = outer_;
    }
    if (!outer_)
        qInstallMessageHandler(previous_);
}

void OutputCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QtMessageHandler forward = nullptr;
    {
        std::lock_guard lock(chain);
        if (!active)
            return;
        for (OutputCapture* each = active; each; each = each->outer_)
            each->lines_.append(message);
        forward = active->previous_;
    }
    if (forward)
        forward(type, context, message);
}

QStringList OutputCapture::lines() const
{
    std::lock_guard lock(chain);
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
    std::lock_guard lock(chain);
    lines_.clear();
}

} // namespace keldra::test
