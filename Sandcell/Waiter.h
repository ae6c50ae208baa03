#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>

namespace sandcell {

// A one-shot continuation: one coroutine awaits it and is resumed, later on the main event loop,
// with the first value it is given. Copies share the same state.
template <class T>
class Waiter {
public:
    Waiter() : state_(std::make_shared<State>()) {}

    void resume(T value) const
    {
        if (state_->value)
            return;
        state_->value.emplace(std::move(value));
        if (const std::coroutine_handle<> waiting = std::exchange(state_->waiting, {}))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
    }

    bool await_ready() const { return state_->value.has_value(); }
    void await_suspend(std::coroutine_handle<> waiting) const { state_->waiting = waiting; }
    T await_resume() const { return std::move(*state_->value); }

private:
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiting;
    };
    std::shared_ptr<State> state_;
};

} // namespace sandcell
