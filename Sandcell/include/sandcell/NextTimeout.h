#pragma once

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <coroutine>

namespace sandcell {

// Awaits a timer's next timeout, whether or not it runs yet, resuming from the event loop. QCoro's
// signal awaiter takes the signal's arguments by reference, and a queued QTimer::timeout passes its
// private tag as a null pointer: undefined behaviour, which the sanitizer build stops at. This
// awaiter takes no arguments from the signal. It needs Qt alone, so the program uses it from here too.
class NextTimeout {
public:
    explicit NextTimeout(QTimer* timer) : timer_(timer) {}
    // g++ 12 copies an awaiter awaited by name: a copy waits on its own connection.
    NextTimeout(const NextTimeout& other) : timer_(other.timer_) {}
    NextTimeout& operator=(const NextTimeout&) = delete;
    ~NextTimeout() { QObject::disconnect(connection_); }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        connection_ = QObject::connect(timer_, &QTimer::timeout, timer_, [this, waiting] {
            QObject::disconnect(connection_);
            waiting.resume();
        }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}

private:
    QTimer* timer_;
    QMetaObject::Connection connection_;
};

} // namespace sandcell
