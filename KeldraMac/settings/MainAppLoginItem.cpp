#include "MainAppLoginItem.h"

#include "platform/updates/UpdateInstallation.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace keldra {

namespace {

// One argument of an Exec line: quoted with the quoting rules' escapes, then the backslashes
// doubled again for the key's string value, and "%" doubled.
QString execArgument(QString value)
{
    value.replace(u'\\', QStringLiteral("\\\\"));
    for (const QChar special : {u'"', u'$', u'`'})
        value.replace(special, QStringLiteral("\\") + special);
    value.replace(u'\\', QStringLiteral("\\\\"));
    value.replace(u'%', QStringLiteral("%%"));
    return u'"' + value + u'"';
}

} // namespace

QString MainAppLoginItem::entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/autostart/keldra.desktop");
}

MainAppLoginItem::MainAppLoginItem(QString programPath)
    : programPath_(stableProgramPath(programPath.isEmpty() ? QCoreApplication::applicationFilePath()
                                                           : std::move(programPath)))
{
}

QString MainAppLoginItem::stableProgramPath(const QString& programPath)
{
    // A version of an updating installation goes when a newer one is made current: the entry names
    // the program through "current", so that a login starts the version installed last.
    if (const std::optional<UpdateInstallation> installation = UpdateInstallation::ofProgram(programPath))
        return installation->currentProgramPath();
    return programPath;
}

QByteArray MainAppLoginItem::entryText(const QString& programPath)
{
    const QString exec = execArgument(programPath) + u' ' + QLatin1String(launchArgument);
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=Keldra\nExec=%1\nNoDisplay=true\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(exec)
        .toUtf8();
}

LoginItemControlling::Status MainAppLoginItem::status() const
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return Status::notRegistered;
    return entryStartsAtLogin(file.readAll()) ? Status::enabled : Status::notRegistered;
}

bool MainAppLoginItem::entryStartsAtLogin(const QByteArray& text)
{
    // The desktops' own start-up tools switch an entry off in place rather than removing it.
    bool inEntryGroup = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('['))
            inEntryGroup = line == "[Desktop Entry]";
        else if (inEntryGroup && (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false"))
            return false;
    }
    return true;
}

std::optional<QString> MainAppLoginItem::registerItem()
{
    if (programPath_.contains(u'\n') || programPath_.contains(u'\r'))
        return QStringLiteral("The program's path cannot be written into a start-up entry.");
    if (!QDir().mkpath(QFileInfo(entryPath()).absolutePath()))
        return QStringLiteral("The autostart folder could not be created.");
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(entryText(programPath_)) < 0 || !file.commit())
        return file.errorString();
    return std::nullopt;
}

std::optional<QString> MainAppLoginItem::unregisterItem()
{
    QFile file(entryPath());
    if (file.exists() && !file.remove())
        return file.errorString();
    return std::nullopt;
}

void MainAppLoginItem::openLoginItemsSettings()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(entryPath()).absolutePath()));
}

} // namespace keldra
