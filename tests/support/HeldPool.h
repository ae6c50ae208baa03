#pragma once

#include <QThreadPool>

#include <future>

namespace keldra::test {

// Every worker of the shared pool waits until release() (or the end of the hold): work handed to
// the pool meanwhile waits behind them, so a test can act before that work runs.
class HeldPool {
public:
    HeldPool()
    {
        const std::shared_future<void> released = release_.get_future().share();
        for (int i = 0; i < QThreadPool::globalInstance()->maxThreadCount(); ++i)
            QThreadPool::globalInstance()->start([released] { released.wait(); });
    }
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;
    ~HeldPool() { release(); }

    void release()
    {
        if (!released_)
            release_.set_value();
        released_ = true;
    }

private:
    std::promise<void> release_;
    bool released_ = false;
};

} // namespace keldra::test
