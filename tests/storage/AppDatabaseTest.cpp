/*
 * Covers the life of an account's database file: creation, binding to a server address, reopening,
 * replacement and removal, and the rules that keep folder names inside the databases root.
 * AppDatabase::open migrates the file and compares its stored origin with the requested address,
 * starting over with an empty file when they differ. The bare constructor also migrates but
 * neither checks nor writes the origin, which the tests use to prepare files that open then has to
 * judge. All these files lie under the one shared databases root, so the fixture clears it before
 * and after each test.
 */
#include "storage/AppDatabase.h"
#include "storage/DatabaseError.h"
#include "storage/DatabaseLocation.h"
#include "storage/DatabaseMigrator.h"
#include "storage/DatabasePool.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Relative to the databases root: a folder for the server, then one for the user.
const QString folder = QStringLiteral("api.example.com/user-1");

// Gives nullopt for a file that has the table but no binding yet, and so tells an unbound file
// from one bound to another address.
std::optional<std::string> origin(AppDatabase& database)
{
    return database.dbQueue()->read([](SQLite::Database& db) -> std::optional<std::string> {
        SQLite::Statement query(db, "SELECT server FROM database_origin WHERE id = 1");
        if (!query.executeStep())
            return std::nullopt;
        return query.getColumn(0).getString();
    });
}

// Sets just the columns that have no default but may not be null. The id is fixed, so a second
// call on the same file would break the primary key.
void addThread(AppDatabase& database)
{
    database.dbQueue()->write([](SQLite::Database& db) {
        db.exec("INSERT INTO thread (id, subject, createdAt, updatedAt) VALUES ('t1', 'Hello', 'c', 'u')");
    });
}

int threadCount(AppDatabase& database)
{
    return database.dbQueue()->read(
        [](SQLite::Database& db) { return db.execAndGet("SELECT COUNT(*) FROM thread").getInt(); });
}

// An exception of another type is not caught here and fails the test through the framework. FAIL
// leaves this function, not the calling test, which goes on.
void expectError(DatabaseError::Kind kind, const std::function<void()>& action)
{
    try {
        action();
        FAIL() << "expected a DatabaseError";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.kind(), kind);
    }
}

class AppDatabaseTest : public ::testing::Test {
protected:
    // Clearing here as well as afterwards covers files left by a run that ended before its
    // TearDown.
    void SetUp() override { QDir(DatabaseLocation::databasesRoot()).removeRecursively(); }
    void TearDown() override { QDir(DatabaseLocation::databasesRoot()).removeRecursively(); }
};

TEST_F(AppDatabaseTest, ANewAccountGetsBothFolderLevelsAMigratedFileAndItsBinding)
{
    // White space around the address and the slashes at its end are cut off before it is stored,
    // as the origin check below shows.
    auto database = AppDatabase::open(folder, QStringLiteral("  https://api.example.com//\n"));
    EXPECT_TRUE(QFileInfo::exists(DatabaseLocation::databasesRoot() + QStringLiteral("/api.example.com/user-1/keldra.sqlite")));
    EXPECT_EQ(origin(*database), "https://api.example.com");
    EXPECT_EQ(database->dbQueue()->read([](SQLite::Database& db) { return DatabaseMigrator::appliedIdentifiers(db); }),
              DatabaseMigrator::identifiers());
}

TEST_F(AppDatabaseTest, ReopeningForTheSameServerKeepsTheRows)
{
    auto first = AppDatabase::open(folder, QStringLiteral("https://api.example.com"));
    addThread(*first);
    // The object stays alive to the end of the test, so its pool is closed by hand before the file
    // is opened again.
    first->dbQueue()->close();

    auto again = AppDatabase::open(folder, QStringLiteral("https://api.example.com/"));
    EXPECT_EQ(threadCount(*again), 1);
}

