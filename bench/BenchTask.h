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

} // namespace keldra::bench
