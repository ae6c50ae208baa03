/*
 * Drives the profile settings page inside a shown main window and checks both what its clicks do
 * to the accounts and what it paints. A test signs in through the model, then calls showProfile,
 * which builds the window on first use and looks up the page that the other helpers search for
 * widgets. The sign-out tests press an alert's button, wait until signedOut holds and then look
 * for leftovers in storage. The drawing tests grab the window and count pixels near an expected
 * colour inside a widget's rectangle.
 */
#include "support/MainWindowFixture.h"

#include "app/Navigation.h"
#include "app/views/MacAppRoot.h"
#include "auth/views/AccountAvatar.h"
#include "auth/views/MacProfileSettingsView.h"
#include "auth/views/ProfileAccountRow.h"
#include "settings/views/MacSettingsOverlay.h"
#include "settings/views/MacSettingsRail.h"
#include "storage/DatabaseLocation.h"
#include "support/OutputCapture.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"
#include "ui/SystemColors.h"
#include "window/views/MacRootView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

#include <cstdlib>

namespace keldra::test {
namespace {

// A sign-out waits for the account's syncs to stop, which here takes up to their ten-second limit.
constexpr std::chrono::seconds signOutLimit{30};

// How many of the area's pixels are drawn in about this colour.
int inkIn(const QImage& image, const QRect& area, const QColor& ink)
{
    int count = 0;
    // Clipping keeps pixelColor within the image. An area wholly outside becomes empty, the loops
    // don't run and the count is 0.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The three channel differences are summed, so anti-aliased edges still count: 10 off
            // in each channel gives 30 and passes, 16 off in each gives 48 and does not.
            if (std::abs(pixel.red() - ink.red()) + std::abs(pixel.green() - ink.green())
                    + std::abs(pixel.blue() - ink.blue()) < 48)
                ++count;
        }
    }
    return count;
}

// The profile page inside a shown main window, over the settings overlay as the user sees it.
class ProfileSettingsWindowTest : public MainWindowFixture {
protected:
    // The window was built on *model, so it is destroyed before the base fixture takes its own
    // parts down.
    void TearDown() override
    {
        root.reset();
        MainWindowFixture::TearDown();
    }

    // Can be called again within a test: the window is kept, while the settings are opened and the
    // page looked up anew, because a sign-out closes them in between.
    void showProfile()
    {
        if (!root) {
            root = std::make_unique<MacAppRoot>(*model, [] {});
            root->resize(1200, 800);
            root->show();
        }
        app().navigation().openSettings(MacSettingsSection::profile);
        page = root->findChild<MacProfileSettingsView*>();
        ASSERT_TRUE(page);
    }

    void edit() { page->findChild<QAbstractButton*>(QStringLiteral("settings-accounts-edit"))->click(); }

    QAbstractButton* signOutControl(const Account& account) const
    {
        // Hidden rows are skipped and the account's key decides, so with several accounts the
        // control belongs to the right one. Null when no visible row matches.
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
        // The ASSERT macros need a void function, so this helper records the failure and returns
        // false by hand.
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
        // The click runs its handlers before it returns, and they may delete the box. The QPointer
        // turns null in that case, where the raw pointer would dangle.
        const QPointer<QMessageBox> alive(box);
        button->click();
        return !alive.isNull();
    }

    // All three must hold together: no session, no loading still under way, and the login screen
    // actually showing. Waiting for the first alone could end before the window has followed.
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

    // A removed entry reads as nullopt, so one left behind as an empty text would still fail. The
    // account list is loaded from the store again rather than taken from the state in memory.
    void expectSignedOutDefaults()
    {
        for (const char* key : {AuthState::firstNameKey, AuthState::emailKey, AuthState::subjectKey})
            EXPECT_EQ(defaults.string(QLatin1String(key)), std::nullopt) << key;
        EXPECT_EQ(runTask(index->load()), AccountList{}) << "the stored account list";
    }

    // Null for no row as well as for several, so the caller's assertion covers both.
    ProfileAccountRow* onlyRow() const
    {
        const auto rows = page->findChildren<ProfileAccountRow*>();
        return rows.size() == 1 ? rows.front() : nullptr;
    }

