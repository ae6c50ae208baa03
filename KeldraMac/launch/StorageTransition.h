#pragma once

#include "core/AppStorageRoots.h"
#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace SQLite {
class Database;
}

namespace keldra {

class Defaults;

// The store that copied preference values go into; every copy of a transition shares it.
struct UserDefaultsBox {
    Defaults* value = nullptr;
    bool operator==(const UserDefaultsBox&) const = default;
};

// One move of an older edition's data into this edition's storage roots: its records and its
// journal in ".storage-transition" inside the application-support root. A plain value, copied to
// the background task that runs it.
struct StorageTransition {
    struct Item {
        enum class Kind { sqlite, file };
        enum class Root { applicationSupport, caches };
        Kind kind = Kind::file;
        Root root = Root::applicationSupport;
        QString path; // relative to the root, no leading or trailing "/"
        qint64 size = 0;
        bool operator==(const Item&) const = default;
    };

    enum class Phase { committing, completed };

    struct Report {
        qint64 databases = 0;
        qint64 files = 0;
        qint64 bytes = 0;
        qint64 preferences = 0;
        std::optional<QString> replacedTo;
        bool operator==(const Report&) const = default;
    };

    struct Journal {
        Phase phase = Phase::committing;
        QString source;
        std::vector<Item> items;
        Report report;
        bool skipped = false;
        std::optional<Timestamp> finishedAt; // to the second
        bool operator==(const Journal&) const = default;
    };

    // The result of one run; the first four carry their payload.
    struct Moved {
        Report report;
        bool operator==(const Moved&) const = default;
    };
    struct NeedsAccess {
        QString folder;
        bool operator==(const NeedsAccess&) const = default;
    };
    struct Conflicts {
        std::vector<QString> paths;
        bool operator==(const Conflicts&) const = default;
    };
    struct Failed {
        QString message;
        bool operator==(const Failed&) const = default;
    };
    struct Ready {
        bool operator==(const Ready&) const = default;
    };
    using Outcome = std::variant<Moved, NeedsAccess, Conflicts, Failed, Ready>;

    // A staged copy that does not match its original; its message is what the user reads.
    class VerificationError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    static constexpr char folderName[] = ".storage-transition";
    // Files that belong to an SQLite database and move with it.
    static constexpr std::array<const char*, 3> companionEndings{"-wal", "-shm", "-journal"};
    enum class Access { readable, absent, notPermitted };

    // The older edition's Library folder in its container below the home folder, ending in "/".
    static QString legacyLibraryPath(const QString& home, const QString& bundleIdentifier);

    QString legacyLibrary; // the older edition's Library folder, ending in "/"
    AppStorageRoots destination;
    QString bundleIdentifier;
    UserDefaultsBox defaults;

    // The Library folder's plain path, without the trailing "/", as the journal records it.
    QString sourcePath() const;
    QString transitionFolder() const;
    QString journalPath() const;
    QString stagedPath() const;

    // Creates the folder and replaces the journal atomically; throws std::runtime_error and leaves
    // the previous journal when any step fails.
    void writeJournal(const Journal& journal) const;
    // No journal for every failure: missing, unreadable, not JSON, a key missing or of another type.
    std::optional<Journal> readJournal() const;

    // Blocking; never on the main thread. Finishes at once after a completed journal, and without a
    // move when the older edition's folder is absent or the user keeps this edition's data.
    Outcome run(std::optional<bool> keepCurrent) const;
    Access checkLegacyAccess() const;
    // Records a transition that ends without a move.
    Outcome finish(bool skipped) const;
    // Sets conflicting files aside when the user chose the older data, then stages and commits.
    Outcome move(const std::vector<Item>& planned, std::optional<bool> keepCurrent) const;
    // A refusal to read or write, as opposed to a missing file or any other failure.
    static bool isPermissionDenied(const std::exception_ptr& error);

    // What moves: the files under the older edition's "Application Support" and its recordings
    // under "Caches", application support first, each root by path. Throws FileSystemError.
    std::vector<Item> legacyItems() const;
    // Regular files below `folder`, not links and nothing under a ".storage-transition" folder, with
    // paths relative to `base`; a database's companions go with it. Throws when `folder` cannot be
    // listed; a failure deeper down ends the listing with what was found.
    std::vector<Item> items(const QString& folder, Item::Root root, const QString& base) const;
    // The "recordings" folders of a bundle's caches folder and of each folder in its "users".
    static QStringList recordingFolders(const QString& folder);
    static bool isSQLiteDatabase(const QString& path);
    // The older edition's own preference values; empty for every failure.
    std::map<QString, json::Json> legacyPreferences() const;
    static bool isMovablePreferenceKey(const QString& key);
    // Copies the values this edition has no value for; returns how many.
    qint64 movePreferences() const;

    // The folders of a root on either side, ending in "/".
    QString legacyRoot(Item::Root root) const;
    QString destinationRoot(Item::Root root) const;
    QString stagedPath(const Item& item) const;
    // Moves this edition's conflicting files, with their companions, into a new "replaced-" folder
    // in the transition's folder and returns that folder. Throws FileSystemError.
    QString setAside(const std::vector<Item>& conflicting) const;
    // Copies and verifies every item into the staging folder, then writes and returns a committing
    // journal. Throws the first failure, VerificationError among them.
    Journal stage(const std::vector<Item>& items, const Report& report) const;
    void stageItem(const Item& item) const;
    // An online backup of the source, read only, checked for integrity and row counts.
    static void copyDatabase(const QString& source, const QString& staged);
    static QStringList integrityCheck(SQLite::Database& database);
    static std::map<QString, qint64> rowCounts(SQLite::Database& database);
    // Moves the staged copies that are still there into place (never over a file), copies the
    // preference values and completes the journal. Throws the first failure.
    Report commit(Journal journal) const;

    static QByteArray encode(const Journal& journal);
    static std::optional<Journal> decode(const QByteArray& bytes);

    bool operator==(const StorageTransition&) const = default;
};

QString toRaw(StorageTransition::Item::Kind kind);
QString toRaw(StorageTransition::Item::Root root);
QString toRaw(StorageTransition::Phase phase);

} // namespace keldra
