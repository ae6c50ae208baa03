/*
 * Measures the folders once a period on its own thread and reports the first time they pass the
 * limit.
 */
#include "DiskWatch.h"

#include "CacheFolders.h"

#include <system_error>

namespace sandcell {

DiskWatch::DiskWatch(QStringList folders, quint64 limitBytes, std::function<void()> onFull)
    : thread_([this, folders = std::move(folders), limitBytes, onFull = std::move(onFull)](std::stop_token stop) {
          watch(std::move(stop), folders, limitBytes, onFull);
      })
{
}

DiskWatch::~DiskWatch()
{
    // The stop request also wakes the wait, so joining does not take up the rest of a period.
    thread_.request_stop();
    thread_.join();
}

quint64 DiskWatch::allocatedBytes(const QStringList& folders)
{
    quint64 total = 0;
    for (const QString& folder : folders) {
        try {
            const Descriptor opened = CacheFolders::openFolder(folder);
            total += static_cast<quint64>(CacheFolders::allocated(opened.get()));
        } catch (const std::system_error&) {
        }
    }
    return total;
}

void DiskWatch::watch(std::stop_token stop, QStringList folders, quint64 limitBytes, std::function<void()> onFull)
{
    std::unique_lock guard(lock_);
    // The predicate is always false, so a timeout leads to a measurement and only a stop ends the
    // loop.
    while (!wake_.wait_for(guard, stop, period, [] { return false; }) && !stop.stop_requested()) {
        guard.unlock();
        const bool full = allocatedBytes(folders) > limitBytes;
        guard.lock();
        if (full) {
            // Runs on the watch's thread, so onFull must not destroy the watch, whose destructor
            // joins that thread.
            onFull();
            return;
        }
    }
}

} // namespace sandcell
