#pragma once

#include <QFileDevice>
#include <QString>
#include <QStringList>

namespace keldra {

// The program's folders and files hold its user's mail, transcripts and account data: they are
// for that user alone, folders 0700 and files 0600, whatever the umask. Everything the program
// creates in its own folders is made through here (SQLite's journals take their database file's
// mode). The umask itself stays as the user set it: the browser and other programs started from
// here inherit it, and the user's own downloads and documents must not turn private.
class PrivateFiles {
public:
    static constexpr QFileDevice::Permissions folderPermissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    static constexpr QFileDevice::Permissions filePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    // Creates the folder and its missing parents, each 0700; existing ones are left as they are.
    // True when the folder exists afterwards.
    static bool makeFolder(const QString& path);
    // Creates the file empty and 0600 when nothing is at the path, for a library that opens it
    // itself. True when something is there afterwards.
    static bool makeFile(const QString& path);
    // Opens the file (a save file too) and gives it 0600, new or not. False when either fails: the
    // caller writes nothing then.
    static bool open(QFileDevice& file, QIODevice::OpenMode mode);
    // Narrows what is already there: each root and every folder below it to 0700, every file to
    // 0600 (0700 where its owner may run it). Symbolic links are neither changed nor followed.
    static void tighten(const QStringList& roots);
};

} // namespace keldra
