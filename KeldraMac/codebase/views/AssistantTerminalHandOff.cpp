#include "codebase/views/AssistantTerminalHandOff.h"

#include "codebase/views/FileDialogRun.h"
#include "core/PlatformWords.h"
#include "platform/FileViewer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace keldra::assistant_terminal_hand_off {

namespace {

Outcome failed(const QString& reason)
{
    return {Outcome::Kind::failed, QStringLiteral("The script could not be saved. ") + reason};
}

// Qt's file panel has no line for a message: it is the panel's caption, as the program's other
// panels have it. The panel lives on the heap: the settings window may be closed while it runs.
std::optional<QString> runSavePanel(QWidget* parent, const QString& start)
{
    auto* panel = new QFileDialog(
        parent, PlatformWords::local(QStringLiteral("Save the script, then double-click it in Finder to run it in Terminal.")));
    panel->setObjectName(QStringLiteral("assistant-setup-save-panel"));
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Save"));
    panel->selectFile(start);
    return runFileDialog(panel);
}

} // namespace

Outcome write(const QString& path, const QString& script)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    const QByteArray bytes = script.toUtf8();
    if (file.write(bytes) != bytes.size())
        return failed(file.errorString());
    // The temporary file takes the modes before it replaces anything, so no reader sees it wider.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return failed(file.errorString());
    if (!file.commit())
        return failed(file.errorString());
    return {Outcome::Kind::saved, path};
}

QCoro::Task<Outcome> saveAndReveal(QString script, QString suggestedName, QWidget* parent)
{
    // The first Downloads folder that exists, else the home folder: never the program's own.
    QString folder = QDir::homePath();
    for (const QString& downloads : QStandardPaths::standardLocations(QStandardPaths::DownloadLocation)) {
        if (QFileInfo(downloads).isDir()) {
            folder = downloads;
            break;
        }
    }
    const QString start = QDir(folder).filePath(suggestedName);
    const std::optional<QString> chosen = runSavePanel(parent, start);
    if (!chosen)
        co_return Outcome{};
    const QString path = *chosen;
    const Outcome outcome = write(path, script);
    if (outcome.kind == Outcome::Kind::saved)
        FileViewer::revealItems({path});
    co_return outcome;
}

} // namespace keldra::assistant_terminal_hand_off
