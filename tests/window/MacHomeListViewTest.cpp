/*
 * Drives the home list screen through its shared models, its named child widgets and a test
 * server, and checks what it shows. Most tests set the state of the shared Threads model directly
 * and read the view's content at once; the later ones sign in and wait for loads, account switches
 * and synced rows. The lens lives in the defaults and the Thread scope in the active tab, so both
 * outlast a single view. Appearance is a process-wide override, which the tests that change it
 * reset when they end.
 */
#include "support/MainWindowFixture.h"

#include "app/AccountState.h"
#include "app/MacTabSession.h"
#include "core/Defaults.h"
#include "core/Detached.h"
#include "home/HomeLens.h"
#include "home/HomeListLoader.h"
#include "home/HomeViewModel.h"
#include "home/views/MacHomeListBody.h"
#include "home/views/MacHomeListModel.h"
#include "home/views/MacHomeListView.h"
#include "home/views/MacHomeTimeView.h"
#include "threads/ArchivedThreadsModel.h"
#include "threads/ThreadTabState.h"
#include "threads/ThreadsViewModel.h"
#include "threads/views/ThreadRefreshConfirmationView.h"
#include "support/MouseEvents.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/MacRefreshButton.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QAccessible>
#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QListView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

namespace keldra::test {
namespace {

class MacHomeListViewTest : public MainWindowFixture {
protected:
    Defaults& userDefaults() const { return model->viewEnvironment().defaults; }
    // This is the instance the view itself follows, so a value set here changes the view's content
    // without a server.
    ThreadsViewModel& threads() const { return ThreadsViewModel::shared(app()); }

    MacHomeListView& showHome() { return show<MacHomeListView>(QSize(360, 600)); }

    // ASSERT_NE leaves just this helper, not the calling test: with a wrong name the failure is
    // recorded and the test runs on without the click.
    static void click(MacHomeListView& view, const QString& name)
    {
        auto* button = view.findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
    }

    // Runs the widget's fade to its end; false when none is running.
    static bool finishFade(QWidget& widget)
    {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget.graphicsEffect());
        if (!effect)
            return false;
        // Fades replaced by a newer one stay children until deleted.
        for (auto* fade : effect->findChildren<QPropertyAnimation*>()) {
            if (fade->state() == QAbstractAnimation::Running) {
                // Jumping to the end sets the final value, stops the animation and emits finished
                // before this call returns, so the view's follow-up, such as hiding the list, is
                // done by then. The loop is left at once because that follow-up can remove the
                // effect, and with it the fades still in the list.
                fade->setCurrentTime(fade->duration());
                return true;
            }
        }
        return false;
    }

    // Tracks made here differ by id alone; the title is fixed.
    static ThreadTrack track(const QString& id)
    {
        ThreadTrack made;
        made.id = id;
        made.title = QStringLiteral("Quarterly plan");
        return made;
    }
};

// The stored text must match a lens name exactly: "week" gives the week lens, while "Week" falls
// back to the list. Day and week are two lenses over the same kind of content, the time view.
TEST_F(MacHomeListViewTest, TheLensIsReadFromTheDefaultsAndADamagedValueShowsTheList)
{
    struct Case {
        std::optional<QString> stored;
        HomeLens lens;
        MacHomeListView::Content content;
    };
    const Case cases[] = {
        {std::nullopt, HomeLens::list, MacHomeListView::Content::list},
        {"list", HomeLens::list, MacHomeListView::Content::list},
        {"day", HomeLens::day, MacHomeListView::Content::timeView},
        {"week", HomeLens::week, MacHomeListView::Content::timeView},
        {"Week", HomeLens::list, MacHomeListView::Content::list},
        {"", HomeLens::list, MacHomeListView::Content::list},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("none").toStdString());
        // A missing key is a case of its own, so the value left by an earlier round has to be
        // removed rather than overwritten with a default.
        if (c.stored)
            userDefaults().setString(QLatin1String(home_lens::defaultsKey), *c.stored);
        else
            userDefaults().remove(QLatin1String(home_lens::defaultsKey));
        MacHomeListView& view = showHome();
        EXPECT_EQ(view.lens(), c.lens);
        EXPECT_EQ(view.content(), c.content);
        // The segment's name ends in the lens's raw value. For the stored "Week" this looks up
        // home-lens-list, so the control has to show the fallback and not stay without a choice.
        auto* segment = view.findChild<QAbstractButton*>(QStringLiteral("home-lens-") + home_lens::toRaw(c.lens));
        EXPECT_TRUE(segment->isChecked());
    }
}

