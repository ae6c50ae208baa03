/*
 * Checks how AppModel finds, opens, hides and restores its main window, and what the menus,
 * launcher and root view around it show. The fixture first gives the model an opener that makes a
 * bare widget and records it, so a test can tell an opened window from a reused one. Tests that
 * need the real window build KeldraMacApp and then MacAppScenes on the same model. Window changes
 * are followed by processEvents, so that pending events are handled before the checks.
 */
#include "support/AppModelFixture.h"

#include "app/AppModel.h"
#include "app/KeldraMacApp.h"
#include "app/MacAppDelegate.h"
#include "app/Navigation.h"
#include "launcher/LauncherController.h"
#include "launcher/views/LauncherImportView.h"
#include "launcher/views/LauncherPanel.h"
#include "launcher/views/LauncherSearchView.h"
#include "app/views/MacAppScenes.h"
#include "settings/MenuBarVisibility.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "window/views/MacRootView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTest>

namespace keldra::test {
namespace {

// The application model's window handling over real top-level widgets under the offscreen platform.
class AppModelWindowsTest : public AppModelFixture {
protected:
    void SetUp() override
    {
        // The base goes first so that the model is ready when its opener is replaced.
        AppModelFixture::SetUp();
        model->openMainWindow = [this] { opened.append(makeWindow(Qt::Window)); };
    }

    void TearDown() override
    {
        // The windows have no parent, so this list owns them. Those in opened are in windows too,
        // and deleting through both lists would free them twice.
        qDeleteAll(windows);
        windows.clear();
        AppModelFixture::TearDown();
    }

    QWidget* makeWindow(Qt::WindowType type, bool show = true)
    {
        auto* window = new QWidget(nullptr, type);
        window->resize(300, 200);
        windows.append(window);
        if (show)
            window->show();
        QCoreApplication::processEvents();
        return window;
    }

    QList<QWidget*> windows;
    QList<QWidget*> opened;
};

TEST_F(AppModelWindowsTest, APanelAloneIsNoMainWindowSoShowingOpensOne)
{
    makeWindow(Qt::Tool);
    EXPECT_EQ(model->mainWindow(), nullptr);
    model->showMainWindow();
    ASSERT_EQ(opened.size(), 1);
    // mainWindow() deals in QWindow, so widgets are compared through their windowHandle().
    EXPECT_EQ(model->mainWindow(), opened.first()->windowHandle());
}

TEST_F(AppModelWindowsTest, AMinimisedMainWindowIsFoundAndRestored)
{
    QWidget* window = makeWindow(Qt::Window);
    window->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->mainWindow(), window->windowHandle());
    // False means that the model brought a window back itself. True, as in the next test, leaves
    // the reopening to the caller.
    EXPECT_FALSE(model->reopen(false));
    QCoreApplication::processEvents();
    // Qt keeps the state both on the native window and on the widget, so both have to have left
    // the minimised state.
    EXPECT_FALSE(window->windowHandle()->windowStates().testFlag(Qt::WindowMinimized));
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(AppModelWindowsTest, ReopenWithNothingToShowLeavesItToTheCaller)
{
    // With no window and no opener there is nothing the model can show, so the answer is true for
    // either argument.
    model->openMainWindow = nullptr;
    EXPECT_TRUE(model->reopen(true));
    EXPECT_TRUE(model->reopen(false));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(AppModelWindowsTest, ALoginItemLaunchHidesTheFirstWindowOnceAndShowingBringsItBack)
{
    QWidget* window = makeWindow(Qt::Window);
    model->hideLaunchWindowIfNeeded();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible()) << "a normal launch hides nothing";

    // The flag works once: the next call hides the window, remembers it as the hidden launch
    // window and clears the flag.
    model->setSuppressInitialWindow(true);
    model->hideLaunchWindowIfNeeded();
    EXPECT_FALSE(model->suppressInitialWindow());
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(model->hiddenLaunchWindow(), window->windowHandle());

    // With the flag cleared this call hides nothing, and it must not forget the remembered window
    // either. Otherwise showMainWindow() would open a second window instead of bringing this one
    // back.
    model->hideLaunchWindowIfNeeded();
    model->showMainWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(model->hiddenLaunchWindow(), nullptr);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(AppModelWindowsTest, EndingSheetsClosesOnlyTheMainWindowsModalChildren)
{
    QWidget* main = makeWindow(Qt::Window);
    // The sheet is a window-modal child of the main window. The other dialog has no parent and is
    // not modal, so ending the sheets must leave it open.
    auto* sheet = new QWidget(main, Qt::Dialog);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
    QWidget* other = makeWindow(Qt::Dialog);
    QCoreApplication::processEvents();
    main->activateWindow();
    model->endMainWindowSheets();
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(other->isVisible());
}

TEST_F(AppModelWindowsTest, TheScenesOpenTheMainWindowAndFollowTheMenuBarSetting)
{
    KeldraMacApp app(*model, KeldraMacApp::Options{.installProcessHandlers = false});
    // With this off, closing the last window does not end the program, so the menu bar item can
    // stay without any window.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    MacAppScenes scenes(app);
    QWidget* window = scenes.openMainWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), MacAppScenes::defaultWindowSize);
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::FramelessWindowHint)) << "the desktop frames it";
    EXPECT_NE(window->findChild<MacRootView*>(), nullptr);
    ASSERT_TRUE(model->openMainWindow);

    // After the scenes have opened a window, the model's opener leads to them and no longer to the
    // fixture's recorder. The call therefore adds a second window to theirs.
    model->openMainWindow();
    EXPECT_EQ(scenes.mainWindows().size(), 2);

    // Both changes reach the item at once, with no events processed in between.
    model->menuBar().setVisible(false);
    EXPECT_FALSE(scenes.menuBarItem().isVisible());
    model->menuBar().setVisible(true);
    EXPECT_TRUE(scenes.menuBarItem().isVisible());
    EXPECT_EQ(scenes.menuBarItem().toolTip(), QStringLiteral("Keldra"));
}

