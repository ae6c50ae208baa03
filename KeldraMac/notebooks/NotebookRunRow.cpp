/*
 * Reads one run of a notebook from a database row and reduces its manifest JSON to a list of cell
 * ids.
 */
#include "notebooks/NotebookRunRow.h"

#include "notebooks/NotebookJsonColumn.h"
#include "storage/RowReader.h"

#include <nlohmann/json.hpp>

namespace keldra {

namespace {

QStringList manifestCellIds(const json::Json& manifest)
{
    if (!manifest.is_array())
        return {};
    QStringList ids;
    for (const json::Json& entry : manifest) {
        // Ids already gathered are dropped too: [{"cellId":"a"}, 3] gives an empty list, while
        // [{"cellId":"a"}, {}] gives "a".
        if (!entry.is_object())
            return {};
        if (const auto cellId = entry.find("cellId"); cellId != entry.end() && cellId->is_string())
            ids.append(QString::fromStdString(cellId->get<std::string>()));
    }
    return ids;
}

} // namespace

NotebookRunRow readNotebookRunRow(const RowReader& row)
{
    return NotebookRunRow{row.text("id"), row.text("status"),
                          manifestCellIds(notebookJsonColumn(row.optionalText("manifest")))};
}

} // namespace keldra
