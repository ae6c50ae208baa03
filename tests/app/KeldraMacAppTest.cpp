/*
 * Drives the application object the way the system and the user do, with links, menu commands, key
 * presses and notification taps, and reads the outcome from the application state. Links go
 * through handleOpenURL; commands go through the actions of MacAppCommands, which work on the same
 * KeldraMacApp. Some results land in objects shared by the whole process, such as the pending
 * digest link, the completed provider and the push registration, so several tests clear or set
 * those first. The settings overlay runs through many tests, because some commands close it, some
 * are stopped by it and others leave it open.
 */
#include "support/AppModelFixture.h"
#include "support/OutputCapture.h"

#include "app/AccountState.h"
#include "app/AppState.h"
#include "app/KeldraMacApp.h"
#include "app/Navigation.h"
#include "app/views/MacAppCommands.h"
#include "core/NotificationCenter.h"
#include "core/DigestLink.h"
#include "imports/ImportCoordinator.h"
#include "launcher/LauncherController.h"
#include "logging/RemoteLog.h"
#include "providers/IntegrationService.h"
#include "providers/PushRegistration.h"
#include "storage/AppDatabase.h"
#include "storage/DatabaseLocation.h"
#include "storage/DatabasePool.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

namespace keldra::test {
namespace {

// The application's link routes and menu commands over a real application model.
class KeldraMacAppTest : public AppModelFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, as it provides the model that the application object
        // refers to.
        AppModelFixture::SetUp();
        app = std::make_unique<KeldraMacApp>(*model, KeldraMacApp::Options{.installProcessHandlers = false});
        // The notification center is shared and outlives the test. With app as the context the
        // connection ends when app is destroyed, so later posts cannot reach a fixture that is
        // gone.
        QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, app.get(),
                         [this](const QString& name) { posted << name; });
    }

    void TearDown() override
    {
        // The reverse of SetUp: the application refers to the model and must go before the base
        // fixture takes that down.
        app.reset();
        AppModelFixture::TearDown();
    }

    AppState& state() const { return model->appState(); }
    void open(const char* url) { app->handleOpenURL(QString::fromUtf8(url)); }
    bool signIn() { return signInThroughModel(QStringLiteral("demo-user")); }
    QStringList tabItems() const
    {
        QStringList items;
        // A tab without an item appears as a dash, so the list keeps one entry for each tab.
        for (const MacTab& tab : state().tabs())
            items << tab.itemId.value_or(QStringLiteral("-"));
        return items;
    }

    std::unique_ptr<KeldraMacApp> app;
    QStringList posted;
};

TEST_F(KeldraMacAppTest, LinksThatNeedASignedInUserAreDroppedWhileSignedOut)
{
    // The pending link is shared by the process. Taking it drops whatever an earlier test left
    // behind, which the check for no pending link would otherwise find.
    DigestLink::takePending();
    for (const char* url : {"ai.keldraapp.mac://digest/2024-05-31", "ai.keldraapp.mac://threads/t1?play=briefing",
                            "ai.keldraapp.mac://chat/abc"}) {
        open(url);
        EXPECT_EQ(state().tabs().size(), 1) << url;
    }
    EXPECT_EQ(DigestLink::pending(), std::nullopt);
    EXPECT_EQ(state().account().pendingBriefingThreadId(), std::nullopt);
    EXPECT_TRUE(posted.isEmpty());
    ASSERT_TRUE(signIn());
    EXPECT_EQ(state().tabs().size(), 1) << "nothing is replayed after sign-in";
}

