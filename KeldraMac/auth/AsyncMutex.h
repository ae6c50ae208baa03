#pragma once

#include <coroutine>
#include <deque>
#include <utility>

namespace keldra {

// Serialises coroutines on one thread, as an actor does: `auto guard = co_await mutex.lock();`
// holds the mutex until the guard goes; waiters get it in arrival order.
class AsyncMutex {
public:
    class Guard {
    public:
        explicit Guard(AsyncMutex* mutex) : mutex_(mutex) {}
        Guard(Guard&& other) noexcept : mutex_(std::exchange(other.mutex_, nullptr)) {}
        Guard& operator=(Guard&&) = delete;
        ~Guard()
        {
            if (mutex_)
                mutex_->unlock();
        }

    private:
        AsyncMutex* mutex_;
    };

    struct Locking {
        AsyncMutex* mutex;
        bool await_ready() const noexcept { return !std::exchange(mutex->locked_, true); }
        void await_suspend(std::coroutine_handle<> waiting) const { mutex->waiting_.push_back(waiting); }
        Guard await_resume() const noexcept { return Guard(mutex); }
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex&) = delete;
    AsyncMutex& operator=(const AsyncMutex&) = delete;

    Locking lock() { return Locking{this}; }

private:
    // The next waiter takes the mutex over without it ever being free in between.
    void unlock()
    {
        if (waiting_.empty()) {
            locked_ = false;
            return;
        }
        const auto next = waiting_.front();
        waiting_.pop_front();
        next.resume();
    }

    bool locked_ = false;
    std::deque<std::coroutine_handle<>> waiting_;
};

} // namespace keldra
