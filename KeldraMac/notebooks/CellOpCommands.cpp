/*
 * Turns a command on the selected cell into one request and leaves the given cells untouched. A
 * place is expressed as the cell to follow, so inserting above or moving up has to look at the
 * cells before the selected one. Moves that would leave the order as it is give no request.
 */
#include "notebooks/CellOpCommands.h"

#include <algorithm>

namespace keldra {

namespace {

CellOpRequest newPythonCell(std::optional<QString> afterId)
{
    CellOpRequest insert;
    insert.op = QStringLiteral("insert");
    // Assigning an optional sets the outer level even when it is empty, so an absent id here means
    // null, the top, and not a missing key.
    insert.afterId = std::move(afterId);
    insert.kind = QStringLiteral("python");
    insert.source = QString();
    return insert;
}

// Leaves afterId absent at the outer level, so a delete has no such key; moveAfter adds it.
CellOpRequest changeOf(const char* op, const NotebookCellRow& cell)
{
    CellOpRequest change;
    change.op = QString::fromLatin1(op);
    change.id = cell.id;
    change.revision = cell.revision;
    return change;
}

CellOpRequest moveAfter(const NotebookCellRow& cell, std::optional<QString> afterId)
{
    CellOpRequest move = changeOf("move", cell);
    move.afterId = std::move(afterId);
    return move;
}

} // namespace

std::optional<CellOpRequest> cellOpForCommand(NotebookCommand command, const std::optional<QString>& selectedId,
                                              const std::vector<NotebookCellRow>& cells)
{
    // A notebook without cells has nothing to select: an insert there makes its first cell.
    if (cells.empty() && (command == NotebookCommand::insertAbove || command == NotebookCommand::insertBelow))
        return newPythonCell(std::nullopt);
    const auto selected = std::find_if(cells.begin(), cells.end(),
                                       [&](const NotebookCellRow& cell) { return cell.id == selectedId; });
    // Also covers a selected id that is no longer among the cells, before the iterator is used.
    if (!selectedId || selected == cells.end())
        return std::nullopt;
    const std::size_t i = std::size_t(selected - cells.begin());
    switch (command) {
    case NotebookCommand::insertAbove:
        return newPythonCell(i == 0 ? std::nullopt : std::optional<QString>(cells[i - 1].id));
    case NotebookCommand::insertBelow:
        return newPythonCell(selected->id);
    case NotebookCommand::deleteCell:
        return changeOf("delete", *selected);
    case NotebookCommand::moveUp:
        if (i == 0)
            return std::nullopt;
        // To rise by one, the cell must follow the one two above: in a, b, c, moving c up puts it
        // after a. The second cell has none there and goes to the top.
        return moveAfter(*selected, i == 1 ? std::nullopt : std::optional<QString>(cells[i - 2].id));
    case NotebookCommand::moveDown:
        if (i + 1 == cells.size())
            return std::nullopt;
        return moveAfter(*selected, cells[i + 1].id);
    default:
        return std::nullopt;
    }
}

} // namespace keldra