TEST_F(KeldraMacAppTest, DigestThreadAndChatLinksOpenWhatTheyName)
{
    ASSERT_TRUE(signIn());
    // Starts away from home, so that the switch to home can be seen as the link's doing.
    state().navigation().setSelectedSection(MacSection::memories);
    open("ai.keldraapp.mac://digest/2024-05-31?listen=true");
    EXPECT_EQ(state().navigation().selectedSection(), MacSection::home);
    // Taking the link also clears it, which gives the malformed date below a clean start. The
    // second field is false even though the link says listen=true.
    EXPECT_EQ(DigestLink::takePending(), (DigestLink{"2024-05-31", false}));
    EXPECT_EQ(posted, QStringList{DigestLink::requested});

    // The month has one digit where the accepted form has two, so nothing becomes pending.
    open("ai.keldraapp.mac://digest/2024-5-31");
    EXPECT_EQ(DigestLink::pending(), std::nullopt);

    open("ai.keldraapp.mac://threads/t1?play=briefing");
    EXPECT_EQ(state().account().pendingBriefingThreadId(), QStringLiteral("t1"));
    const std::optional<QString> threadTab = state().activeTabId();
    // The same thread without play=briefing clears the briefing asked for before; otherwise it
    // would start on a plain visit.
    open("ai.keldraapp.mac://threads/t1");
    EXPECT_EQ(state().account().pendingBriefingThreadId(), std::nullopt);
    EXPECT_EQ(state().activeTabId(), threadTab) << "the tab showing the thread is selected again";
    EXPECT_EQ(state().activeTab()->section, MacSection::read);
    EXPECT_EQ(state().activeTab()->title, QStringLiteral("Thread"));

    const qsizetype tabs = state().tabs().size();
    state().navigation().setSelectedSection(MacSection::memories);
    // A chat link without an id only selects home and opens no tab.
    open("ai.keldraapp.mac://chat");
    EXPECT_EQ(state().navigation().selectedSection(), MacSection::home);
    EXPECT_EQ(state().tabs().size(), tabs);
    // Only the first piece of the path names the chat; def is ignored.
    open("ai.keldraapp.mac://chat/abc/def");
    EXPECT_EQ(state().activeTab()->itemId, QStringLiteral("abc"));
    EXPECT_EQ(state().activeTab()->section, MacSection::home);
    // The path is split before it is decoded. The escaped slash therefore stays inside the id,
    // giving conv/1 x; decoding first would have cut the id down to conv.
    open("ai.keldraapp.mac://chat/conv%2F1%20x/def");
    EXPECT_EQ(state().activeTab()->itemId, QStringLiteral("conv/1 x")) << "a component is read decoded";

    // Taken after the links that work, so each ignored link must leave this exact list of tabs,
    // titles included.
    const QList<MacTab> before = state().tabs();
    for (const char* ignored : {"https://example.com/chat/abc", "ai.keldraapp.ios://chat/x", "ai.keldraapp.mac://other/x",
                                "ai.keldraapp.mac://email/google%3Amsg"}) {
        open(ignored);
        EXPECT_EQ(state().tabs(), before) << ignored;
    }
}

TEST_F(KeldraMacAppTest, LinkPiecesAndTheSchemeGateCompareAsWritten)
{
    ASSERT_TRUE(signIn());
    DigestLink::takePending();
    state().navigation().setSelectedSection(MacSection::memories);
    const QList<MacTab> before = state().tabs();
    // Each link differs from a working one in the case of its route, its leading piece or its
    // scheme. Memories stays selected because a link that was taken would have moved to home or
    // opened a tab. The chat link is the one refused for its scheme alone.
    for (const char* url : {"ai.keldraapp.mac://Digest/2025-03-14", "ai.keldraapp.mac://DIGEST/2025-03-14",
                            "ai.keldraapp.mac://APP/digest/2025-03-14", "ai.keldraapp.mac://Threads/t1",
                            "ai.keldraapp.mac://OPEN/threads/t1", "AI.KELDRAAPP.MAC://chat/abc",
                            "ai.keldraapp.mac://Chat/abc"}) {
        open(url);
        EXPECT_EQ(state().navigation().selectedSection(), MacSection::memories) << url;
        EXPECT_EQ(state().tabs(), before) << url;
    }
    EXPECT_EQ(DigestLink::pending(), std::nullopt);
    EXPECT_TRUE(posted.isEmpty());

    // The digest and thread links compare their scheme in lower case.
    open("AI.KELDRAAPP.MAC://digest/2025-03-14");
    EXPECT_EQ(DigestLink::takePending(), (DigestLink{"2025-03-14", false}));
    open("Ai.KeldraApp.Mac://threads/t2");
    EXPECT_EQ(state().activeTab()->itemId, QStringLiteral("t2"));
}