TEST_F(MacHomeListViewTest, ChoosingALensStoresItAndEachGrainGetsAFreshTimeView)
{
    MacHomeListView& view = showHome();
    click(view, QStringLiteral("home-lens-day"));
    EXPECT_EQ(userDefaults().string(QLatin1String(home_lens::defaultsKey)), QStringLiteral("day"));
    // Valid until the lens changes: the view then puts another time view, or none, in its place,
    // so `day` is not used after the next lens click.
    MacHomeTimeView* day = view.timeView();
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->grain(), HomeTimeGrain::day);
    const QDate today = day->anchorDay();
    day->showNext();
    EXPECT_EQ(day->anchorDay(), today.addDays(1));
    day->showToday();
    EXPECT_EQ(day->anchorDay(), today);

    click(view, QStringLiteral("home-lens-week"));
    EXPECT_EQ(userDefaults().string(QLatin1String(home_lens::defaultsKey)), QStringLiteral("week"));
    ASSERT_NE(view.timeView(), nullptr);
    EXPECT_EQ(view.timeView()->grain(), HomeTimeGrain::week);
    // Qt counts weekdays from Monday as 1, and six days on is Sunday, for example 24 to 30 March.
    EXPECT_EQ(view.timeView()->firstDay().dayOfWeek(), 1);
    EXPECT_EQ(view.timeView()->lastDay(), view.timeView()->firstDay().addDays(6));

    click(view, QStringLiteral("home-lens-list"));
    EXPECT_EQ(view.content(), MacHomeListView::Content::list);
    EXPECT_EQ(view.timeView(), nullptr);
    // The counter rises with clicks on retry and refresh, as later tests show, so zero means that
    // no lens click was taken for a reload.
    EXPECT_EQ(view.loadRequestID(), 0) << "changing the lens loads nothing";

    // A screen reader toggles a segment rather than clicking it.
    QAccessibleInterface* segment = QAccessible::queryAccessibleInterface(
        view.findChild<QAbstractButton*>(QStringLiteral("home-lens-day")));
    // actionInterface() is null for an element that offers no actions.
    ASSERT_TRUE(segment && segment->actionInterface());
    // Qt's toggle action flips the checked state, which emits toggled but not clicked. A view that
    // listened to clicked alone would stay on the list here.
    segment->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(view.lens(), HomeLens::day);
    ASSERT_NE(view.timeView(), nullptr);
}

