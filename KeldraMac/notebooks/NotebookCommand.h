#pragma once

#include <QString>

#include <optional>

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

// What one key press means to the cell list: its command, if any, and the new state of the D D
// delete chord.
struct NotebookKeyCommand {
    std::optional<NotebookCommand> command;
    bool pendingDelete = false;

    // A press that arms the chord is taken even though it gives no command.
    bool handled() const { return command.has_value() || pendingDelete; }
    bool operator==(const NotebookKeyCommand&) const = default;
};

// The key map of the cell list. Keys are named "up", "down", "return" and the lower-case letters
// "a", "b", "d", "j" and "k"; every other name gives no command. The chord is armed only by a bare
// "d" while it is not; every other key that reaches the rule disarms it.
NotebookKeyCommand notebookCommandForKey(const QString& key, bool shift, bool command, bool pendingDelete);

} // namespace keldra
