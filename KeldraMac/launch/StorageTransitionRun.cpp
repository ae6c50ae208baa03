#include "launch/StorageTransition.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <dirent.h>

namespace keldra {

QString StorageTransition::legacyLibraryPath(const QString& home, const QString& bundleIdentifier)
{
    return QDir::cleanPath(home + QStringLiteral("/Library/Containers/") + bundleIdentifier + QStringLiteral("/Data/Library"))
        + u'/';
}

StorageTransition::Access StorageTransition::checkLegacyAccess() const
{
    DIR* folder = ::opendir(QFile::encodeName(legacyLibrary).constData());
    if (folder) {
        ::closedir(folder);
        return Access::readable;
    }
    return errno == EACCES || errno == EPERM ? Access::notPermitted : Access::absent;
}

StorageTransition::Outcome StorageTransition::finish(bool skipped) const
{
    const Journal journal{Phase::completed, legacyLibrary, {}, {}, skipped,
                          std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now())};
    try {
        writeJournal(journal);
        return Ready{};
    } catch (const std::exception& error) {
        return Failed{QStringLiteral("Keldra couldn't record its storage state: ") + QString::fromUtf8(error.what())};
    }
}

StorageTransition::Outcome StorageTransition::run(std::optional<bool> keepCurrent) const
{
    if (const std::optional<Journal> journal = readJournal()) {
        if (journal->phase == Phase::completed)
            return Ready{};
        return Failed{QStringLiteral("Moving your data into place stopped: ")
                      + QStringLiteral("this build cannot resume a move it did not start.")};
    }
    switch (checkLegacyAccess()) {
    case Access::absent:
        return finish(false);
    case Access::notPermitted:
        if (keepCurrent == true)
            return finish(true);
        return NeedsAccess{legacyLibrary};
    case Access::readable:
        break;
    }
    if (keepCurrent == true)
        return finish(true);
    // Planning and moving the older edition's files are not built: its folder never exists here.
    return Failed{QStringLiteral("Keldra couldn't read the previous install's data: ")
                  + QStringLiteral("this build cannot move it.")};
}

} // namespace keldra