TEST_F(MacHomeListViewTest, TheListFadesInWhenItComesAndOutBeforeItGoes)
{
    MacHomeListView& view = showHome();
    QWidget& list = *view.listBody();
    ASSERT_TRUE(list.isVisible());
    // Turns motion on whatever the platform prefers. With reduced motion the content switches
    // without a fade, and finishFade would find nothing to finish.
    MotionPreference::shared().setOverride(false);

    threads().setIsLoading(true);
    // content() names the new state at once, while the widget that is leaving stays visible until
    // its fade ends.
    EXPECT_EQ(view.content(), MacHomeListView::Content::placeholder);
    EXPECT_TRUE(list.isVisible()) << "the list stays while it fades out";
    ASSERT_TRUE(finishFade(list));
    EXPECT_FALSE(list.isVisible());

    // The load is still marked as running, yet having a Thread is enough to bring the list back.
    threads().setThreads({track(QStringLiteral("t1"))});
    EXPECT_TRUE(list.isVisible()) << "the list comes at once and fades in";
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(list.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_LT(effect->opacity(), 1);
    ASSERT_TRUE(finishFade(list));
    EXPECT_EQ(list.graphicsEffect(), nullptr) << "a shown list keeps no effect";

    MotionPreference::shared().setOverride(true);
    // isLoading has been true since the first step, so taking the Threads away leads back to the
    // placeholder and the list has to go.
    threads().setThreads({});
    EXPECT_FALSE(list.isVisible()) << "with less motion the content switches at once";
    EXPECT_FALSE(finishFade(list));
}

TEST_F(MacHomeListViewTest, TheLensSegmentsSitJoinedInOneSmallControl)
{
    MacHomeListView& view = showHome();
    // A default QRect is not valid, so the first segment has nothing to be compared with.
    QRect previous;
    for (const char* name : {"home-lens-list", "home-lens-day", "home-lens-week"}) {
        SCOPED_TRACE(name);
        const QWidget* segment = view.findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(segment, nullptr);
        EXPECT_LE(segment->height(), 24);
        if (previous.isValid()) {
            // QRect::right() is left + width - 1. A segment at 0 that is 40 wide has right 39, so
            // its neighbour must start at 40; a gap or an overlap of one pixel fails.
            EXPECT_EQ(segment->geometry().left(), previous.right() + 1);
            EXPECT_EQ(segment->geometry().top(), previous.top());
        }
        previous = segment->geometry();
    }
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EXPECT_FALSE(isBlank(takeScreenshot(view, dark ? "home-lens-dark" : "home-lens-light")));
    }
    // The override is shared by the whole process and would otherwise carry over into later tests.
    Appearance::shared().setOverride(std::nullopt);
}

// The steps pin down which state wins. Without Threads, a load shows the placeholder and a failure
// shows the error; with at least one Thread the list stays, whether a load is running or an error
// is still set.
TEST_F(MacHomeListViewTest, ContentFollowsTheThreadsListAndKeepsAListWhileItLoadsOrFails)
{
    MacHomeListView& view = showHome();
    threads().setIsLoading(true);
    EXPECT_EQ(view.content(), MacHomeListView::Content::placeholder);

    // The error is set before the load ends, so the view goes straight from the placeholder to the
    // error.
    threads().setError(QStringLiteral("The network connection was lost."));
    threads().setIsLoading(false);
    EXPECT_EQ(view.content(), MacHomeListView::Content::error);
    QWidget* error = view.findChild<QWidget*>(QStringLiteral("home-error"));
    ASSERT_TRUE(error->isVisible());
    QStringList texts;
    for (const QLabel* label : error->findChildren<QLabel*>())
        texts << label->text();
    // The comparison covers number and order: exactly two labels, the heading before the message.
    EXPECT_EQ(texts, (QStringList{"Failed to load", "The network connection was lost."}));
    saveScreenshot(view, QStringLiteral("home-list-failed"));
    click(view, QStringLiteral("home-retry"));
    click(view, QStringLiteral("home-retry"));
    EXPECT_EQ(view.loadRequestID(), 2) << "one request per click";

    // The error has not been cleared, so the list appears because the Threads outrank it.
    threads().setThreads({track(QStringLiteral("t1"))});
    EXPECT_EQ(view.content(), MacHomeListView::Content::list) << "a failure with Threads keeps them";
    threads().setIsLoading(true);
    EXPECT_EQ(view.content(), MacHomeListView::Content::list) << "a later load keeps them too";
    EXPECT_TRUE(view.listBody()->isVisible());
    EXPECT_TRUE(view.findChild<MacRefreshButton*>(QStringLiteral("home-refresh"))->isLoading());
    // The button takes the click even while it shows a running load, which moves the counter from
    // 2 to 3.
    view.findChild<MacRefreshButton*>(QStringLiteral("home-refresh"))->click();
    EXPECT_EQ(view.loadRequestID(), 3);
}

