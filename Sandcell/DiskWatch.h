#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace sandcell {

// Holds a running sandbox to its environment's quota. The sandbox writes into host folders, which
// no disk image bounds, so a thread of its own adds up what the folders take on disk once a period
// and calls onFull, once, when that passes the limit. Stops with the object.
class DiskWatch {
public:
    static constexpr auto period = std::chrono::seconds(2);

    DiskWatch(QStringList folders, quint64 limitBytes, std::function<void()> onFull);
    ~DiskWatch();
    DiskWatch(const DiskWatch&) = delete;
    DiskWatch& operator=(const DiskWatch&) = delete;

    // The bytes the folders take on disk together; a folder that cannot be opened counts nothing.
    static quint64 allocatedBytes(const QStringList& folders);

private:
    std::mutex lock_;
    std::condition_variable_any wake_;
    std::jthread thread_;

    void watch(std::stop_token stop, QStringList folders, quint64 limitBytes, std::function<void()> onFull);
};

} // namespace sandcell
