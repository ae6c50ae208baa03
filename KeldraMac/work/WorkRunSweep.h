#pragma once

#include "core/Timestamp.h"

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace keldra {

class APIClient;

// Spaces the requests that ask the backend to sweep the account's notebook runs: the first one at
// once, then only while runs are active and at most once a minute.
struct WorkRunSweepThrottle {
    static constexpr std::chrono::seconds interval{60};

    std::optional<Timestamp> lastSweep;

    bool operator==(const WorkRunSweepThrottle&) const = default;

    bool shouldSweep(Timestamp now, bool hasActiveRuns) const;
};

// Asks for the sweep; the reply is not read and a failure is dropped: what changes comes back
// through the synced rows.
QCoro::Task<void> sweepNotebookRuns(std::shared_ptr<APIClient> api);

} // namespace keldra