// The header's menu symbol and the failure's text keep their palette entries in both appearances.
TEST_F(MacHomeListViewTest, TheMenuSymbolAndTheFailureTextFollowTheAppearance)
{
    MacHomeListView& view = showHome();
    threads().setError(QStringLiteral("The network connection was lost."));
    QLabel* errorText = nullptr;
    for (QLabel* label : view.findChild<QWidget*>(QStringLiteral("home-error"))->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("The network connection was lost."))
            errorText = label;
    ASSERT_NE(errorText, nullptr);
    auto* more = view.findChild<QToolButton*>(QStringLiteral("home-more"));
    ASSERT_NE(more, nullptr);
    // QIcon has no equality operator, so both icons are rendered at the same size and compared
    // pixel by pixel.
    const auto image = [](const QIcon& icon) { return icon.pixmap(QSize(14, 14)).toImage(); };
    // Both rounds use the same view, so the second one proves that existing widgets are recoloured
    // and not merely built in the right colour.
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Appearance::shared().setOverride(dark);
        // Palette answers for the appearance in force, so the expected colour has to be read after
        // the override is set.
        EXPECT_EQ(errorText->palette().color(QPalette::WindowText), Palette::secondaryLabel());
        EXPECT_EQ(image(more->icon()), image(Symbols::icon(QStringLiteral("ellipsis"), 14, Palette::mutedInk())));
    }
    Appearance::shared().setOverride(std::nullopt);
}

// The scope is stored with the tab and not in the view. It reads resolved on the tab, all once no
// tab is active, and resolved again when the tab returns; the archived choice made in between has
// no tab to go to and is dropped.
TEST_F(MacHomeListViewTest, TheScopeIsTheActiveTabsAndAllWithoutOne)
{
    MacHomeListView& view = showHome();
    const std::optional<QString> tab = app().activeTabId();
    ASSERT_TRUE(tab);
    view.setThreadScope(MacThreadScope::resolved);
    EXPECT_EQ(view.threadScope(), MacThreadScope::resolved);

    app().setActiveTabId(std::nullopt);
    EXPECT_EQ(view.threadScope(), MacThreadScope::all);
    view.setThreadScope(MacThreadScope::archived);
    EXPECT_EQ(view.threadScope(), MacThreadScope::all);

    app().setActiveTabId(tab);
    EXPECT_EQ(view.threadScope(), MacThreadScope::resolved) << "choosing without a tab changed nothing";
}

TEST_F(MacHomeListViewTest, RefreshThreadsIsOfferedOnlyWhileNoReindexRunsAndConfirmsFirst)
{
    MacHomeListView& view = showHome();
    auto* refreshThreads = view.findChild<QAction*>(QStringLiteral("home-refresh-threads"));
    ASSERT_NE(refreshThreads, nullptr);
    EXPECT_TRUE(refreshThreads->isEnabled());
    threads().setIsReindexing(true);
    EXPECT_FALSE(refreshThreads->isEnabled());
    threads().setIsReindexing(false);
    EXPECT_TRUE(refreshThreads->isEnabled());

    refreshThreads->trigger();
    // The sheet opens some time after the action, so the test has to wait for it instead of
    // checking at once.
    ASSERT_TRUE(waitUntil([&] { return view.showRefreshConfirmation(); }));
    auto* sheet = view.findChild<ThreadRefreshConfirmationView*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->choice(), ThreadRefreshChoice::latest);
    QStringList texts;
    for (const QLabel* label : sheet->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Details are unavailable right now. You can still continue."))
        << "no status still opens the sheet, without details";
    EXPECT_TRUE(sheet->findChild<QPushButton*>(QStringLiteral("thread-refresh-continue"))->isEnabled());
    sheet->findChild<QPushButton*>(QStringLiteral("thread-refresh-cancel"))->click();
    EXPECT_FALSE(view.showRefreshConfirmation());

    refreshThreads->trigger();
    ASSERT_TRUE(waitUntil([&] { return view.showRefreshConfirmation(); }));
    // The cancelled sheet can remain a child of the view until its deferred deletion runs.
    // Flushing that first makes findChild return the sheet just opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closes the top-level window around the sheet, a path that does not pass through the cancel
    // button.
    view.findChild<ThreadRefreshConfirmationView*>()->window()->close();
    EXPECT_FALSE(view.showRefreshConfirmation()) << "closing the sheet by the system also ends it";
}