    // The widget's rectangle in the window.
    QRect inWindow(const QWidget* widget) const { return {widget->mapTo(root.get(), QPoint()), widget->size()}; }

    // What the window shows, as painted through its backing store.
    QImage windowImage() const
    {
        // Pending layout and show events are handled first. repaint then paints at once, where
        // update would only queue it, so the grab has the current state.
        QCoreApplication::processEvents();
        root->repaint();
        return root->screen()->grabWindow(root->winId()).toImage();
    }

    std::unique_ptr<MacAppRoot> root;
    // The window's widget tree owns the page. This pointer turns null by itself when the page is
    // deleted.
    QPointer<MacProfileSettingsView> page;
};

TEST_F(ProfileSettingsWindowTest, SigningOutTheOnlyAccountThroughItsAlert)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    // A copy, because the sign-out empties the list while expectGone still needs the account's
    // folder and user id.
    const Account account = *auth().accountList().activeAccount();
    // Shows that the first name was stored, so its absence at the end proves a removal.
    ASSERT_TRUE(defaults.string(QLatin1String(AuthState::firstNameKey)));
    showProfile();
    edit();
    QAbstractButton* control = signOutControl(account);
    ASSERT_TRUE(control);
    control->click();

    EXPECT_TRUE(choose("settings-accounts-sign-out-alert", QStringLiteral("Sign Out")))
        << "the alert outlives its own click";
    ASSERT_TRUE(waitUntil([&] { return signedOut(); }, signOutLimit));
    EXPECT_FALSE(app().navigation().settingsSection());
    expectGone(account);
    expectSignedOutDefaults();
}

// With one account the sign-out of all ends the session at once, as the single sign-out does.
TEST_F(ProfileSettingsWindowTest, SigningOutAllAccountsThroughTheirAlert)
{
    // The second round starts from the signed-out state the first one left and reuses the same
    // window.
    for (const bool two : {false, true}) {
        SCOPED_TRACE(two ? "two accounts" : "one account");
        ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
        if (two) {
            ASSERT_TRUE(signInThroughModel(QLatin1String(secondUser), true));
        }
        // Copied before the sign-out, so that each account can be checked after the list is empty.
        const std::vector<Account> accounts = auth().accountList().accounts;
        showProfile();
        edit();
        page->findChild<QAbstractButton*>(QStringLiteral("settings-accounts-sign-out-all"))->click();

        EXPECT_TRUE(choose("settings-accounts-sign-out-all-alert", QStringLiteral("Sign Out All Accounts")))
            << "the alert outlives its own click";
        ASSERT_TRUE(waitUntil([&] { return signedOut(); }, signOutLimit));
        EXPECT_FALSE(app().navigation().settingsSection());
        for (const Account& account : accounts)
            expectGone(account);
        expectSignedOutDefaults();
    }
}

// The row's content is drawn inside its own box, the avatar inside the settings panel, and the
// remove control of edit mode shows in the row.
TEST_F(ProfileSettingsWindowTest, TheAccountRowIsDrawnWhereItIsLaidOut)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    showProfile();
    ProfileAccountRow* row = onlyRow();
    ASSERT_TRUE(row);
    // Measured before edit mode and used again after it, so the remove control must fit into the
    // box the row had at first.
    const QRect box = inWindow(row);
    const QRect panel = inWindow(root->findChild<MacSettingsOverlay*>()->panel());
    const auto* name = row->findChild<QLabel*>(QStringLiteral("settings-accounts-name"));
    const auto* avatar = row->findChild<AccountAvatar*>();
    ASSERT_TRUE(box.contains(inWindow(name)));
    ASSERT_TRUE(panel.contains(inWindow(avatar)));

    QImage shot = windowImage();
    saveScreenshot(shot, QStringLiteral("profile-in-window"));
    const QColor text = Palette::primaryText();
    // A low threshold asks only that ink is there, not for exact glyph shapes, which vary with the
    // font.
    EXPECT_GT(inkIn(shot, inWindow(name), text), 20) << "the name is drawn in its place";
    EXPECT_GT(inkIn(shot, inWindow(avatar), Palette::mutedInk()), 5)
        << "the avatar's initials are drawn in its place";

    edit();
    auto* remove = row->findChild<QAbstractButton*>(QStringLiteral("settings-accounts-sign-out"));
    ASSERT_TRUE(remove->isVisible());
    ASSERT_TRUE(box.contains(inWindow(remove)));
    // A new grab is needed, as the earlier image predates edit mode.
    shot = windowImage();
    saveScreenshot(shot, QStringLiteral("profile-in-window-edit"));
    EXPECT_GT(inkIn(shot, inWindow(remove), SystemColors::red().current()), 20) << "the remove control shows";
    EXPECT_GT(inkIn(shot, inWindow(name), text), 20);
}

