/*
 * Puts a folder of its own in place of PATH, so that programs looked up by name resolve to small
 * scripts that record how they were started. Install a script, let the code under test start it,
 * then read the record back.
 */
#include "SettingsProgramStandIns.h"

#include <QDir>
#include <QFile>

namespace keldra::test {

SettingsProgramStandIns::SettingsProgramStandIns()
    : savedPath_(qgetenv("PATH"))
{
    qputenv("PATH", folder_.path().toUtf8());
}

SettingsProgramStandIns::~SettingsProgramStandIns()
{
    qputenv("PATH", savedPath_);
}

// The stand-in writes a file of its own and moves it into place, so a reader never sees half of it.
bool SettingsProgramStandIns::install(const QString& program)
{
    QFile script(path(program));
    if (!script.open(QIODevice::WriteOnly))
        return false;
    // Writes the script's own name and then each argument on a line: started as "tool" with "a b",
    // the record is "tool", then "a b". The move is spelled /bin/mv because PATH holds only this
    // folder.
    script.write("#!/bin/sh\nprintf '%s\\n' \"${0##*/}\" \"$@\" > \"${0%/*}/started.tmp\"\n"
                 "/bin/mv \"${0%/*}/started.tmp\" \"${0%/*}/started\"\n");
    script.close();
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void SettingsProgramStandIns::clear()
{
    // This removes the installed scripts along with the record, so install them again afterwards.
    QDir(folder_.path()).removeRecursively();
    QDir().mkpath(folder_.path());
}

QString SettingsProgramStandIns::path(const QString& program) const
{
    return folder_.filePath(program);
}

QString SettingsProgramStandIns::started() const
{
    QFile file(folder_.filePath(QStringLiteral("started")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace keldra::test
