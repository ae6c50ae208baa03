#pragma once

#include "api/models/CellOpRequest.h"
#include "notebooks/NotebookCellRow.h"
#include "notebooks/NotebookCommand.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The structural operation a command makes of the selected cell, given every cell in display
// order; none when the selection is not among them or the command changes no cell. `afterId`
// names the cell that will precede the changed one, null for the top. In a notebook without cells
// an insert makes the first one.
std::optional<CellOpRequest> cellOpForCommand(NotebookCommand command, const std::optional<QString>& selectedId,
                                              const std::vector<NotebookCellRow>& cells);

} // namespace keldra
