/*
 * Builds a notebook output from the reader's current row by column name, with no parsing of its
 * own.
 */
#include "storage/NotebookOutputRow.h"

#include "storage/RowReader.h"

namespace keldra {

NotebookOutputRow readNotebookOutputRow(const RowReader& row)
{
    NotebookOutputRow output;
    output.executionId = row.text("executionId");
    output.index = row.integer("index");
    output.outputType = row.text("outputType");
    output.name = row.optionalText("name");
    output.text = row.optionalText("text");
    // The JSON in this column and in `traceback` is copied unparsed, so malformed content does not
    // show up here but where it is later decoded.
    output.data = row.optionalText("data");
    output.ename = row.optionalText("ename");
    output.evalue = row.optionalText("evalue");
    output.traceback = row.optionalText("traceback");
    output.truncated = row.lenientFlag("truncated");
    output.cellId = row.optionalText("cellId");
    return output;
}

} // namespace keldra
