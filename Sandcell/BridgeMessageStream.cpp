#include "BridgeMessageStream.h"

#include <QMetaObject>

namespace sandcell {

BridgeMessageStream::BridgeMessageStream() : context_(new QObject) {}

BridgeMessageStream::~BridgeMessageStream()
{
    // The last owner may be the reader thread: the context goes on its own thread.
    context_->deleteLater();
}

void BridgeMessageStream::push(std::vector<KernelBridgeClient::Message>& messages)
{
    // A wake with nothing queued would read as the stream's end.
    if (messages.empty())
        return;
    std::unique_lock held(lock_);
    for (KernelBridgeClient::Message& message : messages) {
        if (!abandoned_ && queue_.size() >= maxQueued) {
            // The consumer may still be waiting for the first of these: wake it before waiting.
            wake(held);
            held.lock();
        }
        roomFreed_.wait(held, [this] { return abandoned_ || queue_.size() < maxQueued; });
        queue_.push_back(std::move(message));
    }
    messages.clear();
    wake(held);
}

void BridgeMessageStream::finish()
{
    std::unique_lock held(lock_);
    finished_ = true;
    wake(held);
}

void BridgeMessageStream::abandon()
{
    const std::lock_guard held(lock_);
    abandoned_ = true;
    roomFreed_.notify_all();
}

void BridgeMessageStream::wake(std::unique_lock<std::mutex>& held)
{
    const std::coroutine_handle<> waiter = std::exchange(waiter_, {});
    held.unlock();
    if (waiter)
        QMetaObject::invokeMethod(context_, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

bool BridgeMessageStream::NextOperation::await_ready()
{
    const std::lock_guard held(stream_.lock_);
    return !stream_.queue_.empty() || stream_.finished_;
}

bool BridgeMessageStream::NextOperation::await_suspend(std::coroutine_handle<> waiter)
{
    const std::lock_guard held(stream_.lock_);
    if (!stream_.queue_.empty() || stream_.finished_)
        return false;
    stream_.waiter_ = waiter;
    return true;
}

std::optional<KernelBridgeClient::Message> BridgeMessageStream::NextOperation::await_resume()
{
    const std::lock_guard held(stream_.lock_);
    if (stream_.queue_.empty())
        return std::nullopt;
    KernelBridgeClient::Message message = std::move(stream_.queue_.front());
    stream_.queue_.pop_front();
    stream_.roomFreed_.notify_one();
    return message;
}

} // namespace sandcell
