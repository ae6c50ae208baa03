#include "core/PrivateFiles.h"

#include "support/FileModes.h"

#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::modeOf;

class PrivateFilesTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return dir.path() + u'/' + relative; }

    void makeFolder(const QString& relative, int mode) const
    {
        QDir().mkpath(path(relative));
        ::chmod(QFile::encodeName(path(relative)).constData(), mode_t(mode));
    }

    void write(const QString& relative, int mode) const
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
        file.close();
        ::chmod(QFile::encodeName(path(relative)).constData(), mode_t(mode));
    }

    QByteArray read(const QString& relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    test::UsualUmask umask;
    QTemporaryDir dir;
};

TEST_F(PrivateFilesTest, MadeFoldersAndFilesAreTheirOwnersAlone)
{
    ASSERT_TRUE(PrivateFiles::makeFolder(path("a/b/c")));
    for (const char* folder : {"a", "a/b", "a/b/c"})
        EXPECT_EQ(modeOf(path(folder)), 0700) << folder;
    EXPECT_TRUE(PrivateFiles::makeFolder(path("a/b")));
    write("a/file", 0644);
    EXPECT_FALSE(PrivateFiles::makeFolder(path("a/file/d"))) << "a file stands in the way";

    ASSERT_TRUE(PrivateFiles::makeFile(path("a/store.sqlite")));
    EXPECT_EQ(modeOf(path("a/store.sqlite")), 0600);
    EXPECT_TRUE(PrivateFiles::makeFile(path("a/file")));
    EXPECT_EQ(read("a/file"), "old") << "an existing file is not emptied";
}

TEST_F(PrivateFilesTest, OpenedFilesEndOwnerOnlyWhetherNewOrOld)
{
    struct Case {
        const char* name;
        bool exists;
        bool atomic;
        QIODevice::OpenMode mode;
        QByteArray content;
    };
    const Case cases[] = {
        {"new-log", false, false, QIODevice::WriteOnly | QIODevice::Append, "new"},
        {"old-log", true, false, QIODevice::WriteOnly | QIODevice::Append, "oldnew"},
        {"new-defaults", false, true, QIODevice::WriteOnly, "new"},
        {"old-defaults", true, true, QIODevice::WriteOnly, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.name);
        if (c.exists)
            write(name, 0644);
        if (c.atomic) {
            QSaveFile file(path(name));
            ASSERT_TRUE(PrivateFiles::open(file, c.mode));
            file.write("new");
            ASSERT_TRUE(file.commit());
        } else {
            QFile file(path(name));
            ASSERT_TRUE(PrivateFiles::open(file, c.mode));
            file.write("new");
        }
        EXPECT_EQ(modeOf(path(name)), 0600);
        EXPECT_EQ(read(name), c.content);
    }
}

TEST_F(PrivateFilesTest, TighteningNarrowsWhatIsBelowTheRootsAndLeavesLinksAlone)
{
    makeFolder("root/sub/deep", 0755);
    makeFolder("root/sub", 0775);
    makeFolder("root", 0755);
    write("root/keldra.sqlite", 0644);
    write("root/sub/note.json", 0664);
    write("root/sub/deep/read-only", 0444);
    write("root/sub/tool", 0755);
    makeFolder("outside", 0755);
    write("outside/shared", 0644);
    QFile::link(path("outside/shared"), path("root/link-to-file"));
    QFile::link(path("outside"), path("root/link-to-folder"));
    QFile::link(path("outside"), path("linked-root"));

    PrivateFiles::tighten({path("root"), path("linked-root"), path("missing")});

    const std::pair<const char*, int> expected[] = {
        {"root", 0700},
        {"root/sub", 0700},
        {"root/sub/deep", 0700},
        {"root/keldra.sqlite", 0600},
        {"root/sub/note.json", 0600},
        {"root/sub/deep/read-only", 0600},
        {"root/sub/tool", 0700},
        {"outside", 0755},
        {"outside/shared", 0644},
    };
    for (const auto& [entry, mode] : expected)
        EXPECT_EQ(modeOf(path(QLatin1String(entry))), mode) << entry;
    EXPECT_FALSE(QFileInfo::exists(path("missing")));
}

} // namespace
} // namespace keldra
