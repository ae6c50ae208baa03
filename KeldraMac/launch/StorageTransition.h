#pragma once

#include "core/AppStorageRoots.h"
#include "core/Timestamp.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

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
    enum class Access { readable, absent, notPermitted };

    // The older edition's Library folder in its container below the home folder, ending in "/".
    static QString legacyLibraryPath(const QString& home, const QString& bundleIdentifier);

    QString legacyLibrary; // the older edition's Library folder, ending in "/"
    AppStorageRoots destination;
    QString bundleIdentifier;
    UserDefaultsBox defaults;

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

    static QByteArray encode(const Journal& journal);
    static std::optional<Journal> decode(const QByteArray& bytes);

    bool operator==(const StorageTransition&) const = default;
};

QString toRaw(StorageTransition::Item::Kind kind);
QString toRaw(StorageTransition::Item::Root root);
QString toRaw(StorageTransition::Phase phase);

} // namespace keldra
