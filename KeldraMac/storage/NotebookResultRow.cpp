#include "storage/NotebookResultRow.h"

#include "core/ServerDate.h"
#include "storage/RowReader.h"

namespace keldra {

NotebookResultRow readNotebookResultRow(const RowReader& row)
{
    NotebookResultRow result;
    result.executionId = row.text("executionId");
    result.cellId = row.text("cellId");
    result.ref = row.text("ref");
    result.schema = row.optionalText("schema").value_or(QStringLiteral("[]"));
    result.rowCount = row.optionalInteger("rowCount").value_or(0);
    result.previewRows = row.optionalText("previewRows").value_or(QStringLiteral("[]"));
    result.inputs = row.optionalText("inputs");
    const auto createdAt = row.optionalText("createdAt");
    result.createdAt = createdAt ? parseServerDate(*createdAt).value_or(Timestamp::min()) : Timestamp::min();
    return result;
}

} // namespace keldra
