/*
 * Runs the panel's own event loop and reads the choice, watching through a guarded pointer in case
 * the panel is destroyed meanwhile.
 */
#include "codebase/views/FileDialogRun.h"

#include <QFileDialog>
#include <QPointer>

namespace keldra {

std::optional<QString> runFileDialog(QFileDialog* panel)
{
    const QPointer<QFileDialog> held = panel;
    const bool accepted = held->exec() == QDialog::Accepted;
    if (!held)
        return std::nullopt;
    // Copied out before the delete that follows.
    const QStringList chosen = held->selectedFiles();
    delete held.data();
    if (!accepted || chosen.isEmpty())
        return std::nullopt;
    return chosen.constFirst();
}

} // namespace keldra
