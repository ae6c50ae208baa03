#pragma once

#include <QByteArray>
#include <QObject>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <mutex>
#include <optional>

namespace sandcell {

// Carries the reader thread's lines to one consumer coroutine, which is resumed on the thread that
// made the stream and decodes them there: a decoded message is a tree of many small allocations,
// and freeing them on another thread than the one that made them cost more than decoding them. The
// lines of one read travel together, one allocation taken under the lock once. The reader waits
// while the consumer is far behind, so a guest that floods the socket fills the socket's buffer
// rather than the host's memory.
class BridgeLineStream {
public:
    // Lines queued before the reader waits; it may pass the bound by one read's lines.
    static constexpr std::size_t maxQueued = 4096;

    BridgeLineStream();
    ~BridgeLineStream();

    // Producer side (the reader thread): the lines of one read, each ended by its line feed and none
    // empty, handed over together so that the consumer is woken once for them.
    void push(QByteArray lines, std::size_t count);
    void finish();
    // The consumer has gone: the producer no longer waits.
    void abandon();

    class NextOperation {
    public:
        explicit NextOperation(BridgeLineStream& stream) : stream_(stream) {}
        bool await_ready();
        bool await_suspend(std::coroutine_handle<> waiter);
        // The next line, without its line feed, valid until the next line is taken; once the reader
        // has finished and every line is taken, an empty line for the connection's end, then none.
        std::optional<QByteArrayView> await_resume();

    private:
        BridgeLineStream& stream_;
    };
    NextOperation next() { return NextOperation(*this); }

private:
    // The lines of one read.
    struct Block {
        QByteArray lines;
        std::size_t count = 0;
    };

    std::mutex lock_;
    std::condition_variable roomFreed_;
    std::deque<Block> queue_;
    std::size_t queuedLines_ = 0;
    bool finished_ = false;
    bool abandoned_ = false;
    std::coroutine_handle<> waiter_;
    QObject* context_;
    // The consumer's own: the block its lines are being taken from.
    Block taking_;
    qsizetype takenBytes_ = 0;
    bool endTaken_ = false;

    bool linesLeftInBlock() const { return takenBytes_ < taking_.lines.size(); }
    // Moves the next queued block into the consumer's hands; false when none is queued.
    bool takeBlock();
    QByteArrayView takeLine();
    void wake(std::unique_lock<std::mutex>& held);
};

} // namespace sandcell