TEST_F(AppDatabaseTest, AFileOfAnotherServerOrWithoutBindingIsReplacedEmpty)
{
    // The first file is bound to an address that differs only in the case of the host, which
    // already counts as another server. The second comes from the bare constructor and has no
    // binding row.
    for (const auto& prepare : std::vector<std::function<void()>>{
             [] { AppDatabase::open(folder, QStringLiteral("https://API.example.com"))->dbQueue()->close(); },
             [] { AppDatabase(folder).dbQueue()->close(); },
         }) {
        prepare();
        {
            // The constructor does not look at the binding, so the row gets in before open
            // decides. The block ends the old object before that happens.
            AppDatabase old(folder);
            addThread(old);
        }
        auto database = AppDatabase::open(folder, QStringLiteral("https://api.example.com"));
        EXPECT_EQ(threadCount(*database), 0);
        EXPECT_EQ(origin(*database), "https://api.example.com");
        database->dbQueue()->close();
        // Without this the second preparation would find the file of the first pass, already bound
        // to the right server.
        AppDatabase::removeDatabase(folder);
    }
}

TEST_F(AppDatabaseTest, BindOriginOverwritesTheBindingAndClosesThePool)
{
    AppDatabase::open(folder, QStringLiteral("https://old.example.com"))->dbQueue()->close();
    AppDatabase::bindOrigin(folder, QStringLiteral("https://new.example.com/"));
    auto database = AppDatabase::open(folder, QStringLiteral("https://new.example.com"));
    // The write shows that the file can be used after the rebinding, with no connection of
    // bindOrigin holding it back.
    addThread(*database);
    EXPECT_EQ(origin(*database), "https://new.example.com");
}

TEST_F(AppDatabaseTest, RemovalsDeleteTheFolderOrEverythingAndReportAMissingFolder)
{
    AppDatabase::open(folder, QStringLiteral("https://a.example.com"))->dbQueue()->close();
    AppDatabase::open(QStringLiteral("b.example.com/user-2"), QStringLiteral("https://b.example.com"))->dbQueue()->close();

    AppDatabase::removeDatabase(folder);
    EXPECT_FALSE(QFileInfo::exists(DatabaseLocation::folderPath(folder)));
    EXPECT_TRUE(QFileInfo::exists(DatabaseLocation::filePath(QStringLiteral("b.example.com/user-2"))));
    // Removing the same folder again is an error of its own kind and not a silent success.
    expectError(DatabaseError::Kind::notFound, [] { AppDatabase::removeDatabase(folder); });

    AppDatabase::removeAllDatabases();
    EXPECT_FALSE(QFileInfo::exists(DatabaseLocation::databasesRoot()));
    expectError(DatabaseError::Kind::notFound, [] { AppDatabase::removeAllDatabases(); });
}

TEST_F(AppDatabaseTest, BadFilesFailTheOpenAndStayInPlace)
{
    AppDatabase(folder).dbQueue()->close();
    {
        // Opened directly and in a block of its own, so the connection is closed before open reads
        // the file. The identifier is one this build does not list, which marks the schema as
        // newer.
        SQLite::Database db(DatabaseLocation::filePath(folder).toStdString(), SQLite::OPEN_READWRITE);
        db.exec("INSERT INTO keldra_migrations (identifier) VALUES ('v27_from_a_newer_build')");
    }
    expectError(DatabaseError::Kind::newerSchema, [] { AppDatabase::open(folder, QStringLiteral("https://x")); });
    EXPECT_TRUE(QFileInfo::exists(DatabaseLocation::filePath(folder)));

    const QString other = QStringLiteral("x/garbage");
    QDir().mkpath(DatabaseLocation::folderPath(other));
    QFile file(DatabaseLocation::filePath(other));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes without SQLite's header. The size check at the end shows that open left them
    // alone, whereas a readable file of another server is replaced.
    file.write(QByteArray(4096, 'g'));
    file.close();
    expectError(DatabaseError::Kind::notADatabase, [&] { AppDatabase::open(other, QStringLiteral("https://x")); });
    EXPECT_EQ(QFileInfo(DatabaseLocation::filePath(other)).size(), 4096);
}

