#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>

namespace keldra {

// Runs work items one at a time, in submission order, on a worker thread of its own; the caller
// awaits each item's result without blocking its thread. Destruction waits for the running item.
class SerialQueue {
public:
    SerialQueue() { pool_.setMaxThreadCount(1); }
    // The label names the worker thread, for debuggers and crash reports.
    explicit SerialQueue(const QString& label)
        : SerialQueue()
    {
        pool_.setObjectName(label);
    }
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;
    ~SerialQueue() { pool_.waitForDone(); }

    // The item's exception, if it throws, is rethrown to the awaiting caller.
    template <class Work>
    QCoro::Task<std::invoke_result_t<Work>> run(Work work)
    {
        using Result = std::invoke_result_t<Work>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        pool_.start([promise, work = std::move(work)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>) {
                    work();
                } else {
                    promise->addResult(work());
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        if constexpr (std::is_void_v<Result>) {
            co_await future;
            future.waitForFinished(); // rethrows the item's exception
        } else {
            co_return co_await future;
        }
    }

private:
    QThreadPool pool_;
};

} // namespace keldra
