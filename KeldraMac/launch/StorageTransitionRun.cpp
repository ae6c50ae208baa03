/*
 * Decides whether an earlier install's library moves to the current locations, and drives that
 * move. run obeys the journal first: a completed one ends at once, any other resumes commit.
 * Without a journal it probes the old library, lists its items and passes them to move, which
 * looks for conflicts, stages copies and commits them. keepCurrent carries the answer on
 * conflicts: no value means undecided, true keeps the present data, false lets the old data
 * replace it.
 */
#include "launch/StorageTransition.h"

#include "core/Error.h"
#include "core/JsonCoder.h"
#include "core/PlatformWords.h"
#include "platform/FileManager.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <filesystem>

namespace keldra {

namespace {

using Outcome = StorageTransition::Outcome;

StorageTransition::Failed failure(const QString& where, const std::exception_ptr& error)
{
    return {where + describe(error)};
}

} // namespace

// cleanPath drops a trailing slash, so one is added back for legacyRoot, which appends folder
// names directly. Home "/Users/me/" with identifier "a.b" gives
// "/Users/me/Library/Containers/a.b/Data/Library/".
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
    // errno still comes from opendir here, so no other call may be put in between.
    return errno == EACCES || errno == EPERM ? Access::notPermitted : Access::absent;
}

// The pointer must hold an exception, since rethrowing a null one is undefined.
bool StorageTransition::isPermissionDenied(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FileSystemError& refused) {
        return refused.code() == EACCES || refused.code() == EPERM;
    } catch (const std::filesystem::filesystem_error& refused) {
        return refused.code() == std::errc::permission_denied || refused.code() == std::errc::operation_not_permitted;
    } catch (...) {
        return false;
    }
}

// Records a completed journal without items, so that the next run returns Ready from its first
// check.
StorageTransition::Outcome StorageTransition::finish(bool skipped) const
{
    const Journal journal{Phase::completed, sourcePath(), {}, {}, skipped,
                          std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now())};
    try {
        writeJournal(journal);
        return Ready{};
    } catch (...) {
        return failure(QStringLiteral("Keldra couldn't record its storage state: "), std::current_exception());
    }
}

StorageTransition::Outcome StorageTransition::run(std::optional<bool> keepCurrent) const
{
    if (const std::optional<Journal> journal = readJournal()) {
        if (journal->phase == Phase::completed)
            return Ready{};
        try {
            return Moved{commit(*journal)};
        } catch (...) {
            return failure(QStringLiteral("Moving your data into place stopped: "), std::current_exception());
        }
    }
    // With keepCurrent true the old data isn't wanted, so a refusal ends the transition instead of
    // asking for access.
    const auto refused = [this, keepCurrent]() -> Outcome {
        return keepCurrent == true ? finish(true) : Outcome{NeedsAccess{legacyLibrary}};
    };
    switch (checkLegacyAccess()) {
    case Access::absent:
        return finish(false);
    case Access::notPermitted:
        return refused();
    case Access::readable:
        break;
    }
    std::vector<Item> planned;
    try {
        planned = legacyItems();
    } catch (...) {
        if (isPermissionDenied(std::current_exception()))
            return refused();
        return failure(QStringLiteral("Keldra couldn't read the previous install's data: "), std::current_exception());
    }
    // Preferences alone are reason enough to go on: move then gets an empty list and commit still
    // carries them over.
    if (planned.empty() && legacyPreferences().empty())
        return finish(false);
    if (keepCurrent == true)
        return finish(true);
    return move(planned, keepCurrent);
}

StorageTransition::Outcome StorageTransition::move(const std::vector<Item>& planned, std::optional<bool> keepCurrent) const
{
    std::vector<Item> conflicting;
    FileManager& files = FileManager::defaultManager();
    for (const Item& item : planned) {
        const QString current = destinationRoot(item.root) + item.path;
        if (files.fileExists(current) || files.isSymbolicLink(current))
            conflicting.push_back(item);
    }
    Report start;
    if (!conflicting.empty()) {
        // This tests for a missing answer, not for false. run has already handled true, so a value
        // here is false and means replace. The question is returned before anything on disk has
        // changed.
        if (!keepCurrent) {
            std::vector<QString> paths;
            for (const Item& item : conflicting)
                paths.push_back(item.path);
            return Conflicts{paths};
        }
        try {
            start.replacedTo = setAside(conflicting);
        } catch (...) {
            return failure(PlatformWords::local(QStringLiteral("Keldra couldn't set this Mac's existing data aside: ")),
                           std::current_exception());
        }
    }
    std::exception_ptr error;
    std::optional<Journal> journal;
    try {
        journal = stage(planned, start);
    } catch (...) {
        // stage writes the journal as its last step, so copies from a failed stage have no journal
        // to resume from and are removed.
        error = std::current_exception();
        QDir(stagedPath()).removeRecursively();
    }
    if (journal) {
        // A failed commit keeps its staged copies: the next run resumes it with them.
        try {
            return Moved{commit(*journal)};
        } catch (...) {
            error = std::current_exception();
        }
    }
    // error is set on every path to this point: stage threw and left no journal, or commit threw.
    if (isPermissionDenied(error) && !keepCurrent)
        return NeedsAccess{legacyLibrary};
    return failure(QStringLiteral("Keldra couldn't copy the previous install's data: "), error);
}

} // namespace keldra
