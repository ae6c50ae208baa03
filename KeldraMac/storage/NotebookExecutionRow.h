#pragma once

#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

class RowReader;

// One execution of one notebook cell, as the "notebook_execution" table keeps it.
struct NotebookExecutionRow {
    QString id;
    QString runId;
    QString cellId;
    // The cell revision that ran.
    qint64 revision = 0;
    std::optional<QString> sessionId;
    // The order of executions within one kernel session.
    std::optional<qint64> executionSeq;
    std::optional<qint64> executionCount;
    // "ok" for success; "skipped", "pending" and "running" among the others.
    QString status;
    std::optional<Timestamp> startedAt;
    std::optional<Timestamp> finishedAt;

    bool operator==(const NotebookExecutionRow&) const = default;
};

NotebookExecutionRow readNotebookExecutionRow(const RowReader& row);

} // namespace keldra
