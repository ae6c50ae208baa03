/*
 * Builds the sidebar over a started app model and checks that it mirrors navigation, the shared
 * work list and the account list, and that its clicks act on them. Most tests call show first and
 * then change the model, so the sidebar must update in place; the two-account tests sign in first,
 * so it must also start out right. The account menu is built on request and its actions are
 * triggered directly, without opening it. The active design and the appearance override outlive a
 * test and are cleared after it.
 */
#include "support/ActiveDesign.h"
#include "support/AppModelFixture.h"

#include "app/AppModel.h"
#include "app/AppState.h"
#include "app/Navigation.h"
#include "auth/LocalWork.h"
#include "codebase/ManagedCodebaseService.h"
#include "launcher/LauncherController.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/MacShellColors.h"
#include "window/views/MacAvatarView.h"
#include "window/views/MacSidebarAccountButton.h"
#include "window/views/MacSidebarItem.h"
#include "window/views/MacSidebarView.h"
#include "work/SharedWorkList.h"
#include "work/WorkListViewModel.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>

namespace keldra::test {
namespace {

class MacSidebarViewTest : public AppModelFixture {
protected:
    void SetUp() override
    {
        AppModelFixture::SetUp();
        // The sidebar is built from the model's app state, accounts and launcher, so the model is
        // started before a test body can call show.
        runTask(model->start());
    }

    void TearDown() override
    {
        // The sidebar is destroyed before the base fixture takes down what it was built over, and
        // before the two shared settings change, so it does not have to react to the clean-up.
        sidebar.reset();
        test::setActiveDesign(false);
        Appearance::shared().setOverride(std::nullopt);
        AppModelFixture::TearDown();
    }

    AppState& app() const { return model->appState(); }

    MacSidebarView& show()
    {
        sidebar = std::make_unique<MacSidebarView>(app(), auth(), model->launcher());
        sidebar->resize(MacSidebarView::sidebarWidth, 700);
        sidebar->show();
        return *sidebar;
    }

    // Returns the marked items in the fixed order home, memories, work. Comparing the whole vector
    // therefore checks two things at once: the expected item is marked, and the other two are not.
    std::vector<MacSection> highlighted() const
    {
        std::vector<MacSection> sections;
        for (const MacSection section : {MacSection::home, MacSection::memories, MacSection::work}) {
            if (sidebar->item(section)->isSelected())
                sections.push_back(section);
        }
        return sections;
    }

    // Gives null when the menu has no action of that name, which the tests use to show that a row
    // is absent.
    QAction* action(QMenu& menu, const QString& name) const
    {
        return menu.findChild<QAction*>(name);
    }

    void saveScreenshots(const QString& name)
    {
        // The same sidebar is drawn twice, so it has to recolour when the override changes.
        // Clearing the override afterwards keeps the dark setting from reaching later checks in
        // the test.
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            saveScreenshot(*sidebar, name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
        }
        Appearance::shared().setOverride(std::nullopt);
    }