// Flattens a menu into its texts in order, with "-" for a separator, so that one comparison covers
// entries, order and grouping.
QStringList menuTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Gives the first action with exactly this text, or null when there is none. Callers compare the
// whole menu's texts beforehand, which shows that the entry is there.
QAction* menuAction(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

TEST_F(AppModelWindowsTest, TheMenuBarItemsMenuFollowsTheSignedInState)
{
    KeldraMacApp app(*model, KeldraMacApp::Options{.installProcessHandlers = false});
    MacAppScenes scenes(app);
    // This pointer is used again after the sign-in, so the same menu has to be refilled and not
    // replaced by a new one.
    QMenu* menu = scenes.menuBarItem().contextMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menuTexts(*menu), (QStringList{"Sign in to Keldra", "Settings…", "-", "Quit Keldra"}));
    EXPECT_EQ(menuAction(*menu, "Quit Keldra")->shortcut(), QKeySequence(Qt::ControlModifier | Qt::Key_Q));
    menuAction(*menu, "Settings…")->trigger();
    // The scenes have opened no window in this test, so the fixture's recorder is still the opener
    // and counts this one.
    EXPECT_EQ(opened.size(), 1) << "the main window comes first";
    EXPECT_TRUE(model->appState().navigation().settingsSection().has_value());
    // Closes the settings again so that the signed-in half starts without them.
    model->appState().navigation().setSettingsSection(std::nullopt);

    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    EXPECT_EQ(menuTexts(*menu), (QStringList{"Search Keldra…", "Create New…", "-", "Open Keldra", "Settings…", "-",
                                             "Quit Keldra"}));
    // The signal is recorded because mode() tells only where the launcher ends up: create comes
    // and goes before search.
    std::vector<LauncherMode> modes;
    QObject::connect(model->launcher(), &LauncherController::modeChanged,
                     [&](LauncherMode mode) { modes.push_back(mode); });
    menuAction(*menu, "Create New…")->trigger();
    menuAction(*menu, "Search Keldra…")->trigger();
    // Create New starts a new chat at once and leaves the launcher hidden.
    EXPECT_EQ(std::count(modes.begin(), modes.end(), LauncherMode::create), 1);
    EXPECT_EQ(model->launcher()->mode(), LauncherMode::search);
}

// Under the offscreen platform Qt has no global menu bar, as on most desktops here.
TEST_F(AppModelWindowsTest, WithoutAGlobalMenuBarTheWindowShowsItsMenus)
{
    KeldraMacApp app(*model, KeldraMacApp::Options{.installProcessHandlers = false});
    MacAppScenes scenes(app);
    QWidget* window = scenes.openMainWindow();
    QCoreApplication::processEvents();
    auto* bar = window->findChild<QMenuBar*>(QStringLiteral("main-menu-bar"));
    ASSERT_NE(bar, nullptr);
    // False means that Qt draws the menus inside the window and does not hand them to the desktop.
    EXPECT_FALSE(bar->isNativeMenuBar());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().top(), 0) << "above the content";
    QStringList titles;
    for (const QAction* action : bar->actions())
        titles << action->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&View", "&Window", "&Help"}));

    QMenu* file = bar->actions().first()->menu();
    QStringList entries;
    // Each entry becomes its text and its keys with a bar between them. A text that already names
    // its keys after a tab only has the tab replaced, as in "N&ext Tab|Ctrl+Shift+]". Otherwise
    // the action's own shortcut is added, and an entry without one ends in the bare bar, as
    // "I&mport|" does.
    for (const QAction* action : file->actions()) {
        // The keys an entry names, bound or taken by the window (the tab steps), follow its tab.
        if (!action->isSeparator())
            entries << action->text().replace(u'\t', u'|') + (action->text().contains(u'\t') ? QString() : u'|' + action->shortcut().toString(QKeySequence::NativeText));
    }
    EXPECT_EQ(entries, QStringList({"&Create New|Ctrl+N", "&Import…|Ctrl+Shift+I", "I&mport|", "&New Tab|Ctrl+T",
                                    "C&lose Tab|Ctrl+W", "N&ext Tab|Ctrl+Shift+]", "&Previous Tab|Ctrl+Shift+[",
                                    "&Quit Keldra|Ctrl+Q"}));
    EXPECT_FALSE(file->actions().at(1)->isEnabled()) << "importing waits for a signed-in user";

    // The update command follows the program's About item.
    QStringList help;
    for (const QAction* action : bar->actions().last()->menu()->actions())
        help << (action->isSeparator() ? QStringLiteral("|") : action->text());
    EXPECT_EQ(help, QStringList({"&About Keldra", "&Check for Updates…"}));
}

