#pragma once

#include "core/JsonFwd.h"

namespace keldra {

// What the notebook agent may spend on one notebook task, in US dollars, and how long it may work,
// in minutes. Both members are required.
struct NotebookAgentBudget {
    static constexpr double defaultUsd = 2.0;
    static constexpr double defaultMinutes = 15.0;

    double usd = defaultUsd;
    double minutes = defaultMinutes;

    bool operator==(const NotebookAgentBudget&) const = default;
};

void to_json(json::Json& j, const NotebookAgentBudget& budget);
void from_json(const json::Json& j, NotebookAgentBudget& budget);

} // namespace keldra
