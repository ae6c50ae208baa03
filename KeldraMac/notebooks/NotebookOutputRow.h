#pragma once

#include <QString>

#include <optional>

namespace keldra {

class RowReader;

// One output item of one execution, as the "notebook_output" table keeps it. `data` and
// `traceback` stay JSON text until a view decodes them.
struct NotebookOutputRow {
    QString executionId;
    qint64 index = 0;
    QString outputType;
    std::optional<QString> name;
    std::optional<QString> text;
    std::optional<QString> data;
    std::optional<QString> ename;
    std::optional<QString> evalue;
    std::optional<QString> traceback;
    bool truncated = false;
    std::optional<QString> cellId;

    bool operator==(const NotebookOutputRow&) const = default;
};

NotebookOutputRow readNotebookOutputRow(const RowReader& row);

} // namespace keldra
