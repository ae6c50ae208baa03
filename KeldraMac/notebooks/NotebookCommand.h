#pragma once

namespace keldra {

// The commands of a notebook's cell list, sent by keys, row buttons and menus.
enum class NotebookCommand {
    selectPrevious,
    selectNext,
    edit,
    leave,
    runAndNext,
    run,
    insertAbove,
    insertBelow,
    deleteCell,
    moveUp,
    moveDown,
};

} // namespace keldra
