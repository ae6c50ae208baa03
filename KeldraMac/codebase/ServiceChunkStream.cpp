#include "codebase/ServiceChunkStream.h"

#include <QMetaObject>
#include <QThread>

namespace keldra {

ServiceChunkStream::ServiceChunkStream(std::optional<std::size_t> keepNewest)
    : keepNewest_(keepNewest)
{
}

void ServiceChunkStream::setReadyHandler(QObject* context, std::function<void()> ready)
{
    const std::lock_guard guard(lock_);
    context_ = context;
    ready_ = context ? std::move(ready) : std::function<void()>();
    told_ = false;
    notifyLocked();
}

ServiceChunkStream::Taken ServiceChunkStream::take()
{
    const std::lock_guard guard(lock_);
    Taken taken{{std::make_move_iterator(chunks_.begin()), std::make_move_iterator(chunks_.end())}, ended_};
    chunks_.clear();
    told_ = false;
    return taken;
}

void ServiceChunkStream::feed(QByteArray chunk)
{
    std::unique_lock guard(lock_);
    if (ended_)
        return;
    chunks_.push_back(std::move(chunk));
    if (keepNewest_ && chunks_.size() > *keepNewest_)
        chunks_.pop_front();
    // Fed on the consumer's own thread, the consumer takes it at once: a reply reaches its
    // reader without another turn of the event loop. What is fed while it takes waits for the
    // loop, so that the consumer never runs inside itself.
    if (!told_ && !delivering_ && context_ && ready_ && context_->thread() == QThread::currentThread()) {
        told_ = true;
        delivering_ = true;
        const std::function<void()> ready = ready_;
        guard.unlock();
        ready();
        guard.lock();
        delivering_ = false;
        return;
    }
    notifyLocked();
}

void ServiceChunkStream::finish()
{
    const std::lock_guard guard(lock_);
    ended_ = true;
    notifyLocked();
}

// One call waits at a time: the consumer takes everything that came before it runs.
void ServiceChunkStream::notifyLocked()
{
    if (told_ || !context_ || !ready_ || (chunks_.empty() && !ended_))
        return;
    told_ = true;
    QMetaObject::invokeMethod(context_.data(), ready_, Qt::QueuedConnection);
}

} // namespace keldra
