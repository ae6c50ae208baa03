#pragma once

#include "codebase/OwnedProcessReaping.h"

#include <mutex>
#include <vector>

namespace keldra {

// Keeps every list it is handed, in call order, and signals nothing; for callers that must see
// what would have been reaped.
class RecordingProcessReaper : public OwnedProcessReaping {
public:
    QCoro::Task<void> reap(std::vector<OwnedExecution> executions) override;

    std::vector<std::vector<OwnedExecution>> calls() const;

private:
    mutable std::mutex lock_;
    std::vector<std::vector<OwnedExecution>> calls_;
};

} // namespace keldra