TEST_F(MacHomeListViewTest, AnActionErrorIsShownAtOnceAndOkClearsIt)
{
    // The error is set before the view exists, so no change signal reaches the view; it has to
    // read the current value when it is created.
    threads().setActionError(QStringLiteral("Couldn't archive the Thread."));
    MacHomeListView& view = showHome();
    auto* alert = view.findChild<QMessageBox*>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), "Couldn't update the Thread");
    // Both stand in the box, whether or not a window manager shows the window title.
    EXPECT_EQ(alert->text(), "Couldn't update the Thread");
    EXPECT_EQ(alert->informativeText(), "Couldn't archive the Thread.");
    // The alert already open takes over the new message, so the pointer found above stays in use.
    // The tags show whether the text would be read as markup.
    threads().setActionError(QStringLiteral("Couldn't move the <b>Thread</b>."));
    EXPECT_EQ(alert->informativeText(), "Couldn't move the <b>Thread</b>.");
    // Qt's own object name for the label behind informativeText().
    const auto* message = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->textFormat(), Qt::PlainText) << "the message is shown verbatim";
    alert->button(QMessageBox::Ok)->click();
    EXPECT_EQ(threads().actionError(), std::nullopt);

    view.setRenameTarget(track(QStringLiteral("t1")), QStringLiteral("Quarterly plan"));
    auto* rename = view.findChild<QDialog*>(QStringLiteral("home-rename-dialog"));
    ASSERT_NE(rename, nullptr);
    // reject() is also what Escape leads to in a QDialog, so this stands for every such way of
    // dismissing it.
    rename->reject();
    EXPECT_EQ(view.renameTarget(), std::nullopt) << "dismissing clears the target";
}

TEST_F(MacHomeListViewTest, TheFirstLoadRecordsTheAccountAndEachRefreshForcesAnother)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    const std::optional<QString> key = auth().accountList().activeKey;
    const auto bootstraps = [this] { return server->requests("GET", "/api/private/mobile/bootstrap").size(); };
    // Requests made while signing in are dropped here, so the counts below start with this view's
    // own load.
    server->clearRequests();
    MacHomeListView& view = showHome();
    ASSERT_TRUE(waitUntil([&] { return app().account().homeLoadedAccount() == key; }));
    EXPECT_EQ(bootstraps(), 1u);
    EXPECT_EQ(HomeViewModel::shared(app()).profile()->email, QStringLiteral("demo@keldra.local"));

    view.findChild<MacRefreshButton*>(QStringLiteral("home-refresh"))->click();
    ASSERT_TRUE(waitUntil([&] { return bootstraps() == 2u; })) << "a refresh forces the loaded home model";
    // The server counts a request on arrival, before its answer is applied. Waiting for the load
    // to end keeps the screenshots from showing a half-finished refresh.
    ASSERT_TRUE(waitUntil([&] { return !HomeViewModel::shared(app()).isBootstrapLoadInFlight(); }));
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        saveScreenshot(view, dark ? QStringLiteral("home-list-dark") : QStringLiteral("home-list-light"));
    }
    Appearance::shared().setOverride(std::nullopt);
}

TEST_F(MacHomeListViewTest, SwitchingTheAccountReloadsTheHomeForTheNewAccount)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    // The second sign-in keeps the first account: it stays at index 0 while the new one becomes
    // active.
    ASSERT_TRUE(signInThroughModel(QLatin1String(secondUser), true));
    const QString first = auth().accountList().accounts.at(0).key;
    const std::optional<QString> second = auth().accountList().activeKey;
    MacHomeListView& view = showHome();
    ASSERT_TRUE(waitUntil([&] { return app().account().homeLoadedAccount() == second; }));
    EXPECT_EQ(HomeViewModel::shared(app()).profile()->email, QStringLiteral("second@keldra.local"));

    ASSERT_TRUE(runTask(auth().switchAccount(first)));
    ASSERT_TRUE(waitUntil([&] { return app().account().homeLoadedAccount() == first; }));
    EXPECT_EQ(HomeViewModel::shared(app()).profile()->email, QStringLiteral("demo@keldra.local"))
        << "the loaded home model is loaded again, forced";
    // The reload after a switch does not go through the refresh counter, which stays at zero.
    EXPECT_EQ(view.loadRequestID(), 0);
}

