#pragma once

#include "codebase/OwnedExecution.h"

#include <QCoroTask>

#include <vector>

namespace keldra {

// Ends the process groups of owned executions that nobody is left to stop. Never fails.
class OwnedProcessReaping {
public:
    virtual ~OwnedProcessReaping() = default;
    virtual QCoro::Task<void> reap(std::vector<OwnedExecution> executions) = 0;
};

} // namespace keldra
