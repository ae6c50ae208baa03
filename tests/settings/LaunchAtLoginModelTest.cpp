/*
 * Drives the launch-at-login switch against the real autostart entry on disk, and against a fake
 * item where a failure is needed. The model passes each change to the item it owns and keeps the
 * error text; the item writes, reads or removes the desktop entry. The entry's path is shared by
 * the tests here, so each one that writes the file also removes it, and a leftover would change
 * the status the next one reads.
 */
#include "settings/LaunchAtLoginModel.h"
#include "settings/MainAppLoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Stands in for the real login item and counts the attempts to register. Its status stays
// notRegistered whatever happens, so a model that holds it has only the returned error to go by.
class FailingItem final : public LoginItemControlling {
public:
    int registrations = 0;
    bool fail = true;
    Status status() const override { return Status::notRegistered; }
    std::optional<QString> registerItem() override
    {
        ++registrations;
        return fail ? std::optional<QString>(QStringLiteral("denied")) : std::nullopt;
    }
    std::optional<QString> unregisterItem() override { return std::nullopt; }
    void openLoginItemsSettings() override {}
};

TEST(LaunchAtLoginModelTest, TheAutostartEntryIsWrittenAndRemoved)
{
    // An entry left by an earlier run would make the first status read enabled.
    QFile::remove(MainAppLoginItem::entryPath());
    // The space in the path shows that the program is quoted in the Exec line; unquoted, it would
    // split into two arguments.
    LaunchAtLoginModel model(std::make_unique<MainAppLoginItem>(QStringLiteral("/opt/Kel dra/keldra")));
    EXPECT_EQ(model.status(), LoginItemControlling::Status::notRegistered);

    model.setEnabled(true);
    EXPECT_EQ(model.status(), LoginItemControlling::Status::enabled);
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    QFile entry(MainAppLoginItem::entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("Exec=\"/opt/Kel dra/keldra\" --login-item\n"));

    model.setEnabled(false);
    EXPECT_EQ(model.status(), LoginItemControlling::Status::notRegistered);
    EXPECT_FALSE(QFileInfo::exists(MainAppLoginItem::entryPath()));
}

TEST(LaunchAtLoginModelTest, AnEntryItsDesktopSwitchedOffIsNotRegistered)
{
    // Either Hidden=true or X-GNOME-Autostart-enabled=false switches an entry off, and leaving
    // both out means enabled. In the last row Hidden=true stands in another group, so it says
    // nothing about the entry itself.
    const struct {
        const char* text;
        LoginItemControlling::Status status;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=keldra\n", LoginItemControlling::Status::enabled},
        {"[Desktop Entry]\nExec=keldra\nHidden=true\n", LoginItemControlling::Status::notRegistered},
        {"[Desktop Entry]\nExec=keldra\nX-GNOME-Autostart-enabled=false\n", LoginItemControlling::Status::notRegistered},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=true\nHidden=false\n", LoginItemControlling::Status::enabled},
        {"[Desktop Entry]\nExec=keldra\n[Desktop Action x]\nHidden=true\n", LoginItemControlling::Status::enabled},
    };
    // Opening a file for writing does not create its directory.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(MainAppLoginItem::entryPath()).absolutePath()));
    for (const auto& c : cases) {
        QFile entry(MainAppLoginItem::entryPath());
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
        entry.write(c.text);
        // Closing flushes the text, which status() then reads through a file handle of its own.
        entry.close();
        EXPECT_EQ(MainAppLoginItem(QStringLiteral("/opt/keldra")).status(), c.status) << c.text;
    }
    LaunchAtLoginModel model(std::make_unique<MainAppLoginItem>(QStringLiteral("/opt/keldra")));
    model.setEnabled(true);
    EXPECT_EQ(model.status(), LoginItemControlling::Status::enabled) << "turning it on writes the entry afresh";
    QFile::remove(MainAppLoginItem::entryPath());
}

TEST(LaunchAtLoginModelTest, AnUpdatingInstallationStartsItsCurrentVersionAtLogin)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("versions/2/bin")));
    // The link's target is relative to the directory the link is in, so current leads to
    // versions/2 under the same root.
    ASSERT_TRUE(QFile::link(QStringLiteral("versions/2"), root.filePath(QStringLiteral("current"))));
    const QString version = root.filePath(QStringLiteral("versions/2/bin/keldra"));
    EXPECT_EQ(MainAppLoginItem::stableProgramPath(version), root.filePath(QStringLiteral("current/bin/keldra")))
        << "a later update replaces versions/2";
    // A path outside such a versions layout comes back unchanged.
    EXPECT_EQ(MainAppLoginItem::stableProgramPath(QStringLiteral("/usr/bin/keldra")), QStringLiteral("/usr/bin/keldra"));

    MainAppLoginItem item(version);
    ASSERT_EQ(item.registerItem(), std::nullopt);
    QFile entry(MainAppLoginItem::entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains(("Exec=\"" + root.filePath(QStringLiteral("current/bin/keldra")) + "\" --login-item").toUtf8()));
    item.unregisterItem();
}

TEST(LaunchAtLoginModelTest, ExecArgumentsAreQuotedByTheDesktopEntryRules)
{
    // Two layers of escaping add up. Quoting the argument puts a backslash before a quote, dollar,
    // backtick or backslash, and the entry's string rules then double each backslash. A quote thus
    // gets two backslashes before it, and one backslash becomes four. The percent sign is doubled
    // because a single one starts a field code.
    EXPECT_TRUE(MainAppLoginItem::entryText(QStringLiteral("/a\"b$c`d\\e%f"))
                    .contains("Exec=\"/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f\" --login-item\n"));
}

TEST(LaunchAtLoginModelTest, AFailedChangeShowsItsMessageUntilTheNextChange)
{
    auto item = std::make_unique<FailingItem>();
    // The model takes ownership below, so this pointer is good only while the model lives.
    FailingItem* raw = item.get();
    LaunchAtLoginModel model(std::move(item));
    model.setEnabled(true);
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Couldn't change the login item: denied"));
    raw->fail = false;
    model.setEnabled(true);
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    // Both calls reached the item: a failed attempt does not keep the next one from being made.
    EXPECT_EQ(raw->registrations, 2);
}

TEST(LaunchAtLoginModelTest, OnlyTheLoginItemArgumentMarksALoginItemLaunch)
{
    // The first argument is the program's name and does not count, even when it reads
    // --login-item. The match is on a whole argument, so a link that merely ends in the same text
    // is not taken for one.
    EXPECT_TRUE(LaunchAtLoginModel::launchedAsLoginItem({"keldra", "--login-item"}));
    EXPECT_FALSE(LaunchAtLoginModel::launchedAsLoginItem({"keldra"}));
    EXPECT_FALSE(LaunchAtLoginModel::launchedAsLoginItem({"--login-item"}));
    EXPECT_FALSE(LaunchAtLoginModel::launchedAsLoginItem({"keldra", "ai.keldraapp.mac://x?--login-item"}));
}

} // namespace
} // namespace keldra
