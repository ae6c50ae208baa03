#pragma once

#include "notebooks/NotebookCellRow.h"
#include "storage/KernelSessionRow.h"
#include "storage/NotebookExecutionRow.h"
#include "storage/NotebookOutputRow.h"
#include "storage/NotebookResultRow.h"

#include <vector>

namespace keldra {

// A notebook's local rows, read together.
struct NotebookSnapshot {
    // Deleted cells included, ascending by order key.
    std::vector<NotebookCellRow> cells;
    std::vector<NotebookExecutionRow> executions;
    // Ascending by index across all executions.
    std::vector<NotebookOutputRow> outputs;
    // Ascending by creation time.
    std::vector<NotebookResultRow> results;
    std::vector<KernelSessionRow> sessions;

    bool operator==(const NotebookSnapshot&) const = default;
};

} // namespace keldra