TEST_F(KeldraMacAppTest, ProviderCallbacksAreTakenWhetherOrNotSignedIn)
{
    // A static value shared by the process, so it is cleared before the first callback.
    IntegrationService::completedProvider.reset();
    open("ai.keldraapp.mac://oauth/complete?provider=linear");
    EXPECT_EQ(IntegrationService::completedProvider, IntegrationService::IntegrationProvider::linear);
    // The extra path piece does not matter, but the provider is unknown. The value from the
    // callback before must survive and not be cleared or replaced.
    open("ai.keldraapp.mac://oauth/x/complete?provider=unknown");
    EXPECT_EQ(IntegrationService::completedProvider, IntegrationService::IntegrationProvider::linear);
}

TEST_F(KeldraMacAppTest, NewTabTakesItsSectionAndTitleFromTheCurrentSection)
{
    // Each row holds the current section, then the section and title expected of the new tab. Work
    // and email have no new tab of their own kind: work gives a new document, and email falls back
    // to home.
    const std::tuple<MacSection, MacSection, QString> cases[] = {
        {MacSection::home, MacSection::home, "Home"},        {MacSection::memories, MacSection::memories, "Memories"},
        {MacSection::work, MacSection::write, "New Document"}, {MacSection::email, MacSection::home, "Home"},
        {MacSection::debug, MacSection::debug, "Inspector"},
    };
    for (const auto& [current, section, title] : cases) {
        state().navigation().setSelectedSection(current);
        // The overlay is opened again in every pass, so each one also shows that a new tab closes
        // it.
        state().navigation().openSettings();
        app->newTab();
        EXPECT_EQ(state().navigation().settingsSection(), std::nullopt);
        EXPECT_EQ(state().activeTab()->section, section) << title.toStdString();
        EXPECT_EQ(state().activeTab()->title, title);
    }
}

TEST_F(KeldraMacAppTest, TabCommandsWrapAroundAndYieldToTheSettingsOverlay)
{
    MacAppCommands commands(*app);
    QAction* next = commands.action("Next Tab");
    QAction* previous = commands.action("Previous Tab");
    QAction* close = commands.action("Close Tab");
    EXPECT_FALSE(close->isEnabled()) << "one tab and no overlay";
    next->trigger();
    EXPECT_EQ(state().activeTabId(), state().tabs().first().id) << "a single tab reselects itself";

    for (int i = 0; i < 2; ++i)
        app->newTab();
    const QList<MacTab> tabs = state().tabs();
    ASSERT_EQ(tabs.size(), 3);
    // From the last of three tabs, next wraps to the first, and previous from there wraps back to
    // the last.
    state().selectTab(tabs.last().id);
    next->trigger();
    EXPECT_EQ(state().activeTabId(), tabs.first().id);
    previous->trigger();
    EXPECT_EQ(state().activeTabId(), tabs.last().id);

    state().navigation().openSettings();
    next->trigger();
    EXPECT_EQ(state().activeTabId(), tabs.last().id) << "the overlay stops tab cycling";
    // The first trigger is used up by the overlay and leaves all three tabs; only the second
    // closes a tab, leaving two.
    close->trigger();
    EXPECT_EQ(state().navigation().settingsSection(), std::nullopt) << "Close Tab closes only the overlay";
    EXPECT_EQ(state().tabs().size(), 3);
    close->trigger();
    EXPECT_EQ(state().tabs().size(), 2);
}

// A view that claims every key it is offered before the window's shortcuts.
class KeyClaimingView final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    bool event(QEvent* event) override
    {
        // Qt offers a key to the focused widget with this event before it looks at shortcuts.
        // Accepting it makes Qt deliver an ordinary key press instead, so a plain menu shortcut
        // would not fire while this view has focus.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }
};

