/*
 * Turns one key press into a command by first match, with no state of its own: the caller passes
 * the chord state in as pendingDelete and keeps the one that comes back for the next press.
 */
#include "notebooks/NotebookCommand.h"

namespace keldra {

namespace {

std::optional<NotebookCommand> commandFor(const QString& key, bool shift, bool command, bool pendingDelete)
{
    // Shift is not looked at here, so shift with command and up still moves the cell.
    if (command && key == QLatin1String("up"))
        return NotebookCommand::moveUp;
    if (command && key == QLatin1String("down"))
        return NotebookCommand::moveDown;
    if (key == QLatin1String("return")) {
        // Shift wins over command when both are held.
        if (shift)
            return NotebookCommand::runAndNext;
        return command ? NotebookCommand::run : NotebookCommand::edit;
    }
    if (shift || command)
        return std::nullopt;
    if (key == QLatin1String("up") || key == QLatin1String("k"))
        return NotebookCommand::selectPrevious;
    if (key == QLatin1String("down") || key == QLatin1String("j"))
        return NotebookCommand::selectNext;
    if (key == QLatin1String("a"))
        return NotebookCommand::insertAbove;
    if (key == QLatin1String("b"))
        return NotebookCommand::insertBelow;
    if (key == QLatin1String("d") && pendingDelete)
        return NotebookCommand::deleteCell;
    return std::nullopt;
}

} // namespace

NotebookKeyCommand notebookCommandForKey(const QString& key, bool shift, bool command, bool pendingDelete)
{
    // Three bare "d" presses in a row arm, delete and arm again, since a press with pendingDelete
    // set does not arm.
    const bool arms = key == QLatin1String("d") && !shift && !command && !pendingDelete;
    return NotebookKeyCommand{commandFor(key, shift, command, pendingDelete), arms};
}

} // namespace keldra
