#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace keldra {

// The outcome of one piece of work that any number of coroutines await: the one that runs the
// work sets it, and everybody who waits gets the same value or error. Keep it in a shared_ptr
// while waiting.
template <class T>
class SharedResult {
public:
    struct Waiting {
        SharedResult* result;
        bool await_ready() const noexcept { return result->finished(); }
        void await_suspend(std::coroutine_handle<> waiting) const { result->waiting_.push_back(waiting); }
        T await_resume() const
        {
            if (result->error_)
                std::rethrow_exception(result->error_);
            return *result->value_;
        }
    };

    bool finished() const { return value_ || error_; }
    Waiting wait() { return Waiting{this}; }

    void succeed(T value)
    {
        value_ = std::move(value);
        resumeAll();
    }
    void fail(std::exception_ptr error)
    {
        error_ = std::move(error);
        resumeAll();
    }

private:
    void resumeAll()
    {
        for (const auto waiting : std::exchange(waiting_, {}))
            waiting.resume();
    }

    std::optional<T> value_;
    std::exception_ptr error_;
    std::vector<std::coroutine_handle<>> waiting_;
};

} // namespace keldra
