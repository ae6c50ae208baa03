#pragma once

#include <QCoroTask>
#include <QEventLoop>

#include <optional>
#include <utility>

namespace keldra::bench {

// Runs a coroutine to its end in a local event loop and returns its result.
template <class T>
T runLoop(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> result;
    auto wrapper = [&]() -> QCoro::Task<void> {
        result.emplace(co_await std::move(task));
        loop.quit();
    };
    auto running = wrapper();
    if (!result)
        loop.exec();
    return *result;
}

// Runs the event loop until the sender's signal arrives, queued so that the emitting call has
// returned first.
template <class Sender, class Signal>
void waitForQueued(const Sender& sender, Signal signal)
{
    QEventLoop loop;
    const auto connection = QObject::connect(&sender, signal, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    loop.exec();
    QObject::disconnect(connection);
}

} // namespace keldra::bench
