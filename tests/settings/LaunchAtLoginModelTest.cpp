#include "settings/LaunchAtLoginModel.h"
#include "settings/MainAppLoginItem.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace keldra {
namespace {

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
    QFile::remove(MainAppLoginItem::entryPath());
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

TEST(LaunchAtLoginModelTest, ExecArgumentsAreQuotedByTheDesktopEntryRules)
{
    EXPECT_TRUE(MainAppLoginItem::entryText(QStringLiteral("/a\"b$c`d\\e%f"))
                    .contains("Exec=\"/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f\" --login-item\n"));
}

TEST(LaunchAtLoginModelTest, AFailedChangeShowsItsMessageUntilTheNextChange)
{
    auto item = std::make_unique<FailingItem>();
    FailingItem* raw = item.get();
    LaunchAtLoginModel model(std::move(item));
    model.setEnabled(true);
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Couldn't change the login item: denied"));
    raw->fail = false;
    model.setEnabled(true);
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_EQ(raw->registrations, 2);
}

TEST(LaunchAtLoginModelTest, OnlyTheLoginItemArgumentMarksALoginItemLaunch)
{
    EXPECT_TRUE(LaunchAtLoginModel::launchedAsLoginItem({"keldra", "--login-item"}));
    EXPECT_FALSE(LaunchAtLoginModel::launchedAsLoginItem({"keldra"}));
    EXPECT_FALSE(LaunchAtLoginModel::launchedAsLoginItem({"--login-item"}));
    EXPECT_FALSE(LaunchAtLoginModel::launchedAsLoginItem({"keldra", "ai.keldraapp.mac://x?--login-item"}));
}

} // namespace
} // namespace keldra
