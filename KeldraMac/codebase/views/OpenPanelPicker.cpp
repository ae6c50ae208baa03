#include "codebase/views/OpenPanelPicker.h"

#include "codebase/views/FileDialogRun.h"

#include <QDir>
#include <QFileDialog>

namespace keldra {

namespace {

// The panel lives on the heap: the window it belongs to may be closed while it runs (a sign-out
// replaces it), and deletes it then; that ends the panel as cancelled.
std::optional<QString> runOpenPanel(QWidget* parent, const QString& message, bool folders)
{
    auto* panel = new QFileDialog(parent, message);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(folders ? QFileDialog::Directory : QFileDialog::ExistingFile);
    panel->setOption(QFileDialog::ShowDirsOnly, folders);
    panel->setFilter(folders ? QDir::Dirs | QDir::NoDotAndDotDot : QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    // Else it opens on the folder the program was started from.
    panel->setDirectory(QDir::homePath());
    return runFileDialog(panel);
}

} // namespace

std::optional<QString> OpenPanelPicker::chooseFolder(const QString& message)
{
    return runOpenPanel(parent_, message, true);
}

std::optional<QString> OpenPanelPicker::chooseProgram(const QString& message)
{
    return runOpenPanel(parent_, message, false);
}

} // namespace keldra