// The root tints the page's link-style "Edit" and the active account's check mark with the palette's
// accent, #B85520 in the light appearance and #D0652A in the dark one, never the platform's blue.
TEST_F(ProfileSettingsWindowTest, TheAccentTintsTheLinksAndTheActiveMark)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    showProfile();
    const std::tuple<const char*, bool, QColor> looks[] = {
        {"settings-accounts-edit", false, QColor(0xB8, 0x55, 0x20)},
        {"settings-accounts-active", false, QColor(0xB8, 0x55, 0x20)},
        {"settings-accounts-edit", true, QColor(0xD0, 0x65, 0x2A)},
        {"settings-accounts-active", true, QColor(0xD0, 0x65, 0x2A)},
    };
    for (const auto& [name, dark, accent] : looks) {
        // The appearance changes while the page is open, so the dark rounds also check that
        // existing widgets take up the new accent.
        Appearance::shared().setOverride(dark);
        const auto* control = page->findChild<QWidget*>(QLatin1String(name));
        ASSERT_TRUE(control && control->isVisible()) << name;
        const QImage shot = windowImage();
        const QColor blue = (dark ? QColor(0x0A, 0x84, 0xFF) : QColor(0x00, 0x7A, 0xFF));
        // The two accents differ by 24 + 16 + 10 = 50, just beyond inkIn's tolerance, so solid
        // light accent left over in the dark look counts as nothing. The blue is over 400 away
        // from either accent, so no pixel can count as both.
        EXPECT_GT(inkIn(shot, inWindow(control), accent), 10) << name << (dark ? " dark" : " light");
        EXPECT_EQ(inkIn(shot, inWindow(control), blue), 0) << name << (dark ? " dark" : " light");
        EXPECT_EQ(QApplication::palette().color(QPalette::Link), accent) << "links, " << (dark ? "dark" : "light");
    }
    // The appearance is shared by the whole process, so the override is lifted for the tests that
    // follow.
    Appearance::shared().setOverride(std::nullopt);
}

// Opening and closing the settings, with their fades, paints without a painter's complaint.
TEST_F(ProfileSettingsWindowTest, OpeningAndClosingTheSettingsPaintsCleanly)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    MotionPreference::shared().setOverride(false);
    // Capturing starts before the overlay opens, so that both fades and the paint between them are
    // covered.
    OutputCapture output;
    showProfile();
    // The overlay carries a graphics effect while it fades, so its absence marks the end of the
    // fade.
    ASSERT_TRUE(waitUntil([&] { return !root->findChild<MacSettingsOverlay*>()->graphicsEffect(); }))
        << "the overlay faded in";
    // Only the painting matters here, so the image is dropped.
    windowImage();

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the section can be checked without waiting.
    // The overlay itself stays until its fade ends, hence the second wait.
    QCoreApplication::sendEvent(root->findChild<MacSettingsOverlay*>()->panel()->rail(), &escape);
    ASSERT_FALSE(app().navigation().settingsSection());
    ASSERT_TRUE(waitUntil([&] { return !root->findChild<MacSettingsOverlay*>(); })) << "the overlay faded out";
    EXPECT_TRUE(output.linesStartingWith(QStringLiteral("QPainter")).isEmpty())
        << output.lines().join(u'\n').toStdString();
}

} // namespace
} // namespace keldra::test
