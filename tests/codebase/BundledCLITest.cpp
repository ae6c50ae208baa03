/*
 * Checks how BundledCLI finds the command line tool beside a program folder, and when the user's
 * link to it is moved to a new copy. Each tool is a small script written into a temporary tree, so
 * locate and relinkCommandLineTool work on real files and links. Version and build kind come from
 * the process-wide BundleInfo, which the tests overwrite and the fixture puts back afterwards.
 */
#include "codebase/BundledCLI.h"
#include "core/BundleInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra {
namespace {

class BundledCLITest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // BundleInfo::shared() outlives the test, so a value left here would be seen by tests that
        // run later in the same process.
        for (const char* key : {"KeldraCLIVersion", "KeldraDevelopmentBuild"})
            BundleInfo::shared().set(QString::fromLatin1(key), saved[QString::fromLatin1(key)]);
    }

    // A program folder "bin" with the tool at "libexec/keldra/keldra" beside it.
    QString install(const QString& prefix, bool executable = true)
    {
        // The returned bin folder and this one share a prefix, so locate has to step from bin to
        // its sibling libexec.
        const QString folder = QDir(root.path()).filePath(prefix + QStringLiteral("/libexec/keldra"));
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(QDir().mkpath(QDir(root.path()).filePath(prefix + QStringLiteral("/bin"))));
        QFile tool(folder + QStringLiteral("/keldra"));
        EXPECT_TRUE(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\n");
        tool.close();
        tool.setPermissions(executable ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
        return QDir(root.path()).filePath(prefix + QStringLiteral("/bin"));
    }

    QTemporaryDir root;
    // Filled when the fixture is built, before a test body can change either key; nullopt records
    // a key that had no value.
    std::map<QString, std::optional<QString>> saved{
        {QStringLiteral("KeldraCLIVersion"), BundleInfo::shared().string(QStringLiteral("KeldraCLIVersion"))},
        {QStringLiteral("KeldraDevelopmentBuild"), BundleInfo::shared().string(QStringLiteral("KeldraDevelopmentBuild"))}};
};

TEST_F(BundledCLITest, FindsOnlyAnExecutableToolAndReadsItsRecordedVersion)
{
    BundleInfo::shared().set(QStringLiteral("KeldraCLIVersion"), QStringLiteral("  1.2.3\t"));
    const std::optional<BundledCLI> tool = BundledCLI::locate(install(QStringLiteral("usr")));
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->version, QStringLiteral("1.2.3"));
    EXPECT_EQ(BundledCLI::locate(install(QStringLiteral("plain"), false)), std::nullopt);
    // A placeholder the build did not replace and an empty string both count as no version, yet
    // the tool is still found.
    for (const QString& unfilled : {QStringLiteral("$(KELDRA_CLI_VERSION)"), QString()}) {
        BundleInfo::shared().set(QStringLiteral("KeldraCLIVersion"), unfilled);
        EXPECT_EQ(BundledCLI::locate(install(QStringLiteral("usr")))->version, std::nullopt);
    }
}

TEST_F(BundledCLITest, TheCommandLinkFollowsTheProgramOnlyWhenItWasOurs)
{
    const char* ours = "/opt/keldra/libexec/keldra/keldra";
    const struct {
        const char* name;
        std::optional<QString> target;
        bool development;
        // True in one row: the target ends in libexec/keldra/keldra, differs from ours, and this
        // is not a development build.
        bool relinks;
    } cases[] = {
        {"another copy's tool", QStringLiteral("/usr/libexec/keldra/keldra"), false, true},
        {"from a development build", QStringLiteral("/usr/libexec/keldra/keldra"), true, false},
        {"a tool the user put elsewhere", QStringLiteral("/home/u/tools/keldra"), false, false},
        {"already this copy's", QString::fromLatin1(ours), false, false},
        {"no link", std::nullopt, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BundledCLI::shouldRelinkCommandLineTool(c.target, QString::fromLatin1(ours), c.development), c.relinks)
            << c.name;

    // Fixed to 0 so that the build kind of the test run itself cannot decide the outcome.
    BundleInfo::shared().set(QStringLiteral("KeldraDevelopmentBuild"), QStringLiteral("0"));
    const std::optional<BundledCLI> tool = BundledCLI::locate(install(QStringLiteral("new")));
    // The path still holds "old/bin/../libexec"; cleanPath below folds it to "old/libexec" before
    // it becomes the link's target.
    const QString old = QFileInfo(install(QStringLiteral("old")) + QStringLiteral("/../libexec/keldra/keldra")).absoluteFilePath();
    const QString home = QDir(root.path()).filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.local/bin")));
    const QString link = home + QStringLiteral("/.local/bin/keldra");
    ASSERT_TRUE(QFile::link(QDir::cleanPath(old), link));
    BundledCLI::relinkCommandLineTool(home, tool);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), tool->executable);

    // No link is made where there was none.
    ASSERT_TRUE(QFile::remove(link));
    BundledCLI::relinkCommandLineTool(home, tool);
    // exists follows links, but the new tool is on disk, so a link made to it would show up here.
    EXPECT_FALSE(QFileInfo::exists(link));
}

} // namespace
} // namespace keldra
