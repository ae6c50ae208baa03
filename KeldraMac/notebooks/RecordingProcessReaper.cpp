/*
 * Appends each list it is handed to a record and gives out copies of it, both under one mutex, so
 * threads may overlap.
 */
#include "notebooks/RecordingProcessReaper.h"

namespace keldra {

QCoro::Task<void> RecordingProcessReaper::reap(std::vector<OwnedExecution> executions)
{
    {
        const std::lock_guard guard(lock_);
        calls_.push_back(std::move(executions));
    }
    co_return;
}

std::vector<std::vector<OwnedExecution>> RecordingProcessReaper::calls() const
{
    const std::lock_guard guard(lock_);
    return calls_;
}

} // namespace keldra
