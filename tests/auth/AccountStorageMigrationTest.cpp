#include "auth/AccountStorageMigration.h"
#include "core/Defaults.h"
#include "storage/AppDatabase.h"
#include "storage/ContentDigest.h"
#include "storage/DatabaseLocation.h"
#include "storage/DatabasePool.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

using namespace keldra;

namespace {

class FolderRecordings final : public RecordingsLocation {
public:
    explicit FolderRecordings(QString root) : root_(std::move(root)) {}
    QString recordingsDirectory(const QString& owner) override
    {
        const QString folder = root_ + u'/' + sha256Hex(owner);
        QDir().mkpath(folder);
        return folder;
    }

private:
    QString root_;
};

void writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

std::optional<QString> boundServer(const QString& folder)
{
    SQLite::Database db(DatabaseLocation::filePath(folder).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT server FROM database_origin WHERE id = 1");
    if (!query.executeStep())
        return std::nullopt;
    return QString::fromStdString(query.getColumn(0).getString());
}

class AccountStorageMigrationTest : public ::testing::Test {
protected:
    void SetUp() override { QDir(DatabaseLocation::databasesRoot()).removeRecursively(); }

    // An older build's database folder under the bare user id.
    void makeOldDatabase()
    {
        AppDatabase database(oldID);
        database.dbQueue()->close();
        writeFile(DatabaseLocation::folderPath(oldID) + QStringLiteral("/marker"), "old");
    }

    QString recordingsOf(const QString& owner) { return recordings->recordingsDirectory(owner); }
    QString importsOf(const QString& owner) { return support.path() + QStringLiteral("/imports/") + sha256Hex(owner); }

    QTemporaryDir support;
    QTemporaryDir recordingsRoot;
    Defaults defaults{support.path() + QStringLiteral("/defaults.json")};
    std::shared_ptr<FolderRecordings> recordings = std::make_shared<FolderRecordings>(recordingsRoot.path());
    AccountStorageMigration migration{defaults, recordings, support.path()};
    const QString oldID = QStringLiteral("user-1");
    const Account account{QStringLiteral("https://keldra.example.org"), oldID, QStringLiteral("s")};
};

TEST_F(AccountStorageMigrationTest, MovesTheOldDatabaseAndBindsItToTheServer)
{
    makeOldDatabase();
    migration.migrateAccountStorage(oldID, account, true);
    EXPECT_FALSE(QFileInfo::exists(DatabaseLocation::folderPath(oldID)));
    EXPECT_EQ(readFile(DatabaseLocation::folderPath(account.databaseFolder) + QStringLiteral("/marker")),
              QStringLiteral("old"));
    EXPECT_EQ(boundServer(account.databaseFolder), account.server);
}

TEST_F(AccountStorageMigrationTest, TheAccountsOwnDatabaseWins)
{
    makeOldDatabase();
    writeFile(DatabaseLocation::folderPath(account.databaseFolder) + QStringLiteral("/marker"), "own");
    migration.migrateAccountStorage(oldID, account, true);
    EXPECT_FALSE(QFileInfo::exists(DatabaseLocation::folderPath(oldID)));
    EXPECT_EQ(readFile(DatabaseLocation::folderPath(account.databaseFolder) + QStringLiteral("/marker")),
              QStringLiteral("own"));
}

TEST_F(AccountStorageMigrationTest, WithoutTheFlagDropsDatabaseAndLinksButMovesFiles)
{
    makeOldDatabase();
    writeFile(recordingsOf(oldID) + QStringLiteral("/take.m4a"));
    writeFile(importsOf(oldID) + QStringLiteral("/.staged"));
    defaults.setString(QStringLiteral("macWorkLinks|") + oldID, QStringLiteral("links"));

    migration.migrateAccountStorage(oldID, account, false);
    EXPECT_FALSE(QFileInfo::exists(DatabaseLocation::folderPath(oldID)));
    EXPECT_FALSE(QFileInfo::exists(DatabaseLocation::folderPath(account.databaseFolder)));
    EXPECT_TRUE(QFileInfo::exists(recordingsOf(account.key) + QStringLiteral("/take.m4a")));
    EXPECT_TRUE(QFileInfo::exists(importsOf(account.key) + QStringLiteral("/.staged")));
    EXPECT_FALSE(QFileInfo::exists(importsOf(oldID)));
    EXPECT_EQ(defaults.string(QStringLiteral("macWorkLinks|") + oldID), std::nullopt);
    EXPECT_EQ(defaults.string(QStringLiteral("macWorkLinks|") + account.key), std::nullopt);
}

TEST_F(AccountStorageMigrationTest, WorkLinksAlreadyUnderTheAccountWin)
{
    defaults.setString(QStringLiteral("macWorkLinks|") + oldID, QStringLiteral("old"));
    defaults.setString(QStringLiteral("macWorkLinks|") + account.key, QStringLiteral("new"));
    migration.migrateAccountStorage(oldID, account, true);
    EXPECT_EQ(defaults.string(QStringLiteral("macWorkLinks|") + account.key), QStringLiteral("new"));
    EXPECT_EQ(defaults.string(QStringLiteral("macWorkLinks|") + oldID), std::nullopt);

    defaults.setString(QStringLiteral("macWorkLinks|") + oldID, QStringLiteral("old"));
    defaults.remove(QStringLiteral("macWorkLinks|") + account.key);
    migration.migrateAccountStorage(oldID, account, true);
    EXPECT_EQ(defaults.string(QStringLiteral("macWorkLinks|") + account.key), QStringLiteral("old"));
}

TEST_F(AccountStorageMigrationTest, NothingOldLeavesOnlyAnEmptyRecordingsFolder)
{
    migration.migrateAccountStorage(oldID, account, true);
    EXPECT_TRUE(QDir(recordingsOf(account.key)).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(recordingsRoot.path() + u'/' + sha256Hex(oldID)));
    EXPECT_FALSE(QFileInfo::exists(support.path() + QStringLiteral("/imports")));
    EXPECT_FALSE(QFileInfo::exists(DatabaseLocation::databasesRoot()));
}

// An old identifier that is not one safe folder name never reaches outside the databases root.
TEST_F(AccountStorageMigrationTest, UnsafeOldIdentifiersTouchNothing)
{
    const QString outside = support.path() + QStringLiteral("/outside/keep");
    writeFile(outside);
    QDir().mkpath(DatabaseLocation::databasesRoot());
    for (const QString& hostile : {QStringLiteral(".."), QStringLiteral("../outside"), QStringLiteral("a/b")}) {
        Account victim = account;
        migration.migrateAccountStorage(hostile, victim, false);
        migration.migrateAccountStorage(hostile, victim, true);
    }
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(DatabaseLocation::databasesRoot()));
}

TEST(MoveFolderContentsTest, MovesWhatIsFreeAndKeepsTheRest)
{
    QTemporaryDir root;
    const QString from = root.path() + QStringLiteral("/from");
    const QString to = root.path() + QStringLiteral("/to");
    writeFile(from + QStringLiteral("/a"), "source a");
    writeFile(from + QStringLiteral("/.hidden"));
    writeFile(from + QStringLiteral("/sub/inner"));
    writeFile(to + QStringLiteral("/a"), "dest a");
    AccountStorageMigration::moveFolderContents(from, to);
    EXPECT_EQ(readFile(to + QStringLiteral("/a")), QStringLiteral("dest a"));
    EXPECT_EQ(readFile(from + QStringLiteral("/a")), QStringLiteral("source a"));
    EXPECT_TRUE(QFileInfo::exists(to + QStringLiteral("/.hidden")));
    EXPECT_TRUE(QFileInfo::exists(to + QStringLiteral("/sub/inner")));

    QFile::remove(from + QStringLiteral("/a"));
    AccountStorageMigration::moveFolderContents(from, to);
    EXPECT_FALSE(QFileInfo::exists(from)) << "an emptied source goes";

    AccountStorageMigration::moveFolderContents(to, to + QStringLiteral("/./"));
    EXPECT_TRUE(QFileInfo::exists(to + QStringLiteral("/a"))) << "the same folder twice does nothing";
    AccountStorageMigration::moveFolderContents(root.path() + QStringLiteral("/missing"), to + QStringLiteral("/x"));
    EXPECT_FALSE(QFileInfo::exists(to + QStringLiteral("/x"))) << "no source, no destination";
}

} // namespace
