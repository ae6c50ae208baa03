/*
 * Builds an execution from the reader's current row by column name, turning the two time columns
 * from server text into timestamps.
 */
#include "storage/NotebookExecutionRow.h"

#include "core/ServerDate.h"
#include "storage/RowReader.h"

namespace keldra {

namespace {

std::optional<Timestamp> executionDate(const std::optional<QString>& text)
{
    // A missing text never reaches the parser. A text the parser gives no result for ends up the
    // same way, so the row does not tell the two apart.
    return text ? parseServerDate(*text) : std::nullopt;
}

} // namespace

NotebookExecutionRow readNotebookExecutionRow(const RowReader& row)
{
    NotebookExecutionRow execution;
    execution.id = row.text("id");
    execution.runId = row.text("runId");
    execution.cellId = row.text("cellId");
    execution.revision = row.integer("revision");
    execution.sessionId = row.optionalText("sessionId");
    execution.executionSeq = row.optionalInteger("executionSeq");
    execution.executionCount = row.optionalInteger("executionCount");
    execution.status = row.text("status");
    execution.startedAt = executionDate(row.optionalText("startedAt"));
    execution.finishedAt = executionDate(row.optionalText("finishedAt"));
    return execution;
}

} // namespace keldra
