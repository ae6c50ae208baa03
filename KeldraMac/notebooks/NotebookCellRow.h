#pragma once

#include "charts/FenceAttributes.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

class RowReader;

// One notebook cell as the "notebook_cell" table keeps it.
struct NotebookCellRow {
    QString id;
    QString orderKey;
    // "python", "sql", "markdown", "chart", "math", "data", ...
    QString kind;
    std::optional<QString> language;
    bool executable = false;
    QString source;
    FenceAttributes attributes;
    qint64 revision = 0;
    Timestamp updatedAt{};
    bool deleted = false;
    // Absent, "input", "output" or "both": what the cell's view folds.
    std::optional<QString> collapsed;

    bool outputCollapsed() const;

    bool operator==(const NotebookCellRow&) const = default;
};

// The row read from the table's columns. "attributes" is JSON: its text "id", the text members of
// "values" and a "flags" list of texts; a NULL or unreadable column gives none of them.
// NULL revision reads as 1; the "collapsed" text of the "metadata" object gives `collapsed`.
NotebookCellRow readNotebookCellRow(const RowReader& row);
FenceAttributes cellAttributesFromJSON(const std::optional<QString>& text);
std::optional<QString> collapsedFromMetadata(const std::optional<QString>& text);

// The word that names the cell's kind in menus and placeholders: "Text", "Chart", "Data", "Math"
// or "Code".
QString kindLabel(const NotebookCellRow& cell);
// The language the cell's source is highlighted in; empty for none.
QString editorLanguage(const NotebookCellRow& cell);

} // namespace keldra
