#pragma once

#include "sandcell/KernelBridgeClient.h"

#include <QObject>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <vector>

namespace sandcell {

// Carries the reader thread's messages to one consumer coroutine, which is resumed on the thread
// that made the stream. The reader waits while the consumer is far behind, so a guest that floods
// the socket fills the socket's buffer rather than the host's memory.
class BridgeMessageStream {
public:
    static constexpr std::size_t maxQueued = 4096;

    BridgeMessageStream();
    ~BridgeMessageStream();

    // Producer side (the reader thread): the messages of one read, handed over together so that
    // the consumer is woken once for them rather than once a line. Leaves `messages` empty.
    void push(std::vector<KernelBridgeClient::Message>& messages);
    void finish();
    // The consumer has gone: the producer no longer waits.
    void abandon();

    class NextOperation {
    public:
        explicit NextOperation(BridgeMessageStream& stream) : stream_(stream) {}
        bool await_ready();
        bool await_suspend(std::coroutine_handle<> waiter);
        std::optional<KernelBridgeClient::Message> await_resume();

    private:
        BridgeMessageStream& stream_;
    };
    NextOperation next() { return NextOperation(*this); }

private:
    std::mutex lock_;
    std::condition_variable roomFreed_;
    std::deque<KernelBridgeClient::Message> queue_;
    bool finished_ = false;
    bool abandoned_ = false;
    std::coroutine_handle<> waiter_;
    QObject* context_;

    void wake(std::unique_lock<std::mutex>& held);
};

} // namespace sandcell