    std::unique_ptr<MacSidebarView> sidebar;
};

TEST_F(MacSidebarViewTest, SectionItemsShowTheirSectionAndMarkTheSidebarSection)
{
    show();
    // Home comes last, so its click has to take the mark back from work and cannot pass on a mark
    // that was there from the start.
    for (const MacSection section : {MacSection::memories, MacSection::work, MacSection::home}) {
        SCOPED_TRACE(mac_section::toRaw(section).toStdString());
        sidebar->item(section)->click();
        EXPECT_EQ(app().navigation().selectedSection(), section);
        EXPECT_EQ(highlighted(), std::vector<MacSection>{section});
    }
    struct Case {
        MacSection selected;
        std::vector<MacSection> marked;
    };
    // These sections have no item of their own. Five of them fall under home: selecting write, for
    // instance, gives a list with home alone. Debug belongs to no item, so its list is empty.
    const Case cases[] = {{MacSection::write, {MacSection::home}},  {MacSection::read, {MacSection::home}},
                          {MacSection::tasks, {MacSection::home}},  {MacSection::email, {MacSection::home}},
                          {MacSection::person, {MacSection::home}}, {MacSection::debug, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(mac_section::toRaw(c.selected).toStdString());
        app().navigation().setSelectedSection(c.selected);
        EXPECT_EQ(highlighted(), c.marked);
    }
    EXPECT_EQ(sidebar->item(MacSection::work)->objectName(), "sidebar-work");
    EXPECT_EQ(sidebar->item(MacSection::home)->accessibleName(), "Home");
}

TEST_F(MacSidebarViewTest, WithSettingsOpenNothingIsMarkedAndASectionClickClosesThem)
{
    show();
    app().showSection(MacSection::memories);
    app().navigation().openSettings();
    ASSERT_TRUE(app().navigation().settingsSection());
    // Memories is still the section chosen before the settings opened, yet its item loses the
    // mark; the account button's caption and avatar carry it instead.
    EXPECT_TRUE(highlighted().empty());
    EXPECT_EQ(sidebar->accountButton()->caption()->palette().color(QPalette::WindowText), MacShellColors::accent().current());
    EXPECT_TRUE(sidebar->accountButton()->currentAvatar()->isActive());

    // One click has to do both jobs: close the settings and select work. The mark then returns to
    // the items and the caption goes back to its faint colour.
    sidebar->item(MacSection::work)->click();
    EXPECT_EQ(app().navigation().settingsSection(), std::nullopt);
    EXPECT_EQ(app().navigation().selectedSection(), MacSection::work);
    EXPECT_EQ(highlighted(), std::vector<MacSection>{MacSection::work});
    EXPECT_EQ(sidebar->accountButton()->caption()->palette().color(QPalette::WindowText),
              MacShellColors::faintForeground().current());
}

TEST_F(MacSidebarViewTest, HoveringFollowsThePointer)
{
    show();
    MacSidebarItem* memories = sidebar->item(MacSection::memories);
    // The events are made by hand and sent straight to the item, so the test does not depend on
    // where the real pointer is. sendEvent returns after delivery, so the hover state can be read
    // on the next line.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(memories, &enter);
    EXPECT_EQ(sidebar->hoveredSection(), MacSection::memories);
    EXPECT_TRUE(memories->isHovered());
    EXPECT_FALSE(sidebar->item(MacSection::home)->isHovered());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(memories, &leave);
    EXPECT_EQ(sidebar->hoveredSection(), std::nullopt);
    EXPECT_FALSE(memories->isHovered());
}

TEST_F(MacSidebarViewTest, TheWorkBadgeCountsWhatNeedsTheUser)
{
    show();
    // The lambda holds this variable by reference, so the sidebar reads the current case's number
    // whenever it asks.
    int count = 0;
    sidebar->setNeedsYouCount([&count] { return count; });
    struct Case {
        int count;
        const char* badge;
        const char* label;
    };
    // The badge stops at two digits while the spoken label keeps the real number: 99 shows as 99,
    // but 100 shows as 99+ and is still read as 100. The closing zero checks that a badge once
    // shown is hidden and emptied again.
    const Case cases[] = {{0, "", "Work"}, {5, "5", "Work, 5 need you"}, {99, "99", "Work, 99 need you"},
                          {100, "99+", "Work, 100 need you"}, {0, "", "Work"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        count = c.count;
        // Changing the plain integer tells the sidebar nothing. Giving the shared list a new model
        // is the change that makes it ask for the count again.
        SharedWorkList::of(app()).setModel(std::make_shared<WorkListViewModel>());
        MacSidebarItem* work = sidebar->item(MacSection::work);
        QLabel* badge = sidebar->findChild<QLabel*>(QStringLiteral("sidebar-work-count"));
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->isHidden(), c.count < 1);
        EXPECT_EQ(badge->text(), c.badge);
        EXPECT_EQ(work->accessibleName(), c.label);
        if (c.count < 1)
            continue;
        // The badge's top-trailing corner on the symbol frame's, 8 right and 4 up, and all of it
        // inside the item, which would cut it.
        const QRect frame = work->symbolFrame();
        const QRect placed = badge->geometry();
        // The right edge is taken as x plus width because QRect::right() is one less than that.
        // With a frame at x 10 and 20 wide, the badge would have to end at 38.
        EXPECT_EQ(placed.x() + placed.width(), frame.x() + frame.width() + 8);
        EXPECT_EQ(placed.y(), frame.y() - 4);
        // The lower limit holds in both directions, so a single digit does not make the badge
        // narrower than 14.
        EXPECT_GE(placed.height(), 14);
        EXPECT_GE(placed.width(), 14);
        EXPECT_TRUE(work->rect().contains(placed)) << placed.x() << "," << placed.y();
    }
}

TEST_F(MacSidebarViewTest, TheWorkBadgeIsTheNeedsYouSectionOfTheList)
{
    show();
    const auto placed = [](const char* id, WorkSection section) {
        WorkListItem item;
        item.row.id = QString::fromLatin1(id);
        item.placement.section = section;
        return item;
    };
    // No count function is set here, so the number comes from the list itself. Of the four items
    // two are in needsYou; the working and quiet ones do not count, which gives 2.
    SharedWorkList::of(app()).model()->setSnapshot(
        {{placed("failed", WorkSection::needsYou), placed("ready", WorkSection::needsYou), placed("w", WorkSection::working),
          placed("q", WorkSection::quiet)}});
    EXPECT_EQ(sidebar->findChild<QLabel*>(QStringLiteral("sidebar-work-count"))->text(), "2");
    // The new model is empty, so the badge must drop the old model's 2 and hide.
    SharedWorkList::of(app()).setModel(std::make_shared<WorkListViewModel>());
    EXPECT_TRUE(sidebar->findChild<QLabel*>(QStringLiteral("sidebar-work-count"))->isHidden());
}

TEST_F(MacSidebarViewTest, LauncherButtonsOpenTheLauncher)
{
    show();
    auto* compose = sidebar->findChild<QAbstractButton*>(QStringLiteral("sidebar-compose"));
    auto* search = sidebar->findChild<QAbstractButton*>(QStringLiteral("sidebar-search"));
    ASSERT_TRUE(compose && search);
    EXPECT_EQ(compose->toolTip(), "Compose (Ctrl+N)");
    EXPECT_EQ(search->toolTip(), "Find (Ctrl+K)");
    compose->click();
    EXPECT_EQ(model->launcher()->mode(), LauncherMode::create);
    // The launcher is still in create mode from the click before, so this also checks that search
    // changes the mode of a launcher already in use.
    search->click();
    EXPECT_EQ(model->launcher()->mode(), LauncherMode::search);
}

TEST_F(MacSidebarViewTest, WithoutAccountsTheProfileButtonTogglesSettings)
{
    show();
    MacSidebarAccountButton* button = sidebar->accountButton();
    EXPECT_EQ(button->variant(), MacSidebarAccountButton::Variant::profile);
    EXPECT_EQ(button->objectName(), "sidebar-profile");
    // A single avatar takes 40; the switcher test expects 58 for two, so the second one adds 18.
    EXPECT_EQ(button->stackWidth(), 40);
    EXPECT_TRUE(button->otherAvatars().empty());
    EXPECT_EQ(button->toolTip(), "Profile and settings (Ctrl+,)");
    EXPECT_EQ(button->accessibleName(), "Profile");
    button->click();
    EXPECT_TRUE(app().navigation().settingsSection());
    EXPECT_TRUE(button->isSelected());
    button->click();
    EXPECT_EQ(app().navigation().settingsSection(), std::nullopt);
    EXPECT_FALSE(button->isSelected());

    // The button was built with nobody signed in and is not built again. A first account must
    // leave it in the profile variant, since there is no other account to switch to.
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    EXPECT_EQ(button->variant(), MacSidebarAccountButton::Variant::profile);
    EXPECT_TRUE(button->otherAvatars().empty()) << "the one account is the current one";
    // The avatar is active while settings are open, and the second click above closed them.
    EXPECT_EQ(button->currentAvatar()->isActive(), false);
    saveScreenshots(QStringLiteral("sidebar-one-account"));
}

TEST_F(MacSidebarViewTest, TwoAccountsMakeTheSwitcherAndItsMenu)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    ASSERT_TRUE(signInThroughModel(QLatin1String(secondUser), true));
    // These are copies, so they keep their keys and names through the switch at the end. The
    // second account is the active one after both sign-ins, and the assert makes sure of that
    // before the rest relies on it.
    const Account first = auth().accountList().accounts.at(0);
    const Account second = auth().accountList().accounts.at(1);
    ASSERT_EQ(auth().accountList().activeKey, second.key);
    show();
    MacSidebarAccountButton* button = sidebar->accountButton();
    EXPECT_EQ(button->variant(), MacSidebarAccountButton::Variant::switcher);
    EXPECT_EQ(button->objectName(), "sidebar-account-switcher");
    EXPECT_EQ(button->accessibleName(), "Switch Accounts");
    EXPECT_EQ(button->accessibleDescription(), second.displayName());
    ASSERT_EQ(button->otherAvatars().size(), 1u);
    // The object name carries the account's key, so this tells which account the small avatar
    // stands for, not just that there is one.
    EXPECT_EQ(button->otherAvatars()[0]->objectName(), QStringLiteral("sidebar-other-account-") + first.key);
    // Dimmed by painting: an effect nested in the window's fade is drawn in the wrong place.
    EXPECT_EQ(button->otherAvatars()[0]->graphicsEffect(), nullptr);
    EXPECT_EQ(button->otherAvatars()[0]->opacity(), 1.0);
    EXPECT_EQ(button->stackWidth(), 58);
    saveScreenshots(QStringLiteral("sidebar-two-accounts"));

    // The caller owns the menu. It is not opened: the actions are looked up by account key and
    // triggered in code, which runs the same handlers as a choice by the user.
    std::unique_ptr<QMenu> menu = sidebar->makeAccountMenu();
    QAction* current = action(*menu, QStringLiteral("account-menu-") + second.key);
    QAction* other = action(*menu, QStringLiteral("account-menu-") + first.key);
    ASSERT_TRUE(current && other);
    EXPECT_EQ(action(*menu, "account-menu-header")->text(), "Switch Accounts");
    EXPECT_TRUE(current->isChecked());
    EXPECT_FALSE(other->isChecked());
    EXPECT_TRUE(other->isEnabled());
    EXPECT_EQ(current->toolTip(), "The account in front");
    EXPECT_EQ(other->toolTip(), QStringLiteral("Switch to ") + *first.email);
    // Qt draws what follows a tab in a menu text in the shortcut column, so the subtitle stands
    // apart from the name. Both this line and the tooltip above read optional values, so they need
    // an account that has an email and a subtitle.
    EXPECT_EQ(other->text(), first.displayName() + u'\t' + *MacSidebarView::accountSubtitle(first));
    EXPECT_EQ(action(*menu, "account-menu-blocker"), nullptr);
    QAction* settings = action(*menu, "account-menu-settings");
    EXPECT_EQ(settings->text(), "Settings…");
    EXPECT_EQ(settings->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    const QList<QAction*> actions = menu->actions();
    EXPECT_TRUE(actions.at(actions.size() - 2)->isSeparator());

    // Choosing the account already in front must not begin a switch.
    current->trigger();
    EXPECT_FALSE(auth().isSwitchingAccount());
    settings->trigger();
    EXPECT_TRUE(app().navigation().settingsSection());
    app().navigation().setSettingsSection(std::nullopt);

    other->trigger();
    // The switch finishes later, so the test waits for the new key and for the end of the
    // switching state together. The checks after it would otherwise look at a button halfway
    // through.
    EXPECT_TRUE(waitUntil([&] { return auth().accountList().activeKey == first.key && !auth().isSwitchingAccount(); }));
    // The two accounts have changed places on the same button, without a new sidebar.
    EXPECT_EQ(button->otherAvatars()[0]->objectName(), QStringLiteral("sidebar-other-account-") + second.key);
    EXPECT_EQ(button->accessibleDescription(), first.displayName());
}

TEST_F(MacSidebarViewTest, ABlockerDisablesTheOtherAccounts)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    ASSERT_TRUE(signInThroughModel(QLatin1String(secondUser), true));
    const Account first = auth().accountList().accounts.at(0);
    const Account second = auth().accountList().accounts.at(1);
    show();
    // The block begins after the sidebar was built but before the menu is made, so makeAccountMenu
    // has to look for a reason at the time it is called.
    test::setActiveDesign(true);
    const std::optional<QString> reason = AppModel::accountSwitchBlockReason();
    ASSERT_TRUE(reason);
    std::unique_ptr<QMenu> menu = sidebar->makeAccountMenu();
    // The account in front stays enabled, as choosing it switches nothing; the block applies to
    // the other one.
    EXPECT_TRUE(action(*menu, QStringLiteral("account-menu-") + second.key)->isEnabled());
    EXPECT_FALSE(action(*menu, QStringLiteral("account-menu-") + first.key)->isEnabled());
    QAction* blocker = action(*menu, "account-menu-blocker");
    ASSERT_NE(blocker, nullptr);
    EXPECT_EQ(blocker->text(), *reason);
    EXPECT_FALSE(blocker->isEnabled());
    const QList<QAction*> actions = menu->actions();
    // The reason stands directly under the last account and above a separator, so it reads as part
    // of the account group. The order here is first, second, blocker, separator.
    const qsizetype at = actions.indexOf(blocker);
    EXPECT_EQ(actions.at(at - 1)->objectName(), QStringLiteral("account-menu-") + second.key);
    EXPECT_TRUE(actions.at(at + 1)->isSeparator());
}

TEST_F(MacSidebarViewTest, TheSubtitleJoinsThePartsPresent)
{
    Account account;
    account.server = QStringLiteral("http://127.0.0.1:9");
    account.email = QStringLiteral("a@b.c");
    // The label is taken from the account itself, so the test checks how the parts are joined and
    // not how a server is worded.
    const QString server = *account.serverLabel();
    EXPECT_EQ(MacSidebarView::accountSubtitle(account), QStringLiteral("a@b.c · ") + server);
    account.needsSignIn = true;
    EXPECT_EQ(MacSidebarView::accountSubtitle(account), QStringLiteral("a@b.c · ") + server + QStringLiteral(" · Sign in again"));
    // With the email gone its separator must go too: the text starts with the server, not with a
    // dot.
    account.email.reset();
    EXPECT_EQ(MacSidebarView::accountSubtitle(account), server + QStringLiteral(" · Sign in again"));
}

} // namespace
} // namespace keldra::test
