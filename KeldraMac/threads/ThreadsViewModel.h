#pragma once

#include "threads/ThreadTrack.h"

#include <QObject>

#include <optional>
#include <vector>

namespace keldra {

class AppState;

// The threads list, one shared model for the screens that list threads. The observation of the
// local database that fills it arrives with the threads list.
class ThreadsViewModel : public QObject {
    Q_OBJECT

public:
    explicit ThreadsViewModel(QObject* parent = nullptr) : QObject(parent) {}

    // The list the window's screens share, kept beside the window's state for the whole run and
    // emptied at each sign-out, with the next meetings. Made the first time it is asked for; from
    // then on home falls back to its first Thread when there is no digest.
    static ThreadsViewModel& shared(AppState& state);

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

    // The first Thread of the active tab's home scope, which home shows when there is no digest.
    std::optional<ThreadTrack> digestTrack(const AppState& state) const;

signals:
    void threadsChanged();

private:
    std::vector<ThreadTrack> threads_;
};

} // namespace keldra
