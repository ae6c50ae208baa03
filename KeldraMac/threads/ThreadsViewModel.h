#pragma once

#include "threads/ThreadTrack.h"

#include <QObject>

#include <vector>

namespace keldra {

// The threads list, one shared model for the screens that list threads. The observation of the
// local database that fills it arrives with the threads list.
class ThreadsViewModel : public QObject {
    Q_OBJECT

public:
    explicit ThreadsViewModel(QObject* parent = nullptr) : QObject(parent) {}

    // The Threads in list order.
    const std::vector<ThreadTrack>& threads() const { return threads_; }
    void setThreads(std::vector<ThreadTrack> threads)
    {
        if (threads == threads_)
            return;
        threads_ = std::move(threads);
        emit threadsChanged();
    }

    // Stops observing the local database (nothing observes it yet) and clears the list.
    void reset() { setThreads({}); }

signals:
    void threadsChanged();

private:
    std::vector<ThreadTrack> threads_;
};

} // namespace keldra
