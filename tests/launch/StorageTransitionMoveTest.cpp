/*
 * Moves an older edition's files, databases and preferences into this edition's roots and checks
 * the outcome, the files on both sides and the journal. A run lists the legacy items, stages
 * copies of them and then moves the copies into place. The journal on disk tells a later run
 * whether the move was completed or was interrupted while committing. Some tests call the parts of
 * a run directly, such as legacyItems, stage and movePreferences, to check one alone or to stop
 * between two steps.
 */
#include "launch/StorageTransition.h"

#include "core/Defaults.h"
#include "platform/FileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <filesystem>

namespace keldra {
namespace {

using Item = StorageTransition::Item;
using Root = Item::Root;
using Kind = Item::Kind;

// An older edition's Library and this edition's roots in one fresh folder; the defaults that
// receive preference values are a file of their own.
class StorageTransitionMoveTest : public ::testing::Test {
protected:
    // Sets the paths without creating the legacy folder, so a test decides what exists there.
    StorageTransitionMoveTest()
    {
        transition.legacyLibrary = folder.path() + QStringLiteral("/legacy/Library/");
        transition.destination = AppStorageRoots::make(folder.path() + QStringLiteral("/data"),
                                                       folder.path() + QStringLiteral("/cache"), QStringLiteral("ai.test"));
        transition.bundleIdentifier = QStringLiteral("ai.test");
        transition.defaults = {&defaults};
    }

    // These helpers join by plain concatenation: the folder has to end in a slash, and the path
    // passed in must not begin with one.
    QString legacy(const QString& path) const { return transition.legacyLibrary + path; }
    QString support(const QString& path) const { return legacy(QStringLiteral("Application Support/") + path); }
    QString current(Root root, const QString& path) const { return transition.destinationRoot(root) + path; }

    // Creates missing parent folders and replaces a file that exists. ASSERT_TRUE needs a function
    // that returns void, and a failure leaves this helper but not the test that called it.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // A file that is missing or cannot be opened reads as empty. Comparing with text that is not
    // empty therefore checks that the file exists as well, while an empty result does not tell the
    // two cases apart.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A database in WAL mode whose last rows are still only in its write-ahead log; the writer is
    // returned open so that nothing is checkpointed.
    static std::unique_ptr<SQLite::Database> walDatabase(const QString& path, int rows)
    {
        QDir().mkpath(QFileInfo(path).path());
        auto database = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // With wal_autocheckpoint at 0, SQLite does not copy the log into the main file by itself
        // as it grows. It would still do so when the last connection closes, which is why the
        // caller has to keep the returned one. The second table is named odd"name, with the quote
        // doubled inside the quoted identifier.
        database->exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                       "CREATE TABLE notes(body TEXT); CREATE TABLE \"odd\"\"name\"(x)");
        for (int row = 0; row < rows; ++row)
            database->exec("INSERT INTO notes VALUES ('n')");
        database->exec("INSERT INTO \"odd\"\"name\" VALUES (1)");
        return database;
    }

