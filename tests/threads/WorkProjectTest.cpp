/*
 * Checks how a folder is matched to a project: a remote address becomes a lower-case identity, the
 * origin's address is picked from the lines of a git config, and find climbs from a folder to its
 * checkout. The last test joins these steps on small repositories laid out in a temporary folder.
 */
#include "core/TextLines.h"
#include "services/WorkProject.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keldra;

namespace {

void write(const QString& path, const QByteArray& text)
{
    // QFile does not create missing folders, so the parent comes first. A failed assertion below
    // leaves this helper but not the test that called it.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(WorkProjectTest, RemotesNormaliseToOneIdentity)
{
    // The first address loses its user and ".git", and its colon becomes a slash. After a bare
    // host, a number that fits a port keeps its colon, even signed or zero-padded; 70000, above
    // 65535, and 99999999999, too big for 32 bits, are taken as paths instead. A repeated ".git"
    // goes entirely.
    const struct {
        const char* remote;
        const char* identity;
    } cases[] = {
        {"git@Host.example:Owner/Repo.git", "host.example/owner/repo"},
        {" https://me@host.example/Owner/Repo.git/ ", "host.example/owner/repo"},
        {"ssh://git@host.example:22/owner/repo.git", "host.example/22/owner/repo"},
        {"host:80", "host:80"},
        {"host:+80", "host:+80"},
        {"host:70000", "host/70000"},
        {"host:000080", "host:000080"},
        {"host:99999999999", "host/99999999999"},
        {"/srv/git/Repo.git", "/srv/git/repo"},
        {"repo.git.git", "repo"},
        {"", ""},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.remote);
        EXPECT_EQ(WorkProject::identityFromRemote(QString::fromUtf8(item.remote)), QString::fromUtf8(item.identity));
    }
}

TEST(WorkProjectTest, OnlyTheOriginSectionsUrlCounts)
{
    const auto origin = [](const char* config) {
        return WorkProject::originURL(textLines(QString::fromUtf8(config)));
    };
    EXPECT_EQ(origin("[remote \"upstream\"]\n\turl = a\n[remote \"origin\"]\r\n\turls = b\n\turl\t= c \n"),
              QStringLiteral("c"));
    // An origin with an empty url yields an empty string, while a missing origin yields nullopt.
    // The header with two spaces does not match.
    EXPECT_EQ(origin("[remote \"origin\"]\n\turl =\n"), QString());
    EXPECT_EQ(origin("[remote  \"origin\"]\n\turl = a\n"), std::nullopt);
    EXPECT_EQ(origin("[core]\n\turl = a\n"), std::nullopt);
}

TEST(WorkProjectTest, FindsTheCheckoutAboveAFolderAlsoFromAWorktree)
{
    QTemporaryDir root;
    const QString main = root.path() + QStringLiteral("/main");
    write(main + QStringLiteral("/.git/config"), "[remote \"origin\"]\n\turl = git@host:Org/App.git\n");
    // The worktree's .git is a file pointing to main/.git/worktrees/wt. From there "../.." leads
    // to main/.git, whose config holds the remote, so both checkouts share an identity but keep
    // their own folders.
    write(main + QStringLiteral("/.git/worktrees/wt/commondir"), "../..\n");
    write(root.path() + QStringLiteral("/wt/.git"), "gitdir: " + main.toUtf8() + "/.git/worktrees/wt\n");
    write(root.path() + QStringLiteral("/bare/.git/HEAD"), "ref: refs/heads/main\n");
    QDir().mkpath(main + QStringLiteral("/docs/deep"));
    QDir().mkpath(root.path() + QStringLiteral("/wt/docs"));

    EXPECT_EQ(WorkProject::find(main + QStringLiteral("/docs/deep"), QStringLiteral("d1")),
              (WorkProject{main, QStringLiteral("host/org/app"), true}));
    EXPECT_EQ(WorkProject::find(root.path() + QStringLiteral("/wt/docs"), QStringLiteral("d1")),
              (WorkProject{root.path() + QStringLiteral("/wt"), QStringLiteral("host/org/app"), true}));
    // This .git has no config and so no remote, and the identity is built from the id passed in:
    // "d1" gives "device-d1".
    EXPECT_EQ(WorkProject::find(root.path() + QStringLiteral("/bare"), QStringLiteral("d1")),
              (WorkProject{root.path() + QStringLiteral("/bare"), QStringLiteral("device-d1"), true}));
}

} // namespace
