#pragma once

#include "storage/NotebookExecutionRow.h"
#include "storage/NotebookResultRow.h"

#include <QString>

#include <map>
#include <optional>

namespace keldra {

// A chart's reference to published data: "#cell", "#cell.result", either pinned to a run with
// "@run".
struct ResultRef {
    // The producing cell's name or id.
    QString cell;
    // One of the cell's published results.
    std::optional<QString> result;
    // The run whose execution must have published it.
    std::optional<QString> run;

    bool operator==(const ResultRef&) const = default;

    // None for text that is not a whole reference.
    static std::optional<ResultRef> parse(const QString& text);

    // The name a result is published under: "#cell" or "#cell.result".
    QString published() const;
    // Whether the published row answers the reference: its published name, a successful
    // execution, and the named run when there is one.
    bool matches(const NotebookResultRow& row, const std::map<QString, const NotebookExecutionRow*>& executions) const;
};

} // namespace keldra
