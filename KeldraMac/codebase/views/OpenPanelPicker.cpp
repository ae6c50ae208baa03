#include "codebase/views/OpenPanelPicker.h"

#include <QDir>
#include <QFileDialog>

namespace keldra {

namespace {

std::optional<QString> runOpenPanel(QWidget* parent, const QString& message, bool folders)
{
    QFileDialog panel(parent, message);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setFileMode(folders ? QFileDialog::Directory : QFileDialog::ExistingFile);
    panel.setOption(QFileDialog::ShowDirsOnly, folders);
    panel.setFilter(folders ? QDir::Dirs | QDir::NoDotAndDotDot : QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    // Else it opens on the folder the program was started from.
    panel.setDirectory(QDir::homePath());
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return panel.selectedFiles().constFirst();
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
