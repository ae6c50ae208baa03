// The visible work folder of a notebook, on real folders of the test's own.

#include "notebooks/NotebookWorkFolder.h"
#include "notebooks/SandcellService.h"
#include "platform/FileManager.h"
#include "support/FileModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>

namespace keldra {
namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Writes into a folder right after its first listing, as a runtime still at work would.
class InterleavingFileManager : public FileManager {
public:
    QString folder;
    std::function<void()> write;

    QStringList contentsOfDirectory(const QString& path) override
    {
        QStringList names = FileManager::contentsOfDirectory(path);
        if (path == folder && write)
            std::exchange(write, nullptr)();
        return names;
    }
};

class NotebookWorkFolderTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    InterleavingFileManager files_;
    NotebookWorkFolder layout_{{dir_.filePath("support/Keldra/Notebooks/")}, dir_.filePath("home/Keldra/Notebooks/"),
                               &files_};

    QString runtimeWork(const QString& id) const { return dir_.filePath("support/Keldra/Notebooks/" + id + "/work"); }
    QString visible(const QString& name) const { return dir_.filePath("home/Keldra/Notebooks/" + name); }
    QString linkOf(const QString& id) const { return QFileInfo(runtimeWork(id)).symLinkTarget(); }
};

TEST_F(NotebookWorkFolderTest, VisibleNames)
{
    const QString longTitle = QString(79, QLatin1Char('x')) + QStringLiteral("  tail");
    const struct {
        QString title;
        QString id;
        QString name;
    } cases[] = {
        {"Q3: Revenue/Costs", "a1b2c3d4e5", "Q3- Revenue-Costs (a1b2c3d4)"},
        {" . . ", "abc", "Untitled (abc)"},
        {"", "abcdefgh", "Untitled (abcdefgh)"},
        {".hidden plan", "n1", "hidden plan (n1)"},
        {"Line\none\u202E\ttab", "n1", "Lineonetab (n1)"},
        {longTitle, "n1", QString(79, QLatin1Char('x')) + " (n1)"},
        // Eighty user-perceived characters, not eighty code units.
        {QString(85, QChar(0x00E9)).normalized(QString::NormalizationForm_D), "n1",
         QString(80, QChar(0x00E9)).normalized(QString::NormalizationForm_D) + " (n1)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NotebookWorkFolder::visibleName(c.title, c.id), c.name) << c.title.toStdString();
}

TEST_F(NotebookWorkFolderTest, FirstPreparationLinksTheRuntimeToTheVisibleFolder)
{
    const QString folder = layout_.prepare("nb-1", "Plan");
    EXPECT_EQ(folder, visible("Plan (nb-1)/"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo(runtimeWork("nb-1")).isSymLink());
    EXPECT_EQ(linkOf("nb-1"), visible("Plan (nb-1)"));
    // The runtime's own folder is private.
    EXPECT_EQ(test::modeOf(dir_.filePath("support/Keldra/Notebooks/nb-1")) & 077, 0);

    // Writing through the runtime's path lands in the visible folder; again with the same title
    // changes nothing, and a folder the user deleted comes back.
    writeFile(runtimeWork("nb-1") + "/data.csv", "a,b");
    EXPECT_EQ(readFile(visible("Plan (nb-1)/data.csv")), "a,b");
    EXPECT_EQ(layout_.prepare("nb-1", "Plan"), folder);
    EXPECT_EQ(readFile(visible("Plan (nb-1)/data.csv")), "a,b");
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(layout_.prepare("nb-1", "Plan"), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(NotebookWorkFolderTest, ANewTitleMovesTheFolderAndItsFiles)
{
    layout_.prepare("nb-1", "Plan");
    writeFile(visible("Plan (nb-1)/notes.txt"), "kept");
    EXPECT_EQ(layout_.prepare("nb-1", "Budget 2027"), visible("Budget 2027 (nb-1)/"));
    EXPECT_FALSE(QFileInfo::exists(visible("Plan (nb-1)")));
    EXPECT_EQ(readFile(visible("Budget 2027 (nb-1)/notes.txt")), "kept");
    EXPECT_EQ(linkOf("nb-1"), visible("Budget 2027 (nb-1)"));

    // Renamed by the user but with its suffix: found by it when the title changes next.
    ASSERT_TRUE(QDir().rename(visible("Budget 2027 (nb-1)"), visible("Mine (nb-1)")));
    EXPECT_EQ(layout_.prepare("nb-1", "Final"), visible("Final (nb-1)/"));
    EXPECT_EQ(readFile(visible("Final (nb-1)/notes.txt")), "kept");
    EXPECT_FALSE(QFileInfo::exists(visible("Mine (nb-1)")));
}

// A folder already under the new name is never replaced, even an empty one: the old folder stays
// where it is and the link points at the existing one.
TEST_F(NotebookWorkFolderTest, ARenameNeverReplacesAnExistingFolder)
{
    for (const bool emptyTarget : {true, false}) {
        const QString id = emptyTarget ? "nb-e" : "nb-f";
        layout_.prepare(id, "Old");
        writeFile(visible("Old (" + id + ")/mine.txt"), "old");
        QDir().mkpath(visible("New (" + id + ")"));
        if (!emptyTarget)
            writeFile(visible("New (" + id + ")/theirs.txt"), "new");
        EXPECT_EQ(layout_.prepare(id, "New"), visible("New (" + id + ")/"));
        EXPECT_EQ(readFile(visible("Old (" + id + ")/mine.txt")), "old");
        EXPECT_EQ(linkOf(id), visible("New (" + id + ")"));
        if (!emptyTarget) {
            EXPECT_EQ(readFile(visible("New (" + id + ")/theirs.txt")), "new");
        }
    }
}

// A work path left as a real folder is emptied into the visible folder, names that are taken
// arriving numbered, and replaced by the link.
TEST_F(NotebookWorkFolderTest, AnEarlierWorkFolderIsEmptiedIntoTheVisibleOne)
{
    writeFile(runtimeWork("nb-2") + "/report.csv", "runtime");
    writeFile(runtimeWork("nb-2") + "/.cache", "hidden");
    writeFile(runtimeWork("nb-2") + "/README", "readme");
    writeFile(runtimeWork("nb-2") + "/sub/deep.txt", "deep");
    writeFile(visible("Sales (nb-2)/report.csv"), "user");
    writeFile(visible("Sales (nb-2)/report 2.csv"), "user 2");
    writeFile(visible("Sales (nb-2)/README"), "user readme");

    EXPECT_EQ(layout_.prepare("nb-2", "Sales"), visible("Sales (nb-2)/"));
    EXPECT_EQ(readFile(visible("Sales (nb-2)/report.csv")), "user");
    EXPECT_EQ(readFile(visible("Sales (nb-2)/report 2.csv")), "user 2");
    EXPECT_EQ(readFile(visible("Sales (nb-2)/report 3.csv")), "runtime");
    EXPECT_EQ(readFile(visible("Sales (nb-2)/README 2")), "readme");
    EXPECT_EQ(readFile(visible("Sales (nb-2)/.cache")), "hidden");
    EXPECT_EQ(readFile(visible("Sales (nb-2)/sub/deep.txt")), "deep");
    EXPECT_EQ(linkOf("nb-2"), visible("Sales (nb-2)"));
}

// Files written into the old work folder after it was listed are moved too, never deleted with it.
TEST_F(NotebookWorkFolderTest, FilesWrittenAfterTheListingAreKept)
{
    writeFile(runtimeWork("nb-3") + "/first.txt", "1");
    files_.folder = runtimeWork("nb-3");
    files_.write = [&] { writeFile(runtimeWork("nb-3") + "/late.txt", "late"); };
    EXPECT_EQ(layout_.prepare("nb-3", "T"), visible("T (nb-3)/"));
    EXPECT_EQ(readFile(visible("T (nb-3)/first.txt")), "1");
    EXPECT_EQ(readFile(visible("T (nb-3)/late.txt")), "late");
    EXPECT_TRUE(QFileInfo(runtimeWork("nb-3")).isSymLink());

    // Removal itself never takes a folder's contents.
    writeFile(dir_.filePath("full/kept.txt"), "x");
    try {
        files_.removeEmptyDirectory(dir_.filePath("full"));
        ADD_FAILURE() << "a full folder was removed";
    }
    catch (const FileSystemError& error) {
        EXPECT_EQ(error.code(), ENOTEMPTY);
    }
    EXPECT_EQ(readFile(dir_.filePath("full/kept.txt")), "x");
}

TEST_F(NotebookWorkFolderTest, FailuresThrowAndLeaveFilesInPlace)
{
    for (const QString& id : {QString(), QString(65, QLatin1Char('a')), QStringLiteral("a/b"), QStringLiteral("..")}) {
        EXPECT_THROW(layout_.prepare(id, "T"), FileSystemError) << id.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("home")));
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("support")));

    // Something other than a link or a folder at the work path: the link cannot be made.
    writeFile(runtimeWork("nb-4"), "a file");
    EXPECT_THROW(layout_.prepare("nb-4", "T"), FileSystemError);
    EXPECT_EQ(readFile(runtimeWork("nb-4")), "a file");

    // The service turns a failure into the notebook's notice and records no folder.
    SandcellService& service = SandcellService::shared();
    service.setWorkFolderLayout(layout_);
    EXPECT_EQ(service.prepareWorkFolder("nb-4", "T"), std::nullopt);
    EXPECT_FALSE(service.workFolders().contains("nb-4"));
    ASSERT_TRUE(service.notice("nb-4"));
    EXPECT_TRUE(service.notice("nb-4")->startsWith("The notebook's work folder couldn't be set up: \u201Cwork\u201D"));
    EXPECT_EQ(service.prepareWorkFolder("nb-5", "Five"), visible("Five (nb-5)/"));
    EXPECT_EQ(service.workFolders().value("nb-5"), visible("Five (nb-5)/"));

    // A later failure keeps the folder already known: it still exists and stays reachable.
    ASSERT_TRUE(QFile::remove(runtimeWork("nb-5")));
    writeFile(runtimeWork("nb-5"), "a file");
    EXPECT_EQ(service.prepareWorkFolder("nb-5", "Five"), std::nullopt);
    EXPECT_EQ(service.workFolders().value("nb-5"), visible("Five (nb-5)/"));
    ASSERT_TRUE(service.notice("nb-5"));
    EXPECT_TRUE(service.notice("nb-5")->startsWith("The notebook's work folder couldn't be set up: "));
    service.setWorkFolderLayout(NotebookWorkFolder::makeDefault());
}

// Moves never replace what is at the destination, on one file system or by copying.
TEST_F(NotebookWorkFolderTest, MovesNeverReplace)
{
    writeFile(dir_.filePath("a/file.txt"), "mine");
    writeFile(dir_.filePath("b.txt"), "theirs");
    QDir().mkpath(dir_.filePath("empty"));
    for (const QString& target : {dir_.filePath("b.txt"), dir_.filePath("empty")}) {
        EXPECT_THROW(files_.moveItem(dir_.filePath("a"), target), FileSystemError);
        EXPECT_THROW(FileManager::moveByCopying(dir_.filePath("a"), target), FileSystemError);
    }
    EXPECT_THROW(files_.moveItem(dir_.filePath("a/file.txt"), dir_.filePath("b.txt")), FileSystemError);
    EXPECT_EQ(readFile(dir_.filePath("b.txt")), "theirs");
    EXPECT_EQ(readFile(dir_.filePath("a/file.txt")), "mine");

    // The copying move carries files, hidden ones, links and modes, and empties its source.
    writeFile(dir_.filePath("a/.dot"), "hidden");
    writeFile(dir_.filePath("a/sub/x.bin"), QByteArray(200000, '\x7f'));
    ASSERT_TRUE(QFile::link("file.txt", dir_.filePath("a/alias")));
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.filePath("a/file.txt")).constData(), 0640), 0);
    FileManager::moveByCopying(dir_.filePath("a"), dir_.filePath("c"));
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("a")));
    EXPECT_EQ(readFile(dir_.filePath("c/file.txt")), "mine");
    EXPECT_EQ(readFile(dir_.filePath("c/.dot")), "hidden");
    EXPECT_EQ(readFile(dir_.filePath("c/sub/x.bin")), QByteArray(200000, '\x7f'));
    EXPECT_EQ(QFileInfo(dir_.filePath("c/alias")).symLinkTarget(), dir_.filePath("c/file.txt"));
    EXPECT_EQ(test::modeOf(dir_.filePath("c/file.txt")), 0640);

    // Across file systems when the machine has a second one at hand.
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/keldra-move-XXXXXX"));
    struct stat here {}, there {};
    if (elsewhere.isValid() && ::stat(QFile::encodeName(dir_.path()).constData(), &here) == 0
        && ::stat(QFile::encodeName(elsewhere.path()).constData(), &there) == 0 && here.st_dev != there.st_dev) {
        files_.moveItem(dir_.filePath("c"), elsewhere.filePath("c"));
        EXPECT_EQ(readFile(elsewhere.filePath("c/sub/x.bin")), QByteArray(200000, '\x7f'));
        EXPECT_FALSE(QFileInfo::exists(dir_.filePath("c")));
        writeFile(dir_.filePath("d.txt"), "d");
        writeFile(elsewhere.filePath("d.txt"), "kept");
        EXPECT_THROW(files_.moveItem(dir_.filePath("d.txt"), elsewhere.filePath("d.txt")), FileSystemError);
        EXPECT_EQ(readFile(elsewhere.filePath("d.txt")), "kept");
        EXPECT_EQ(readFile(dir_.filePath("d.txt")), "d");
    }
}

} // namespace
} // namespace keldra
