#include "imports/views/ImportOpenPanel.h"

#include <QDir>
#include <QFileDialog>

namespace keldra {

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
    return panel.selectedUrls();
}

} // namespace keldra
