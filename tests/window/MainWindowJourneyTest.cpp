/*
 * Runs whole journeys through the assembled main window, checking that sidebar, list column, tab
 * bar and detail column stay in step. The first test is one long session in which later steps rely
 * on the tabs and history left by earlier ones, ending in an account switch. The second opens the
 * window through the app's scenes, so that real key presses reach its shortcuts, and runs a table
 * of steps whose order also matters.
 */
#include "support/MainWindowFixture.h"

#include "app/AppModel.h"
#include "app/AppState.h"
#include "app/KeldraMacApp.h"
#include "app/Navigation.h"
#include "app/views/MacAppRoot.h"
#include "app/views/MacAppScenes.h"
#include "tabs/views/MacTabBarButton.h"
#include "tabs/views/MacTabBarTab.h"
#include "tabs/views/MacTabBarView.h"
#include "ui/MotionPreference.h"
#include "window/views/MacDetailPaneView.h"
#include "window/views/MacListPaneView.h"
#include "window/views/MacMainView.h"
#include "window/views/MacRootView.h"
#include "window/views/MacSidebarItem.h"
#include "window/views/MacSidebarView.h"

#include <QMenu>
#include <QTest>

namespace keldra::test {
namespace {

// A signed-in user working through the whole main window over the stand-in backend.
class MainWindowJourneyTest : public MainWindowFixture {
protected:
    // The path starts from mainView on each call, so it leads to the tab bar of the main view that
    // is current at that moment.
    MacTabBarView* tabBar() const { return mainView()->detailPane()->tabBar(); }

    QStringList tabTitles() const
    {
        QStringList titles;
        for (const MacTab& tab : app().tabs())
            titles.append(tab.title);
        return titles;
    }

};

TEST_F(MainWindowJourneyTest, SectionsTabsHistoryAndAccounts)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    ASSERT_TRUE(signInThroughModel(QLatin1String(secondUser), true));
    showRoot();
    ASSERT_NE(mainView(), nullptr);

    mainView()->sidebar()->item(MacSection::memories)->click();
    EXPECT_EQ(app().navigation().selectedSection(), MacSection::memories);
    EXPECT_TRUE(mainView()->listPane()->list(MacSection::memories)->isVisible());
    mainView()->sidebar()->item(MacSection::home)->click();
    EXPECT_TRUE(mainView()->listPane()->list(MacSection::home)->isVisible());

    const QString doc = app().openTab(MacSection::write, QStringLiteral("asset-demo-email"), QStringLiteral("Email draft"),
                                      MacViewHint::default_);
    tabBar()->addButton()->click();
    // The three are the tab the window started with, the document and the one just added. The
    // section clicks before them opened none.
    ASSERT_EQ(app().tabs().size(), 3);
    const QString added = *app().activeTabId();
    // Moving the new tab to the front separates tab order from history, so the back and forward
    // checks below cannot pass by going to a neighbour's position.
    app().moveTab(added, app().tabs().front().id);
    EXPECT_EQ(app().tabs().front().id, added);

    // The added tab was active until now, so this selection makes it the entry that back returns
    // to, and the document the one that forward restores.
    app().selectTab(doc);
    ASSERT_TRUE(tabBar()->backButton()->isEnabled());
    tabBar()->backButton()->click();
    EXPECT_EQ(app().activeTabId(), added);
    tabBar()->forwardButton()->click();
    EXPECT_EQ(app().activeTabId(), doc);

    // This closes the active tab, so the detail pane has to move on to one of the two left; the
    // last check here makes sure it is not left empty.
    tabBar()->tabView(doc)->closeButton()->click();
    EXPECT_EQ(app().tabs().size(), 2);
    EXPECT_FALSE(tabTitles().contains("Email draft"));
    EXPECT_NE(mainView()->detailPane()->contentIdentity(), std::nullopt);