// Ctrl+W closes the tab whatever the screen does with keys: one that claims them all, or one
// where nothing has focus. A window's last tab stays.
TEST_F(KeldraMacAppTest, CloseTabKeysReachTheWindowWhateverHasFocus)
{
    MacAppCommands commands(*app);
    QWidget window;
    auto* claiming = new KeyClaimingView(&window);
    claiming->setFocusPolicy(Qt::StrongFocus);
    commands.attach(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus and shortcuts depend on the active window, and activation may arrive only through the
    // event loop, so the keys must wait for it.
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; }));
    for (int i = 0; i < 2; ++i)
        app->newTab();
    ASSERT_EQ(state().tabs().size(), 3);

    // Three tabs go to two with the claiming view focused, then to one with nothing focused. The
    // third press finds the last tab and changes nothing.
    claiming->setFocus();
    QTest::keyClick(claiming, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(state().tabs().size(), 2) << "a view that claims every key";
    claiming->clearFocus();
    QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(state().tabs().size(), 1) << "nothing focused";
    claiming->setFocus();
    QTest::keyClick(claiming, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(state().tabs().size(), 1);
}

// Ctrl+Shift+] and Ctrl+Shift+[ step through the tabs from the keyboard, whether the press comes as
// the bracket or as the brace that Shift makes of it (as under X11), and whatever has focus.
TEST_F(KeldraMacAppTest, TabStepKeysReachTheWindowAsTheKeyboardReportsThem)
{
    MacAppCommands commands(*app);
    // The ampersands mark mnemonics and are taken out before comparing. The keys are part of the
    // text, after a tab character.
    EXPECT_EQ(commands.action("Next Tab")->text().remove(u'&'), "Next Tab\tCtrl+Shift+]");
    EXPECT_EQ(commands.action("Previous Tab")->text().remove(u'&'), "Previous Tab\tCtrl+Shift+[");
    QWidget window;
    auto* claiming = new KeyClaimingView(&window);
    claiming->setFocusPolicy(Qt::StrongFocus);
    commands.attach(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; }));
    for (int i = 0; i < 2; ++i)
        app->newTab();
    const QList<MacTab> tabs = state().tabs();
    ASSERT_EQ(tabs.size(), 3);
    // New tabs become active as they open, so the first one is selected again to give the steps
    // below a known start.
    state().selectTab(tabs.first().id);

    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // Each row gives the key, whether the claiming view has focus, and the index of the tab
    // expected next. The rows build on each other: from tab 0 the active index goes 1, 2, 0, 1, 0,
    // 2, 0, 2. Moving or removing a row changes what the later ones must expect.
    const std::tuple<const char*, Qt::Key, bool, int> presses[] = {
        {"brace", Qt::Key_BraceRight, false, 1},          {"brace", Qt::Key_BraceRight, false, 2},
        {"brace, wrapping", Qt::Key_BraceRight, false, 0}, {"bracket", Qt::Key_BracketRight, false, 1},
        {"brace back", Qt::Key_BraceLeft, false, 0},      {"bracket back, wrapping", Qt::Key_BracketLeft, false, 2},
        {"brace, focused view", Qt::Key_BraceRight, true, 0}, {"brace back, focused view", Qt::Key_BraceLeft, true, 2},
    };
    // Qt prints a warning about an ambiguous shortcut when two actions claim the same keys, and
    // then runs neither as usual. The captured output shows whether the bracket and brace forms
    // collide.
    OutputCapture output;
    for (const auto& [what, key, focused, expected] : presses) {
        if (focused)
            claiming->setFocus();
        else
            claiming->clearFocus();
        QTest::keyClick(focused ? static_cast<QWidget*>(claiming) : &window, key, ctrlShift);
        EXPECT_EQ(state().activeTabId(), tabs.at(expected).id) << what;
    }
    EXPECT_TRUE(output.lines().filter(QStringLiteral("Ambiguous")).isEmpty()) << output.lines().join(u'\n').toStdString();

    // The last step left tab 2 active, so without the overlay this press would wrap to tab 0.
    state().navigation().openSettings();
    QTest::keyClick(&window, Qt::Key_BraceRight, ctrlShift);
    EXPECT_EQ(state().activeTabId(), tabs.at(2).id) << "the overlay stops tab cycling";
}

