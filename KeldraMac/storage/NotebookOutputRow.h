#pragma once

#include <QString>

#include <optional>

namespace keldra {

class RowReader;

// One output of one execution, as the "notebook_output" table keeps it. The JSON columns stay
// text until the outputs are shown.
struct NotebookOutputRow {
    QString executionId;
    // Position of the output within its execution.
    qint64 index = 0;
    // The output was cut short before it was stored.
    bool truncated = false;
    // "stream", "error" or another output type of the kernel.
    QString outputType;
    std::optional<QString> name;
    std::optional<QString> text;
    // The JSON object of the MIME bundle.
    std::optional<QString> data;
    std::optional<QString> ename;
    std::optional<QString> evalue;
    // A JSON array of lines.
    std::optional<QString> traceback;
    std::optional<QString> cellId;

    bool operator==(const NotebookOutputRow&) const = default;
};

NotebookOutputRow readNotebookOutputRow(const RowReader& row);

} // namespace keldra
