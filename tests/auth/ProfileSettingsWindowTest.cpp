#include "MainWindowFixture.h"

#include "app/views/MacAppRoot.h"
#include "auth/views/MacProfileSettingsView.h"
#include "auth/views/ProfileAccountRow.h"
#include "storage/DatabaseLocation.h"
#include "window/views/MacRootView.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>

namespace keldra::test {
namespace {

// A sign-out waits for the account's syncs to stop, which here takes up to their ten-second limit.
constexpr std::chrono::seconds signOutLimit{30};

// The profile page inside a shown main window, over the settings overlay as the user sees it.
class ProfileSettingsWindowTest : public MainWindowFixture {
protected:
    void TearDown() override
    {
        root.reset();
        MainWindowFixture::TearDown();
    }

    void showProfile()
    {
        if (!root) {
            root = std::make_unique<MacAppRoot>(*model, [] {});
            root->resize(1200, 800);
            root->show();
        }
        app().openSettings(MacSettingsSection::profile);
        page = root->findChild<MacProfileSettingsView*>();
        ASSERT_TRUE(page);
    }

    void edit() { page->findChild<QAbstractButton*>(QStringLiteral("settings-accounts-edit"))->click(); }

    QAbstractButton* signOutControl(const Account& account) const
    {
        for (ProfileAccountRow* row : page->findChildren<ProfileAccountRow*>()) {
            if (row->isVisible() && row->state().account.key == account.key)
                return row->findChild<QAbstractButton*>(QStringLiteral("settings-accounts-sign-out"));
        }
        return nullptr;
    }

    // Clicks the alert's button as a user does; false when the alert went away during the click.
    bool choose(const char* alertName, const QString& title)
    {
        QMessageBox* box = page->findChild<QMessageBox*>(QLatin1String(alertName));
        EXPECT_TRUE(box && box->isVisible()) << alertName;
        if (!box)
            return false;
        QAbstractButton* button = nullptr;
        for (QAbstractButton* each : box->buttons()) {
            if (each->text() == title)
                button = each;
        }
        EXPECT_TRUE(button) << title.toStdString();
        if (!button)
            return false;
        const QPointer<QMessageBox> alive(box);
        button->click();
        return !alive.isNull();
    }

    bool signedOut() const
    {
        return !auth().isAuthenticated() && !auth().isLoading()
            && root->rootView().screen() == MacRootView::Screen::login;
    }

    // Every trace the account leaves on this computer.
    void expectGone(const Account& account)
    {
        SCOPED_TRACE(account.userId.toStdString());
        EXPECT_FALSE(QFileInfo::exists(DatabaseLocation::folderPath(account.databaseFolder)));
        EXPECT_FALSE(tokensOf(account)) << "its keyring items";
    }

    void expectSignedOutDefaults()
    {
        for (const char* key : {AuthState::firstNameKey, AuthState::emailKey, AuthState::subjectKey})
            EXPECT_EQ(defaults.string(QLatin1String(key)), std::nullopt) << key;
        EXPECT_EQ(runTask(index->load()), AccountList{}) << "the stored account list";
    }

    std::unique_ptr<MacAppRoot> root;
    QPointer<MacProfileSettingsView> page;
};

TEST_F(ProfileSettingsWindowTest, SigningOutTheOnlyAccountThroughItsAlert)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    const Account account = *auth().accountList().activeAccount();
    ASSERT_TRUE(defaults.string(QLatin1String(AuthState::firstNameKey)));
    showProfile();
    edit();
    QAbstractButton* control = signOutControl(account);
    ASSERT_TRUE(control);
    control->click();

    EXPECT_TRUE(choose("settings-accounts-sign-out-alert", QStringLiteral("Sign Out")))
        << "the alert outlives its own click";
    ASSERT_TRUE(waitUntil([&] { return signedOut(); }, signOutLimit));
    EXPECT_FALSE(app().settingsSection());
    expectGone(account);
    expectSignedOutDefaults();
}

// With one account the sign-out of all ends the session at once, as the single sign-out does.
TEST_F(ProfileSettingsWindowTest, SigningOutAllAccountsThroughTheirAlert)
{
    for (const bool two : {false, true}) {
        SCOPED_TRACE(two ? "two accounts" : "one account");
        ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
        if (two) {
            ASSERT_TRUE(signInThroughModel(QLatin1String(secondUser), true));
        }
        const std::vector<Account> accounts = auth().accountList().accounts;
        showProfile();
        edit();
        page->findChild<QAbstractButton*>(QStringLiteral("settings-accounts-sign-out-all"))->click();

        EXPECT_TRUE(choose("settings-accounts-sign-out-all-alert", QStringLiteral("Sign Out All Accounts")))
            << "the alert outlives its own click";
        ASSERT_TRUE(waitUntil([&] { return signedOut(); }, signOutLimit));
        EXPECT_FALSE(app().settingsSection());
        for (const Account& account : accounts)
            expectGone(account);
        expectSignedOutDefaults();
    }
}

} // namespace
} // namespace keldra::test