TEST_F(KeldraMacAppTest, SectionCommandsCloseTheOverlayButTheLauncherLeavesIt)
{
    MacAppCommands commands(*app);
    state().navigation().openSettings();
    // Search and Create New only switch the launcher's mode, and the overlay is still open after
    // both.
    commands.action("Search")->trigger();
    EXPECT_EQ(model->launcher()->mode(), LauncherMode::search);
    commands.action("Create New")->trigger();
    EXPECT_EQ(model->launcher()->mode(), LauncherMode::create);
    EXPECT_TRUE(state().navigation().settingsSection());
    const QList<MacTab> tabs = state().tabs();
    commands.action("Memories")->trigger();
    EXPECT_EQ(state().navigation().settingsSection(), std::nullopt);
    EXPECT_EQ(state().navigation().selectedSection(), MacSection::memories);
    EXPECT_EQ(state().tabs(), tabs) << "Memories selects the section; the active tab stays";
    // The overlay is opened again before each section command, since the one before has closed it.
    state().navigation().openSettings();
    commands.action("Home")->trigger();
    EXPECT_EQ(state().navigation().settingsSection(), std::nullopt);
    EXPECT_EQ(state().navigation().selectedSection(), MacSection::home);
    EXPECT_EQ(state().tabs(), tabs);
    state().navigation().openSettings();
    commands.action("Work")->trigger();
    EXPECT_EQ(state().navigation().settingsSection(), std::nullopt);
    EXPECT_EQ(state().navigation().selectedSection(), MacSection::work);
    // Work differs from Memories and Home, which leave the tabs untouched: here the active tab
    // ends up in the write section.
    EXPECT_EQ(state().activeTab()->section, MacSection::write) << "Work shows the section as the sidebar does";
    EXPECT_FALSE(commands.action("Go to Plan")->isEnabled());
}

TEST_F(KeldraMacAppTest, TheViewMenuHoldsTheSectionsThePlanAndSearch)
{
    MacAppCommands commands(*app);
    // The menus are found by position, so a menu added before this one shifts the index.
    // Separators are shown as a dash, which puts their place under test too.
    QStringList entries;
    for (const QAction* action : commands.menus().at(2)->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : QString(action->text()).remove(u'&'));
    EXPECT_EQ(entries, QStringList({"Home", "Memories", "Work", "Go to Plan", "-", "Search", "Find in Keldra"}));
    EXPECT_EQ(commands.action("Go to Plan")->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up));
}

TEST_F(KeldraMacAppTest, EditCommandsActOnTheFocusedFieldAndAreGreyWithoutOne)
{
    MacAppCommands commands(*app);
    QMenu* edit = commands.menus().at(1);
    QWidget window;
    auto* field = new QLineEdit(QStringLiteral("draft"), &window);
    window.show();
    window.activateWindow();
    // A field receives real focus only in an active window, and the edit commands depend on that
    // focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    // The menu is never opened here, so its signal is sent by hand to make the commands look at
    // the focused field again. The same is needed after the focus is cleared, or Paste would keep
    // its earlier state.
    emit edit->aboutToShow();
    ASSERT_TRUE(commands.action("Select All")->isEnabled());
    EXPECT_EQ(commands.action("Select All")->text(), "&Select All\tCtrl+A");
    // The steps depend on each other: Cut needs the selection made by Select All, and Undo then
    // brings back the text that Cut removed.
    commands.action("Select All")->trigger();
    EXPECT_EQ(field->selectedText(), "draft");
    commands.action("Cut")->trigger();
    EXPECT_EQ(field->text(), "");
    commands.action("Undo")->trigger();
    EXPECT_EQ(field->text(), "draft");

    field->clearFocus();
    emit edit->aboutToShow();
    EXPECT_FALSE(commands.action("Paste")->isEnabled()) << "no field to paste into";
}

TEST_F(KeldraMacAppTest, QuittingClosesTheDatabaseWithItsRowsInTheMainFile)
{
    runTask(model->start());
    // Holding the database lets the test ask after the quit whether its queue was closed.
    const std::shared_ptr<AppDatabase> database = signInWithSyncedThread();
    ASSERT_NE(database, nullptr);
    const QString file = DatabaseLocation::filePath(model->authState().accountList().activeAccount()->databaseFolder);
    // The test means something only if rows are still in the log at this point. With an empty log,
    // the later check for a checkpoint would pass without one.
    ASSERT_GT(QFileInfo(file + "-wal").size(), 0) << "the synced rows wait in the write-ahead log";

    // Quit as the user does, through the menu command, and let the main loop end.
    MacAppCommands commands(*app);
    // The zero timer fires once exec has started the loop. A quit triggered before that would have
    // no loop to end.
    QTimer::singleShot(0, commands.action("Quit Keldra"), &QAction::trigger);
    // Turns a program that does not quit into a failed test: after 30 seconds the loop ends with
    // code 1, where exec is expected to return 0.
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(std::chrono::seconds(30));
    OutputCapture output;
    ASSERT_EQ(QCoreApplication::exec(), 0) << "the program did not quit";
    EXPECT_EQ(output.linesStartingWith(QStringLiteral("[TerminationObserver] App will terminate")).size(), 1)
        << "printed at the default logging level";

    EXPECT_TRUE(database->dbQueue()->isClosed());
    EXPECT_FALSE(model->deps()->isActive()) << "the syncs stopped";
    // A missing file also has size 0, so the check holds whether the log was emptied or removed.
    EXPECT_EQ(QFileInfo(file + "-wal").size(), 0) << "checkpointed";
    // The main file alone, without any log beside it, holds the rows.
    QTemporaryDir elsewhere;
    // Copied to another folder because SQLite would also read a log lying beside the file, and
    // that would hide rows missing from the file itself.
    const QString copy = elsewhere.filePath(QStringLiteral("copy.sqlite"));
    ASSERT_TRUE(QFile::copy(file, copy));
    SQLite::Database copied(copy.toStdString(), SQLite::OPEN_READWRITE);
    EXPECT_GT(threadRows(copied), 0);
}

