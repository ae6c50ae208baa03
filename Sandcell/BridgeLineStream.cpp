#include "BridgeLineStream.h"

#include <QMetaObject>

namespace sandcell {

namespace {

// A full queue lets its reader go on only once half of it has been taken, so that a consumer
// catching up wakes the reader once per half rather than once per read.
constexpr std::size_t resumeQueued = BridgeLineStream::maxQueued / 2;

} // namespace

BridgeLineStream::BridgeLineStream() : context_(new QObject) {}

BridgeLineStream::~BridgeLineStream()
{
    // The last owner may be the reader thread: the context goes on its own thread.
    context_->deleteLater();
}

void BridgeLineStream::push(QByteArray lines, std::size_t count)
{
    // A wake with nothing queued would read as the stream's end.
    if (count == 0)
        return;
    std::unique_lock held(lock_);
    if (!abandoned_ && queuedLines_ >= maxQueued) {
        // The consumer may still be waiting for lines already queued: wake it before waiting.
        wake(held);
        held.lock();
        roomFreed_.wait(held, [this] { return abandoned_ || queuedLines_ <= resumeQueued; });
    }
    queue_.push_back({std::move(lines), count});
    queuedLines_ += count;
    wake(held);
}

void BridgeLineStream::finish()
{
    std::unique_lock held(lock_);
    finished_ = true;
    wake(held);
}

void BridgeLineStream::abandon()
{
    const std::lock_guard held(lock_);
    abandoned_ = true;
    roomFreed_.notify_all();
}

void BridgeLineStream::wake(std::unique_lock<std::mutex>& held)
{
    const std::coroutine_handle<> waiter = std::exchange(waiter_, {});
    held.unlock();
    if (waiter)
        QMetaObject::invokeMethod(context_, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

bool BridgeLineStream::NextOperation::await_ready()
{
    if (stream_.linesLeftInBlock())
        return true;
    const std::lock_guard held(stream_.lock_);
    return !stream_.queue_.empty() || stream_.finished_;
}

bool BridgeLineStream::NextOperation::await_suspend(std::coroutine_handle<> waiter)
{
    const std::lock_guard held(stream_.lock_);
    if (!stream_.queue_.empty() || stream_.finished_)
        return false;
    stream_.waiter_ = waiter;
    return true;
}

std::optional<QByteArrayView> BridgeLineStream::NextOperation::await_resume()
{
    if (stream_.linesLeftInBlock() || stream_.takeBlock())
        return stream_.takeLine();
    if (std::exchange(stream_.endTaken_, true))
        return std::nullopt;
    return QByteArrayView();
}

bool BridgeLineStream::takeBlock()
{
    const std::lock_guard held(lock_);
    if (queue_.empty())
        return false;
    const bool readerHeld = queuedLines_ > resumeQueued;
    taking_ = std::move(queue_.front());
    takenBytes_ = 0;
    queue_.pop_front();
    queuedLines_ -= taking_.count;
    if (readerHeld && queuedLines_ <= resumeQueued)
        roomFreed_.notify_one();
    return true;
}

QByteArrayView BridgeLineStream::takeLine()
{
    const QByteArrayView rest = QByteArrayView(taking_.lines).sliced(takenBytes_);
    const qsizetype length = rest.indexOf('\n');
    takenBytes_ += length + 1;
    return rest.first(length);
}

} // namespace sandcell
