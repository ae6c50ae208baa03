#include "imports/views/ImportOpenPanel.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace keldra {

namespace {

// The names typed in the panel's name field, as its own parsing reads them: "a.vtt" "b.txt" is two
// names, text without quotes is one. Only those naming a file of the panel's folder count.
QList<QUrl> typedFiles(const QFileDialog& panel)
{
    const auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!field)
        return {};
    const QString text = field->text();
    QStringList names;
    if (text.contains(u'"')) {
        const QStringList tokens = text.split(u'"');
        for (int i = 1; i < tokens.size(); i += 2)
            names.append(tokens[i]);
    } else {
        names.append(text);
    }
    QList<QUrl> files;
    const QDir folder = panel.directory();
    for (const QString& name : names) {
        const QFileInfo file(folder, name);
        if (!name.isEmpty() && file.isFile())
            files.append(QUrl::fromLocalFile(file.absoluteFilePath()));
    }
    return files;
}

} // namespace

QList<QUrl> importOpenPanel(QWidget* parent, const QStringList& globs, const QString& message)
{
    QFileDialog panel(parent, message);
    panel.setObjectName(QStringLiteral("import-open-panel"));
    panel.setFileMode(QFileDialog::ExistingFiles);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("Import"));
    // Not the folder the program was started from, which a launch from the desktop leaves at "/".
    panel.setDirectory(QDir::homePath());
    panel.setNameFilter(message + QStringLiteral(" (") + globs.join(u' ') + u')');
    if (panel.exec() != QDialog::Accepted)
        return {};
    // The panel answers with the rows its list selected as the names were typed, and that selection
    // loses typed names: the typed ones come first, in their order, then any other selected row,
    // each file once.
    QList<QUrl> chosen;
    for (const QUrl& file : typedFiles(panel) + panel.selectedUrls()) {
        if (!chosen.contains(file))
            chosen.append(file);
    }
    return chosen;
}

} // namespace keldra