TEST_F(KeldraMacAppTest, ImportsWaitForASignedInUser)
{
    MacAppCommands commands(*app);
    QList<std::optional<ImportKind>> panels;
    int notebookImports = 0;
    // Notes each request for a file panel and answers with an empty list, as if the user had
    // chosen nothing, so no import follows.
    model->imports().setChoose([&](std::optional<ImportKind> kind) {
        panels << kind;
        return QList<QUrl>{};
    });
    model->imports().chooseNotebook = [&] { ++notebookImports; };
    EXPECT_FALSE(commands.action("Import…")->isEnabled());
    EXPECT_FALSE(commands.action("Audio File…")->isEnabled());
    // Calls the application directly, past the disabled menu entries, to show that the import
    // itself also waits for a signed-in user.
    app->importFromMenu(ImportMenuChoice::audio);
    // Lets queued work run before the check; a panel opened from the event loop would otherwise be
    // missed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(panels.isEmpty());

    ASSERT_TRUE(signIn());
    EXPECT_TRUE(commands.action("Jupyter Notebook…")->isEnabled());
    state().navigation().openSettings();
    commands.action("Jupyter Notebook…")->trigger();
    QCoreApplication::processEvents();
    // The notebook goes through its own chooser, so the file panel list stays empty, and the
    // overlay is closed on the way.
    EXPECT_EQ(notebookImports, 1);
    EXPECT_TRUE(panels.isEmpty());
    EXPECT_EQ(state().navigation().settingsSection(), std::nullopt);
}

TEST_F(KeldraMacAppTest, TheLogUserFollowsTheSignedInUser)
{
    ASSERT_TRUE(signIn());
    // Runs the account update to its end before the log user is read, and the same goes for the
    // reset to signed out below.
    runTask(model->authState().updateAccount({.id = QStringLiteral("demo-user")}));
    EXPECT_EQ(RemoteLog::userId(), QStringLiteral("demo-user"));
    runTask(model->authState().resetToSignedOut());
    EXPECT_EQ(RemoteLog::userId(), std::nullopt);
}

TEST_F(KeldraMacAppTest, NotificationTapsWaitingBeforeStartOpenOnceTheHooksAreSet)
{
    PushRegistration& push = PushRegistration::shared();
    // Set before start, as when a tap launches the program: nothing handles the values yet, so
    // they must wait here until start sets the hooks.
    push.pendingThread = ThreadLink{"t9", false};
    push.pendingDraftId = QStringLiteral("d1");
    state().account().setPendingBriefingThreadId(QStringLiteral("old"));
    runTask(model->start());
    EXPECT_EQ(push.pendingThread, std::nullopt);
    // The waiting thread link asks for no briefing, so opening it also clears the old request set
    // above.
    EXPECT_EQ(state().account().pendingBriefingThreadId(), std::nullopt);
    EXPECT_TRUE(tabItems().contains("t9"));
    // Both waiting taps were opened, and the draft is the one left active.
    EXPECT_EQ(state().activeTab()->itemId, QStringLiteral("d1"));
    EXPECT_EQ(state().activeTab()->title, QStringLiteral("Design"));
}

} // namespace
} // namespace keldra::test
