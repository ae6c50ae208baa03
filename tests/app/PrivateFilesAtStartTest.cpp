/*
 * Runs a whole start and sign-in over the program's own folders and checks the permission bits on
 * disk at two moments. First, wide-open folders and files are planted and constructing the app
 * must narrow them, without touching the target of a link that leads outside. Then the database,
 * settings and crash log are written, and the tree below the roots is walked for modes other than
 * 0700 and 0600. The planted entries live in the app's real roots, so teardown takes them out
 * again.
 */
#include "support/AppModelFixture.h"

#include "app/KeldraMacApp.h"
#include "core/AppStorageRoots.h"
#include "core/Defaults.h"
#include "logging/CrashReporter.h"
#include "storage/DatabaseLocation.h"
#include "support/FileModes.h"

#include <QTemporaryDir>

namespace keldra::test {
namespace {

// The program's own folders over a real start and sign-in: what an earlier version left readable
// is narrowed at start, and everything written afterwards is the user's alone.
class PrivateFilesAtStartTest : public AppModelFixture {
protected:
    void TearDown() override
    {
        // Clears the planted entries from each root before the fixture's own teardown.
        // QFile::remove deletes the link itself and leaves its target alone.
        for (const QString& root : KeldraMacApp::ownFolders()) {
            QDir(root + QStringLiteral("/left-by-earlier-version")).removeRecursively();
            QFile::remove(root + QStringLiteral("/link-out"));
        }
        AppModelFixture::TearDown();
    }

    // Sets the mode with chmod after closing, so the result is exactly the given mode whatever the
    // umask was at creation. A failed open ends this helper, not the calling test.
    static void writeWithMode(const QString& path, mode_t mode)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mail and transcripts");
        file.close();
        ::chmod(QFile::encodeName(path).constData(), mode);
    }

    UsualUmask umask;
};

TEST_F(PrivateFilesAtStartTest, TheProgramsFoldersAndFilesAreItsUsersAlone)
{
    const QStringList roots = KeldraMacApp::ownFolders();
    QTemporaryDir outside;
    const QString shared = outside.filePath(QStringLiteral("shared"));
    // The target of the planted links: readable by others, and outside the roots. If the narrowing
    // followed links, this file would turn to 0600.
    writeWithMode(shared, 0644);
    for (const QString& root : roots) {
        const QString left = root + QStringLiteral("/left-by-earlier-version");
        QDir().mkpath(left);
        ::chmod(QFile::encodeName(root).constData(), 0755);
        ::chmod(QFile::encodeName(left).constData(), 0755);
        writeWithMode(left + QStringLiteral("/file"), 0644);
        QFile::link(shared, root + QStringLiteral("/link-out"));
    }

    // Construction alone must do the narrowing; the checks below run before the model starts.
    KeldraMacApp app(*model, KeldraMacApp::Options{.installProcessHandlers = false});
    for (const QString& root : roots) {
        SCOPED_TRACE(root.toStdString());
        EXPECT_EQ(modeOf(root), 0700);
        EXPECT_EQ(modeOf(root + QStringLiteral("/left-by-earlier-version")), 0700);
        EXPECT_EQ(modeOf(root + QStringLiteral("/left-by-earlier-version/file")), 0600);
    }
    EXPECT_EQ(modeOf(shared), 0644) << "a link is not followed";

    // A signed-in account with synced rows, stored settings and a crash log entry.
    runTask(model->start());
    ASSERT_NE(signInWithSyncedThread(), nullptr);
    Defaults::shared().setBool(QStringLiteral("privateFilesTest"), true);
    CrashReporter::shared().record(QStringLiteral("PrivateFilesTest"), QStringLiteral("written"), std::nullopt,
                                   std::nullopt);
    // The record must have reached the disk before the walk, or the log file could be missing from
    // the modes collected.
    CrashReporter::shared().waitForPending();

    std::map<QString, int> modes;
    // A path already in the map is not added twice, so roots that lie inside one another do no
    // harm.
    for (const QString& root : roots)
        modes.merge(modesBelow(QDir::cleanPath(root)));
    const QString databaseFile = DatabaseLocation::filePath(auth().accountList().activeAccount()->databaseFolder);
    // The -wal and -shm names are SQLite's companion files, which hold or index rows too and so
    // need the same mode as the database.
    const QStringList written{databaseFile, databaseFile + QStringLiteral("-wal"), databaseFile + QStringLiteral("-shm"),
                              Defaults::shared().filePath(), CrashReporter::shared().logFilePath()};
    for (const QString& file : written)
        EXPECT_TRUE(modes.contains(QDir::cleanPath(file))) << file.toStdString();
    for (const auto& [path, mode] : modes) {
        const QFileInfo info(path);
        // Links are skipped because their own mode bits say nothing about access, and on Linux
        // they read as 0777.
        if (!info.isSymLink()) {
            EXPECT_EQ(mode, info.isDir() ? 0700 : 0600) << path.toStdString();
        }
    }
}

} // namespace
} // namespace keldra::test
