#pragma once

#include "notebooks/NotebookCellRow.h"
#include "storage/KernelSessionRow.h"
#include "storage/NotebookExecutionRow.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace keldra {

// Whether a cell's shown outputs still describe the notebook.
enum class OutputValidity {
    // No finished execution to show.
    none,
    // The outputs match the cell and nothing above it changed or ran since.
    current,
    // A cell above was edited after them, or ran later in the same kernel session.
    mayBeOutOfDate,
    // The cell's source changed since.
    stale,
    // Made in a kernel session that has ended, or in none recorded.
    previousSession,
};

QString toRaw(OutputValidity validity);
std::optional<OutputValidity> outputValidityFromRaw(const QString& raw);

// Every cell that is not deleted, by id, with the verdict on its latest finished execution.
std::map<QString, OutputValidity> validities(const std::vector<NotebookCellRow>& cells,
                                             const std::vector<NotebookExecutionRow>& executions,
                                             const std::vector<KernelSessionRow>& sessions);

// Each cell's latest finished execution (skipped, pending and running ones do not count); on
// equal finish times the one listed first.
std::map<QString, NotebookExecutionRow> latestExecutions(const std::vector<NotebookExecutionRow>& executions);

// Text order by code point (QString compares UTF-16 units, which puts characters beyond the
// basic plane before U+E000..U+FFFF).
bool codePointLess(const QString& a, const QString& b);

} // namespace keldra