    // The body supplies the root element, so a test can pass a dictionary, an array or text that
    // does not parse.
    void writePreferences(const QByteArray& body) const
    {
        write(legacy(QStringLiteral("Preferences/ai.test.plist")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>");
    }

    QTemporaryDir folder;
    // The order of these members matters. The path of defaults comes from folder, and transition
    // holds a pointer to defaults, so transition is declared last and destroyed first.
    Defaults defaults{folder.path() + QStringLiteral("/defaults.json")};
    StorageTransition transition;
};

// Covers which files are listed, of which kind and with which size. The comparison is between
// vectors, so the order counts too.
TEST_F(StorageTransitionMoveTest, InventoryListsWhatMovesInOrder)
{
    // The length of 16 takes in the closing null after the 15 characters. With 100 more bytes the
    // file has the 116 bytes expected below.
    write(support(QStringLiteral("b/keldra.sqlite")), QByteArray("SQLite format 3", 16) + QByteArray(100, 'x'));
    // The -wal and -shm files belong to the database beside them: they get no item of their own
    // and do not add to its 116 bytes.
    write(support(QStringLiteral("b/keldra.sqlite-wal")), "wal");
    write(support(QStringLiteral("b/keldra.sqlite-shm")), "shm");
    // The suffix is matched by case, so this is an ordinary file and not a companion of the
    // database.
    write(support(QStringLiteral("b/keldra.sqlite-WAL")), "other case");
    // Without a database named a/orphan there is nothing for this file to belong to, so it is
    // listed like any other.
    write(support(QStringLiteral("a/orphan-wal")), "no database");
    // The transition's own folder is left out by its name and not for being hidden, as a/.hidden
    // is listed.
    write(support(QStringLiteral(".storage-transition/journal.json")), "{}");
    write(support(QStringLiteral("a/.hidden")), "h");
    // Neither an empty folder nor the symbolic link made next appears in the list.
    QDir().mkpath(support(QStringLiteral("empty")));
    std::filesystem::create_symlink(support(QStringLiteral("a/.hidden")).toStdString(),
                                    support(QStringLiteral("a/link")).toStdString());
    // Below Caches, recordings are taken from the identifier's own folder and from the folders of
    // its users. Other files there, and the recordings of another identifier, stay behind.
    write(legacy(QStringLiteral("Caches/ai.test/recordings/r1.m4a")), "r1");
    write(legacy(QStringLiteral("Caches/ai.test/users/u1/recordings/r2.m4a")), "r2");
    write(legacy(QStringLiteral("Caches/ai.test/users/u2/other.bin")), "stays");
    write(legacy(QStringLiteral("Caches/ai.test/loose.bin")), "stays");
    write(legacy(QStringLiteral("Caches/other.app/recordings/r3.m4a")), "stays");

    // The items of Application Support come before those of Caches, and a/ comes before b/
    // although the files in b/ were written first.
    const std::vector<Item> expected{
        {Kind::file, Root::applicationSupport, QStringLiteral("a/.hidden"), 1},
        {Kind::file, Root::applicationSupport, QStringLiteral("a/orphan-wal"), 11},
        {Kind::sqlite, Root::applicationSupport, QStringLiteral("b/keldra.sqlite"), 116},
        {Kind::file, Root::applicationSupport, QStringLiteral("b/keldra.sqlite-WAL"), 10},
        {Kind::file, Root::caches, QStringLiteral("ai.test/recordings/r1.m4a"), 2},
        {Kind::file, Root::caches, QStringLiteral("ai.test/users/u1/recordings/r2.m4a"), 2},
    };
    EXPECT_EQ(transition.legacyItems(), expected);
}

// The Library exists but is empty. Missing subfolders and a missing preferences file give empty
// lists, not errors.
TEST_F(StorageTransitionMoveTest, MissingFoldersListNothing)
{
    QDir().mkpath(transition.legacyLibrary);
    EXPECT_TRUE(transition.legacyItems().empty());
    EXPECT_TRUE(transition.legacyPreferences().empty());
}

// A file where a folder of the older edition belongs is reported, not taken for an empty folder.
TEST_F(StorageTransitionMoveTest, AFileInPlaceOfAFolderCannotBeRead)
{
    // Where the file stands, and the name the message gives it.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("Application Support"), QStringLiteral("Application Support")},
        {QStringLiteral("Caches/ai.test/users"), QStringLiteral("users")},
    };
    for (const auto& [path, name] : cases) {
        // Clears what the case before left: the file named Application Support would make the
        // second case fail under the wrong name.
        QDir(transition.legacyLibrary).removeRecursively();
        write(legacy(path), "not a folder");
        const StorageTransition::Outcome outcome = transition.run(std::nullopt);
        ASSERT_TRUE(std::holds_alternative<StorageTransition::Failed>(outcome)) << path.toStdString();
        // The folder is named, not left as "“”".
        EXPECT_TRUE(std::get<StorageTransition::Failed>(outcome).message.startsWith(
            QStringLiteral("Keldra couldn't read the previous install's data: \u201C") + name
            + QStringLiteral("\u201D couldn\u2019t be read")))
            << std::get<StorageTransition::Failed>(outcome).message.toStdString();
        // A failed read leaves no journal, so it is not taken for a finished transition.
        EXPECT_FALSE(transition.readJournal()) << path.toStdString();
    }
}

// Checks which keys are taken over, how their values are converted and what a second call or an
// unusable file gives.
TEST_F(StorageTransitionMoveTest, PreferencesSkipForeignKeysAndNeverOverwrite)
{
    writePreferences("<dict>"
                     "<key>NSWindow Frame main</key><string>0 0 10 10</string>"
                     "<key>_private</key><true/>"
                     "<key>SUEnableAutomaticChecks</key><false/>"
                     "<key>keldra_update_alpha</key><true/>"
                     "<key>com.apple.x</key><integer>1</integer>"
                     "<key>nsLower</key><integer>-3</integer>"
                     "<key>keldra.appearance</key><string>dark</string>"
                     "<key>kept</key><string>legacy</string>"
                     "<key>nested</key><dict><key>a</key><array><real>1.5</real><data>AAE=</data></array></dict>"
                     "</dict>");
    // Set before the move, to differ from the legacy value of the same key.
    defaults.setString(QStringLiteral("kept"), QStringLiteral("mine"));
    // Of the nine keys, five are foreign and "kept" has a value already. That leaves nsLower,
    // keldra.appearance and nested, so the count is 3.
    EXPECT_EQ(transition.movePreferences(), 3);
    EXPECT_EQ(defaults.string(QStringLiteral("keldra.appearance")), QStringLiteral("dark"));
    EXPECT_EQ(defaults.string(QStringLiteral("kept")), QStringLiteral("mine"));
    // The foreign prefixes are matched by case: nsLower moves, while the key that begins with
    // NSWindow does not.
    EXPECT_EQ(defaults.optionalDouble(QStringLiteral("nsLower")), -3);
    // JSON has no type for binary data, so it becomes an object that holds the base64 text. Arrays
    // and dictionaries keep their nesting.
    EXPECT_EQ(defaults.jsonValue(QStringLiteral("nested"))->dump(), R"({"a":[1.5,{"base64":"AAE="}]})");
    for (const char* foreign : {"NSWindow Frame main", "_private", "SUEnableAutomaticChecks", "keldra_update_alpha",
                                "com.apple.x"})
        EXPECT_FALSE(defaults.jsonValue(QString::fromLatin1(foreign))) << foreign;
    // The three keys have values by now, so calling this again changes nothing and counts nothing.
    EXPECT_EQ(transition.movePreferences(), 0);

    // The root must be a dictionary. An array, and below it XML that breaks off, count as no
    // preferences and raise no error.
    writePreferences("<array><string>a</string></array>");
    EXPECT_TRUE(transition.legacyPreferences().empty());
    writePreferences("<dict><key>broken");
    EXPECT_TRUE(transition.legacyPreferences().empty());
}

// A fresh move: the database's logged rows come along, files are verified, preferences copied,
// the older edition's files stay as they were, and nothing of the staging is left.
TEST_F(StorageTransitionMoveTest, RunMovesEverythingAndRecordsIt)
{
    // Has to stay in scope during the run. Closing it would move the 25 rows into the main file,
    // and the test would no longer cover rows held in the log.
    const auto writer = walDatabase(support(QStringLiteral("u/keldra.sqlite")), 25);
    write(support(QStringLiteral("u/notes.txt")), "hello");
    write(legacy(QStringLiteral("Caches/ai.test/recordings/r.m4a")), QByteArray(3000, 'r'));
    writePreferences("<dict><key>keldra.appearance</key><string>dark</string></dict>");
    const QByteArray legacyWal = read(support(QStringLiteral("u/keldra.sqlite-wal")));
    // Makes sure that there is a log to compare later; read also returns empty bytes for a missing
    // file, and two empty results would match.
    ASSERT_FALSE(legacyWal.isEmpty());

    const StorageTransition::Outcome outcome = transition.run(std::nullopt);
    // The pointer leads into outcome, which therefore has to be a named variable that outlives it.
    const auto* moved = std::get_if<StorageTransition::Moved>(&outcome);
    ASSERT_TRUE(moved) << (std::holds_alternative<StorageTransition::Failed>(outcome)
                               ? std::get<StorageTransition::Failed>(outcome).message.toStdString()
                               : "");
    EXPECT_EQ(moved->report.databases, 1);
    // The text file and the recording. The database is counted apart from them, and its log is not
    // counted at all.
    EXPECT_EQ(moved->report.files, 2);
    EXPECT_EQ(moved->report.preferences, 1);
    EXPECT_FALSE(moved->report.replacedTo);

    // The copy is opened without the older edition's log beside it, so finding all 25 rows shows
    // that they were brought into it.
    SQLite::Database copy(current(Root::applicationSupport, QStringLiteral("u/keldra.sqlite")).toStdString());
    EXPECT_EQ(copy.execAndGet("SELECT COUNT(*) FROM notes").getInt(), 25);
    EXPECT_EQ(read(current(Root::applicationSupport, QStringLiteral("u/notes.txt"))), "hello");
    EXPECT_EQ(read(current(Root::caches, QStringLiteral("ai.test/recordings/r.m4a"))).size(), 3000);
    EXPECT_EQ(read(support(QStringLiteral("u/notes.txt"))), "hello");
    // Byte for byte the log from before the run: copying the database neither emptied nor
    // shortened it.
    EXPECT_EQ(read(support(QStringLiteral("u/keldra.sqlite-wal"))), legacyWal);
    EXPECT_FALSE(QFileInfo::exists(transition.stagedPath()));

    const auto journal = transition.readJournal();
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->phase, StorageTransition::Phase::completed);
    // The source is recorded without the slash that legacyLibrary ends in.
    EXPECT_EQ(journal->source, folder.path() + QStringLiteral("/legacy/Library"));
    // One database and two files. Preferences move as well but are not items.
    EXPECT_EQ(journal->items.size(), 3u);
    EXPECT_EQ(journal->report, moved->report);
    // The files now exist on both sides, yet this is no conflict: a completed journal ends the run
    // before the decision matters.
    EXPECT_EQ(transition.run(false), StorageTransition::Outcome(StorageTransition::Ready{}));
}

// Both editions have the file: no decision asks, keeping ours records a skip, using theirs sets
// ours aside with its companions.
TEST_F(StorageTransitionMoveTest, ConflictsFollowTheDecision)
{
    write(support(QStringLiteral("a.txt")), "theirs");
    write(support(QStringLiteral("b.txt")), "theirs too");
    // Just a.txt exists on both sides, so b.txt is not part of the question below.
    write(current(Root::applicationSupport, QStringLiteral("a.txt")), "mine");
    write(current(Root::applicationSupport, QStringLiteral("a.txt-wal")), "my log");

    EXPECT_EQ(transition.run(std::nullopt),
              StorageTransition::Outcome(StorageTransition::Conflicts{{QStringLiteral("a.txt")}}));
    // Stopping to ask writes no journal, so a later run can still be given either decision.
    EXPECT_FALSE(transition.readJournal());

    // A copy with a support folder of its own, because keeping this edition's data completes the
    // journal. In the shared folder that would make the run further down return Ready without
    // moving anything.
    StorageTransition kept = transition;
    kept.destination.applicationSupport = folder.path() + QStringLiteral("/kept/");
    write(kept.destination.applicationSupport + QStringLiteral("a.txt"), "mine");
    EXPECT_EQ(kept.run(true), StorageTransition::Outcome(StorageTransition::Ready{}));
    EXPECT_TRUE(kept.readJournal()->skipped);
    EXPECT_EQ(read(kept.destination.applicationSupport + QStringLiteral("a.txt")), "mine");

    // With false, the current a.txt is set aside first and the staged copies then take their
    // places.
    const StorageTransition::Outcome outcome = transition.run(false);
    const auto* moved = std::get_if<StorageTransition::Moved>(&outcome);
    ASSERT_TRUE(moved);
    ASSERT_TRUE(moved->report.replacedTo);
    const QString replaced = *moved->report.replacedTo;
    EXPECT_TRUE(QFileInfo(replaced).fileName().startsWith(QStringLiteral("replaced-20")));
    EXPECT_FALSE(replaced.contains(u':'));
    // Below the folder for replaced files, each file keeps its relative path under the name of its
    // root.
    EXPECT_EQ(read(replaced + QStringLiteral("/applicationSupport/a.txt")), "mine");
    // The older edition has no such file, but it must go along with a.txt. Left in place, it would
    // stand beside the other edition's a.txt as a log that does not belong to it.
    EXPECT_EQ(read(replaced + QStringLiteral("/applicationSupport/a.txt-wal")), "my log");
    EXPECT_EQ(read(current(Root::applicationSupport, QStringLiteral("a.txt"))), "theirs");
    EXPECT_EQ(read(current(Root::applicationSupport, QStringLiteral("b.txt"))), "theirs too");
}

// Preferences alone are enough for the outcome to be Moved and not Ready. The report then counts
// one preference and nothing else, and the journal lists no items.
TEST_F(StorageTransitionMoveTest, OnlyPreferencesMoveWithoutItems)
{
    writePreferences("<dict><key>keldra.appearance</key><string>light</string></dict>");
    const StorageTransition::Outcome outcome = transition.run(std::nullopt);
    EXPECT_EQ(outcome, StorageTransition::Outcome(StorageTransition::Moved{{0, 0, 0, 1, std::nullopt}}));
    EXPECT_TRUE(transition.readJournal()->items.empty());
}

// A copy that fails its integrity check: the message ends with the check's own sentence and the
// staging folder goes, while no journal is written.
TEST_F(StorageTransitionMoveTest, ADamagedDatabaseFailsItsVerification)
{
    {
        // An empty name gives the Application Support folder itself. SQLite creates a missing file
        // but not the folder around it.
        QDir().mkpath(support(QString()));
        // The inner block closes this connection before the run opens the database.
        SQLite::Database database(support(QStringLiteral("broken.sqlite")).toStdString(),
                                  SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The index is built over all four rows. Its stored definition is then rewritten to cover
        // just values above 5, which is the 9 alone, so it holds four entries where one is
        // expected. The file still opens and can be copied, and the damage shows up in the
        // integrity check.
        database.exec("CREATE TABLE t(a); INSERT INTO t VALUES (1),(2),(3),(9); CREATE INDEX i ON t(a);"
                      "PRAGMA writable_schema=ON;"
                      "UPDATE sqlite_master SET sql='CREATE INDEX i ON t(a) WHERE a>5' WHERE name='i'");
    }
    EXPECT_EQ(transition.run(std::nullopt),
              StorageTransition::Outcome(StorageTransition::Failed{
                  QStringLiteral("Keldra couldn't copy the previous install's data: the copy of broken.sqlite failed its "
                                 "integrity check")}));
    EXPECT_FALSE(QFileInfo::exists(transition.stagedPath()));
    EXPECT_FALSE(transition.readJournal());
}

// An interrupted commit resumes whatever the decision: copies already in place are skipped, the
// rest move, and preference values still missing are copied.
TEST_F(StorageTransitionMoveTest, ACommittingJournalResumes)
{
    write(support(QStringLiteral("one.txt")), "1");
    write(support(QStringLiteral("two.txt")), "2");
    writePreferences("<dict><key>first</key><true/><key>second</key><true/></dict>");
    const std::vector<Item> items = transition.legacyItems();
    // Copies the items and writes a journal in the committing phase without moving anything into
    // place. The next lines do by hand what a commit would have done before it was interrupted.
    const StorageTransition::Journal journal = transition.stage(items, {});
    FileManager::defaultManager().createDirectory(transition.destination.applicationSupport);
    // The items are sorted, so the first one is one.txt.
    FileManager::defaultManager().moveItem(transition.stagedPath(items[0]),
                                           current(Root::applicationSupport, QStringLiteral("one.txt")));
    // The legacy value is true, so false shows whether the resumed run overwrites a value that is
    // already there.
    defaults.setBool(QStringLiteral("first"), false);

    // Passing true does not skip the move, since the journal is already committing. Both files are
    // counted, also the one moved by hand, but just one preference, because "first" had a value.
    EXPECT_EQ(transition.run(true), StorageTransition::Outcome(StorageTransition::Moved{{0, 2, 2, 1, std::nullopt}}));
    EXPECT_EQ(read(current(Root::applicationSupport, QStringLiteral("two.txt"))), "2");
    EXPECT_EQ(defaults.optionalBool(QStringLiteral("first")), false);
    EXPECT_EQ(transition.readJournal()->phase, StorageTransition::Phase::completed);
    // The value that stage returned is a snapshot and does not follow the journal on disk, which
    // is completed by now.
    EXPECT_EQ(journal.phase, StorageTransition::Phase::committing);
}

// The commit never moves over a file: the journal stays committing and the copy stays staged.
TEST_F(StorageTransitionMoveTest, ACommitOverAnExistingFileFails)
{
    write(support(QStringLiteral("one.txt")), "1");
    const StorageTransition::Journal journal = transition.stage(transition.legacyItems(), {});
    // Appears after staging, too late for the check that would have asked about a conflict.
    write(current(Root::applicationSupport, QStringLiteral("one.txt")), "appeared");
    // The journal makes this run resume the commit, so the file in the way leads to Failed and not
    // to Conflicts.
    const StorageTransition::Outcome outcome = transition.run(std::nullopt);
    ASSERT_TRUE(std::holds_alternative<StorageTransition::Failed>(outcome));
    EXPECT_TRUE(std::get<StorageTransition::Failed>(outcome).message.startsWith(
        QStringLiteral("Moving your data into place stopped: ")));
    EXPECT_EQ(read(current(Root::applicationSupport, QStringLiteral("one.txt"))), "appeared");
    // Unchanged, the journal still leads a later run to the commit, and the staged copy checked
    // below is there for it to move.
    EXPECT_EQ(transition.readJournal(), journal);
    EXPECT_TRUE(QFileInfo::exists(transition.stagedPath(journal.items[0])));
}

// Covers names that need quoting and a database without tables.
TEST_F(StorageTransitionMoveTest, RowCountsQuoteTableNames)
{
    const auto database = walDatabase(folder.path() + QStringLiteral("/q.sqlite"), 2);
    // The quote in odd"name has to be doubled in the counting query, or it would end the
    // identifier early.
    EXPECT_EQ(StorageTransition::rowCounts(*database),
              (std::map<QString, qint64>{{QStringLiteral("notes"), 2}, {QStringLiteral("odd\"name"), 1}}));
    SQLite::Database empty((folder.path() + QStringLiteral("/e.sqlite")).toStdString(),
                           SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    EXPECT_TRUE(StorageTransition::rowCounts(empty).empty());
    // SQLite reports success as a single row with "ok", so a sound database gives one entry and
    // not an empty list.
    EXPECT_EQ(StorageTransition::integrityCheck(empty), QStringList{QStringLiteral("ok")});
}

// Tells a refusal by the system from other failures, for the project's own error type as well as
// for the one thrown by std::filesystem.
TEST_F(StorageTransitionMoveTest, OnlyRefusalsCountAsPermissionDenied)
{
    using Operation = FileSystemError::Operation;
    // EACCES and EPERM both count as refusals, whatever the operation was. A missing file (ENOENT)
    // and a failed verification do not. The errors are wrapped as exception pointers without being
    // thrown, so different types fit in one table.
    const std::vector<std::pair<std::exception_ptr, bool>> cases{
        {std::make_exception_ptr(FileSystemError(Operation::readFolder, EACCES, QStringLiteral("/x"))), true},
        {std::make_exception_ptr(FileSystemError(Operation::copy, EPERM, QStringLiteral("/x"))), true},
        {std::make_exception_ptr(FileSystemError(Operation::copy, ENOENT, QStringLiteral("/x"))), false},
        {std::make_exception_ptr(std::filesystem::filesystem_error(
             "walk", std::make_error_code(std::errc::permission_denied))),
         true},
        {std::make_exception_ptr(StorageTransition::VerificationError("x changed while it was copied")), false},
    };
    for (const auto& [error, denied] : cases)
        EXPECT_EQ(StorageTransition::isPermissionDenied(error), denied);
}

} // namespace
} // namespace keldra