// The search shortcut pressed right after a start, before the saved account is back: the sign-in
// row the launcher opens on gives way to Search once the account is restored, and what is typed
// there is searched for.
TEST_F(AppModelWindowsTest, TheOpenLauncherFollowsTheAccountThatIsRestored)
{
    ASSERT_TRUE(signInAs(QStringLiteral("demo-user"))) << "the account the start restores";
    closeDatabase();
    KeldraMacApp app(*model, KeldraMacApp::Options{.installProcessHandlers = false});
    MacAppScenes scenes(app);
    // The flag is shared and not a local taken by reference, because a failed ASSERT can leave the
    // test while start() is still suspended.
    const auto started = std::make_shared<bool>(false);
    // A QCoro task runs at once up to its first suspension and then returns here. The launcher is
    // therefore opened in the gap before the account is restored, which runTask would have closed.
    auto starting = [](AppModel& model, std::shared_ptr<bool> started) -> QCoro::Task<void> {
        co_await model.start();
        *started = true;
    }(*model, started);
    ASSERT_FALSE(auth().isAuthenticated()) << "still restoring";
    model->launcher()->present(LauncherMode::search);
    // The model knows its presenter by a more general type, so the cast is needed to reach the
    // panel.
    auto* presenter = dynamic_cast<LauncherPanelPresenter*>(model->launcher()->presenter);
    ASSERT_NE(presenter, nullptr);
    LauncherPanel& panel = *presenter->panel();
    EXPECT_NE(qobject_cast<LauncherSignInView*>(panel.content()), nullptr);
    EXPECT_EQ(panel.card()->accessibleName(), QStringLiteral("Sign in to Keldra"));

    ASSERT_TRUE(waitUntil([&] { return *started; }));
    ASSERT_TRUE(auth().isAuthenticated());
    // The content is fetched anew, because the sign-in view seen above has been replaced by a view
    // of another type in the same panel.
    auto* search = qobject_cast<LauncherSearchView*>(panel.content());
    ASSERT_NE(search, nullptr) << "the launcher shows Search while it stays open";
    EXPECT_EQ(panel.card()->accessibleName(), QStringLiteral("Search"));
    // Typing into the field itself shows that the new view is wired up: the text has to lead to a
    // search request at the server.
    QTest::keyClicks(search->findChild<QLineEdit*>(QStringLiteral("launcher-search-field")), QStringLiteral("plan"));
    EXPECT_TRUE(waitUntil([&] { return !server->requests("GET", "/api/private/mobile/memories/search").empty(); }));
    model->launcher()->dismiss(LauncherDismissReason::cancel);
}

// The whole window with its chrome at each screen, for a look: loading, sign-in and main.
TEST_F(AppModelWindowsTest, EachScreenOfTheMainWindowInBothAppearances)
{
    KeldraMacApp app(*model, KeldraMacApp::Options{.installProcessHandlers = false});
    MacAppScenes scenes(app);
    QWidget* window = scenes.openMainWindow();
    MacRootView* root = window->findChild<MacRootView*>();
    // Saves a light and then a dark picture, such as window-loading-light and window-loading-dark.
    // The appearance is shared by the process, so its override is cleared at the end of each call.
    const auto capture = [&](const QString& name) {
        // Lets the screen's fade-in finish; only the picture depends on it.
        QElapsedTimer settle;
        settle.start();
        // Events are processed and not slept through, since the fade runs on the event loop. Each
        // call handles events for at most 20 ms, which keeps the loop close to its 400 ms limit.
        while (settle.elapsed() < 400)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            QCoreApplication::processEvents();
            saveScreenshot(*window, QStringLiteral("window-%1-%2").arg(name, dark ? "dark" : "light"));
        }
        Appearance::shared().setOverride(std::nullopt);
    };
    EXPECT_EQ(root->screen(), MacRootView::Screen::loading);
    capture(QStringLiteral("loading"));

    // Restoring and signing in are called one by one here, and not through start(), so that each
    // screen stays up until its pictures are taken.
    runTask(model->authState().restore());
    ASSERT_TRUE(waitUntil([&] { return root->screen() == MacRootView::Screen::login; }));
    capture(QStringLiteral("sign-in"));

    ASSERT_TRUE(runTask(model->authState().signIn(false)));
    ASSERT_TRUE(waitUntil([&] { return root->screen() == MacRootView::Screen::main; }));
    capture(QStringLiteral("main"));
    // Lets the work begun by the sign-in finish before the scenes and their window are destroyed.
    // The result is not checked, so running out of time here does not fail the test.
    waitUntil([this] { return !model->authState().hasBackgroundWork(); });
}

} // namespace
} // namespace keldra::test