    // The second account is in front after the sign-ins, so the first is the one to switch to. The
    // copy keeps its key while the account list changes.
    const Account first = auth().accountList().accounts.at(0);
    std::unique_ptr<QMenu> menu = mainView()->sidebar()->makeAccountMenu();
    menu->findChild<QAction*>(QStringLiteral("account-menu-") + first.key)->trigger();
    ASSERT_TRUE(waitUntil([&] { return auth().accountList().activeKey == first.key && !auth().isSwitchingAccount(); }));
    // The main view is looked up again, as the switch may not have kept the earlier one.
    ASSERT_NE(mainView(), nullptr);
    // Two tabs were open before the switch, so a count of one shows that they were not carried
    // over to the other account.
    EXPECT_EQ(app().tabs().size(), 1) << "the next account starts from the default tab";
    EXPECT_EQ(app().navigation().selectedSection(), MacSection::home);
}

// A sidebar item and Ctrl+3 take the whole window to the section: the sidebar's mark, the list
// column and the detail column. Ctrl+1 and Ctrl+2 select the section, so the mark and the list column
// go there while the active tab and its screen stay as they are.
TEST_F(MainWindowJourneyTest, SectionShortcutsAndSidebarItems)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    KeldraMacApp keldraApp(*model, KeldraMacApp::Options{.installProcessHandlers = false});
    MacAppScenes scenes(keldraApp);
    QWidget* window = scenes.openMainWindow();
    window->activateWindow();
    // Shortcuts of a window answer only while it is active, so key presses sent before this point
    // could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* main = window->findChild<MacMainView*>();
    ASSERT_NE(main, nullptr);
    // Returns an action for the table below instead of pressing the key now. The captures are
    // copies, since the returned function outlives this call.
    const auto press = [window](Qt::Key key) {
        return [window, key] { QTest::keyClick(window, key, Qt::ControlModifier); };
    };
    const auto click = [main](MacSection section) {
        return [main, section] { main->sidebar()->item(section)->click(); };
    };
    const auto detailScreen = [main]() -> std::string {
        // The screen is told apart by its class name, which includes the namespace. A pane without
        // content gives an empty string, so it can still be compared.
        const QWidget* content = main->detailPane()->content();
        return content ? content->metaObject()->className() : "";
    };

    struct Step {
        const char* name;
        std::function<void()> go;
        MacSection section;
        // None: the active tab and the screen it shows stay.
        std::optional<MacSection> tabSection;
        // Null when tabSection is empty. It is read only in the branch where tabSection has a
        // value, as comparing a string with a null pointer is not allowed.
        const char* detailScreen;
    };
    // A step starts from where the one before it ended. After the Memories item, Ctrl+1 marks home
    // while the memories screen stays; after Ctrl+3, which marks work but opens a tab of the write
    // section, the last Ctrl+2 marks memories and leaves the documents screen in place.
    const Step steps[] = {
        {"Ctrl+2", press(Qt::Key_2), MacSection::memories, std::nullopt, nullptr},
        {"Home item", click(MacSection::home), MacSection::home, MacSection::home, "keldra::MacHomeLandingView"},
        {"Memories item", click(MacSection::memories), MacSection::memories, MacSection::memories,
         "keldra::MacMemoriesEmptyView"},
        {"Ctrl+1", press(Qt::Key_1), MacSection::home, std::nullopt, nullptr},
        {"Ctrl+3", press(Qt::Key_3), MacSection::work, MacSection::write, "keldra::MacDocumentsEmptyView"},
        {"Ctrl+2", press(Qt::Key_2), MacSection::memories, std::nullopt, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Both values are taken before the action runs, so the steps that should leave the detail
        // column alone have something to compare with.
        const std::optional<MacTab> tabBefore = app().activeTab();
        const std::string screenBefore = detailScreen();
        step.go();
        // The three items are checked in both directions, so a mark left behind on the previous
        // section fails as well as a missing one.
        for (const MacSection section : {MacSection::home, MacSection::memories, MacSection::work}) {
            EXPECT_EQ(main->sidebar()->item(section)->isSelected(), section == step.section)
                << mac_section::toRaw(section).toStdString();
        }
        const QWidget* list = main->listPane()->list(step.section);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->isVisible());
        // The branch below reads the active tab's section, so a missing tab has to stop the test
        // here.
        ASSERT_TRUE(app().activeTab());
        if (step.tabSection) {
            EXPECT_EQ(app().activeTab()->section, *step.tabSection);
            EXPECT_EQ(detailScreen(), step.detailScreen);
        } else {
            EXPECT_EQ(app().activeTab(), tabBefore);
            EXPECT_EQ(detailScreen(), screenBefore);
        }
    }
}

} // namespace
} // namespace keldra::test