// A home load that went on after its screen stopped it, or after the active account changed,
// used to hand the old account's profile to the sign-in state, which wrote it into the account
// active by then.
TEST_F(MacHomeListViewTest, AHomeLoadThatEndsForAnotherAccountLeavesThatAccountAlone)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    ASSERT_TRUE(signInThroughModel(QLatin1String(secondUser), true));
    // A copy, so the whole record can be compared at the end, after the switch.
    const Account first = auth().accountList().accounts.at(0);
    ASSERT_NE(auth().accountList().activeKey, first.key);

    HomeListLoader loader(model->viewEnvironment());
    // The delay holds the answer back for three seconds, which leaves time to switch accounts
    // while the load is on its way. The answer itself still succeeds, as the profile check below
    // shows.
    server->failNext("GET", "/api/private/mobile/bootstrap", {.delay = std::chrono::milliseconds(3000)});
    QCoro::Task<void> run = loader.homeLoad(loader.homeLoadIdentity(), Bound(&loader));
    // Stopping the loader does not cancel the running task; it goes on and ends after the switch,
    // which is the case under test.
    loader.stop();
    ASSERT_TRUE(waitUntil([&] { return !server->requests("GET", "/api/private/mobile/bootstrap").empty(); }));
    ASSERT_TRUE(runTask(auth().switchAccount(first.key)));
    // Runs the load to its end, so that anything it would write on completion has happened before
    // the checks.
    runTask(std::move(run));

    EXPECT_EQ(HomeViewModel::shared(app()).profile()->email, QStringLiteral("second@keldra.local"))
        << "the load did bring the second account's profile";
    EXPECT_EQ(auth().accountList().account(first.key), first);
    // The load began for one account and ended under another, so neither is recorded as loaded.
    EXPECT_EQ(app().account().homeLoadedAccount(), std::nullopt);
}

// The signed-in account's Threads arrive through sync into the local table and from there into the
// list; the archived ones come from the backend; a click opens one in the active tab.
TEST_F(MacHomeListViewTest, ListsTheSyncedThreadsAndTheArchivedOnesAndOpensOne)
{
    server->seedDemoShapes("demo-user");
    ASSERT_TRUE(signInWithSyncedThread());
    MacHomeListView& view = showHome();
    auto& body = *view.findChild<MacHomeListBody*>();
    ASSERT_TRUE(waitUntil([&] { return !threads().threads().empty(); }));
    EXPECT_EQ(view.content(), MacHomeListView::Content::list);
    const auto& rows = body.model().rows();
    ASSERT_TRUE(std::holds_alternative<HomeSectionRow>(rows.front())) << "grouped under section headers";
    const auto first = std::find_if(rows.begin(), rows.end(),
                                    [](const HomeListRow& row) { return std::holds_alternative<HomeThreadRow>(row); });
    ASSERT_NE(first, rows.end());
    // Copied, because `rows` refers to the model's live list, which can change as soon as events
    // run.
    const ThreadTrack opened = *std::get<HomeThreadRow>(*first).track;
    saveScreenshot(view, QStringLiteral("home-list-synced"));

    // From the id to the row, to the index, to the rectangle. visualRect() is in viewport
    // coordinates, so the mouse events go to the viewport and not to the list view.
    const QRect row = body.listView()->visualRect(body.model().index(body.model().rowOf(opened.id)));
    sendMouse(*body.listView()->viewport(), QEvent::MouseButtonPress, row.center());
    sendMouse(*body.listView()->viewport(), QEvent::MouseButtonRelease, row.center());
    ASSERT_TRUE(app().activeTab());
    EXPECT_EQ(app().activeTab()->itemId, opened.id);

    ArchivedThreadsModel& archived = ArchivedThreadsModel::shared(app());
    ASSERT_TRUE(waitUntil([&] { return !archived.items().empty(); }));
    // Writes the scope into the active tab's session, the place the view takes it from, instead of
    // going through the view.
    app().activeTabSession()->state<ThreadTabState>().setHomeThreadScope(MacThreadScope::archived);
    // Row 0 is the digest card, so the first archived Thread stands in row 1.
    EXPECT_EQ(body.model().rowOf(archived.items().front().id), 1) << "right under the digest card";
}

} // namespace
} // namespace keldra::test