TEST(DatabaseLocationTest, UserIdsBecomeFolderNamesOnlyWhenTheyAreOneSafeSegment)
{
    // A percent sign is itself encoded, which keeps names apart: an empty id becomes "%00", while
    // an id that reads "%00" becomes "%2500". Dots are encoded in "." and ".." and in the
    // path-like id, but "user.name" keeps its dot.
    const struct {
        QString userId;
        QString folderName;
    } cases[] = {
        {QStringLiteral("auth0|12345"), QStringLiteral("auth0|12345")},
        {QStringLiteral("user.name"), QStringLiteral("user.name")},
        {QStringLiteral(".."), QStringLiteral("%2E%2E")},
        {QStringLiteral("."), QStringLiteral("%2E")},
        {QStringLiteral("%2E"), QStringLiteral("%252E")},
        {QStringLiteral("%00"), QStringLiteral("%2500")},
        {QString(), QStringLiteral("%00")},
        {QStringLiteral("../../etc"), QStringLiteral("%2E%2E%2F%2E%2E%2Fetc")},
        {QStringLiteral("a\\b"), QStringLiteral("a%5Cb")},
        {QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), QStringLiteral("a%00b")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userId.toStdString());
        EXPECT_EQ(DatabaseLocation::folderName(c.userId), c.folderName);
        EXPECT_TRUE(DatabaseLocation::isSafeSegment(DatabaseLocation::folderName(c.userId)));
    }
    // The slash of the user id is encoded too, so the result still has exactly two levels.
    EXPECT_EQ(DatabaseLocation::databaseFolder(QStringLiteral("api.example.com"), QStringLiteral("../x")),
              QStringLiteral("api.example.com/%2E%2E%2Fx"));
}

TEST_F(AppDatabaseTest, FoldersOutsideTheDatabasesRootAreRefused)
{
    // Climbing out directly or through a subfolder, an absolute path, an empty segment,
    // backslashes and an empty name. The error is invalidFolder and not notFound, so the name is
    // judged before the lookup.
    for (const QString& unsafe : {QStringLiteral("../outside"), QStringLiteral("a/../../outside"), QStringLiteral("/tmp/x"),
                                  QStringLiteral("a//b"), QStringLiteral("a\\..\\b"), QString()}) {
        SCOPED_TRACE(unsafe.toStdString());
        expectError(DatabaseError::Kind::invalidFolder, [&] { AppDatabase::removeDatabase(unsafe); });
        expectError(DatabaseError::Kind::invalidFolder, [&] { AppDatabase database(unsafe); });
    }

    // A folder inside the root that links elsewhere loses the link, never the target's files.
    QTemporaryDir outside;
    QFile keep(outside.filePath(QStringLiteral("keep.txt")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    QDir().mkpath(DatabaseLocation::folderPath(QStringLiteral("server")));
    ASSERT_TRUE(QFile::link(outside.path(), DatabaseLocation::folderPath(QStringLiteral("server/linked"))));
    AppDatabase::removeDatabase(QStringLiteral("server/linked"));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("keep.txt"))));
    // Asks about the link itself, because its target is still there.
    EXPECT_FALSE(QFileInfo(DatabaseLocation::folderPath(QStringLiteral("server/linked"))).isSymLink());

    // A server folder that links out of the root: what lies behind it is not removed.
    ASSERT_TRUE(QFile::link(outside.path(), DatabaseLocation::folderPath(QStringLiteral("escape"))));
    QDir().mkpath(outside.filePath(QStringLiteral("victim")));
    // Here the last segment is a real folder and the link is its parent, so looking at the last
    // segment alone would not be enough: the place the path leads to has to lie inside the root.
    expectError(DatabaseError::Kind::invalidFolder, [] { AppDatabase::removeDatabase(QStringLiteral("escape/victim")); });
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("victim"))));
}

} // namespace
} // namespace keldra
