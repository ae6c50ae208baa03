/*
 * Shows the picker for a remote computer in a real widget and checks it through its labels, its
 * menu and its accessible value. The picker reads from RemoteCodebaseDesigns, whose answers come
 * from the fakes, so a test changes a fake or the designs object and then looks at what is on
 * screen. Child widgets are found by object name, and a missing one is itself a result, such as no
 * menu when there are no computers. Work started by showing or clicking finishes in the event
 * loop, so those steps are followed by a wait.
 */
#include "codebase/RemoteDesignFakes.h"
#include "codebase/RemoteWorkerText.h"
#include "codebase/views/RemoteWorkerPicker.h"
#include "support/RunTask.h"
#include "support/ScreenshotLightAndDark.h"
#include "support/TestClock.h"
#include "ui/Palette.h"
#include "ui/PlanButtons.h"
#include "ui/MenuPicker.h"
#include "ui/StatusDot.h"
#include "ui/Symbols.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>


namespace keldra {
namespace {

using test::runTask;
using namespace test::remote_design_fakes;
using namespace std::chrono_literals;

// Builds its own TestClock, so the ages hold because it tells the same time as the fixture's
// clock. A negative value gives a heartbeat in the future.
QString heartbeatBefore(std::chrono::seconds ago)
{
    return timestamp::formatInternetDateTime(test::TestClock().now() - ago);
}

class RemoteWorkerPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context.taskID = QStringLiteral("task-1");
        context.actionID = QStringLiteral("act-1");
        context.kindName = QStringLiteral("design");
    }

    std::unique_ptr<RemoteWorkerPicker> shownPicker()
    {
        auto picker = std::make_unique<RemoteWorkerPicker>(designs, context, clock);
        picker->resize(520, 160);
        picker->show();
        // Runs the events posted by showing, including the start of the first list read.
        QTest::qWait(0);
        return picker;
    }

    // A label that does not exist reads as empty text, so the checks need not tell a removed line
    // from a blank one.
    QString text(QWidget& picker, const QString& name) const
    {
        const auto* label = picker.findChild<QLabel*>(name);
        return label ? label->text() : QString();
    }

    QToolButton* menuButton(QWidget& picker) const { return picker.findChild<QToolButton*>(QStringLiteral("codebase-menu")); }
    // The choice as assistive tools read it: the value of the picker named by its row.
    QString chosen(QWidget& picker) const
    {
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(menuButton(picker));
        EXPECT_EQ(menu->text(QAccessible::Name), QStringLiteral("Codebase"));
        return menu->text(QAccessible::Value);
    }

    // Separators are left out, so an index counts only real entries. The entries are fetched again
    // before each use, because a changed list or choice may rebuild the menu and leave old
    // pointers dangling.
    std::vector<QAction*> entries(QWidget& picker) const
    {
        std::vector<QAction*> shown;
        for (QAction* action : menuButton(picker)->menu()->actions()) {
            if (!action->isSeparator())
                shown.push_back(action);
        }
        return shown;
    }

    test::TestClock clock;
    std::shared_ptr<ListerFake> lister = std::make_shared<ListerFake>();
    std::shared_ptr<StarterFake> starter = std::make_shared<StarterFake>();
    std::shared_ptr<WatcherFake> watcher = std::make_shared<WatcherFake>();
    // The designs object and the clock are members while pickers are locals of the tests, so a
    // picker is gone before the things it was given.
    RemoteCodebaseDesigns designs{{lister, starter, watcher, starter}};
    CodebaseStepContext context;
};

TEST_F(RemoteWorkerPickerTest, AWorkersLineNamesItsCheckoutAndWhenItWasSeen)
{
    // Ages are rounded down to whole units: 90 minutes read as 1 hour.
    CodebaseWorker desk = worker(QStringLiteral("w"), QStringLiteral("Desk"), heartbeatBefore(90min));
    EXPECT_EQ(QStringLiteral("Desk · ") + workerStatusText(desk, clock.now()),
              QStringLiteral("Desk · github.com/acme/shop on main · Seen 1 h ago"));
    desk.lastHeartbeatAt = QStringLiteral("sometime");
    EXPECT_EQ(workerStatusText(desk, clock.now()), QStringLiteral("github.com/acme/shop on main · Seen a while ago"));
    // A computer that is not ready has its last sighting told in a sentence with its name. Without
    // a branch, the "on main" part is left out.
    desk.ready = false;
    desk.repository.branch.reset();
    EXPECT_EQ(workerStatusText(desk, clock.now()), QStringLiteral("github.com/acme/shop · Desk was last seen a while ago"));
    // Being paused takes precedence: `ready` is still false here, but the line no longer mentions
    // when the computer was seen.
    desk.status = QStringLiteral("paused");
    EXPECT_EQ(workerStatusText(desk, clock.now()), QStringLiteral("github.com/acme/shop · Paused"));
    desk.pauseReason = QStringLiteral("checkout_changed");
    EXPECT_EQ(workerStatusText(desk, clock.now()),
              QStringLiteral("github.com/acme/shop · Paused: its checkout changed. Restart `keldra worker serve` there."));

    // The pairs sit on both sides of each change of unit. 119 s is still "just now" and 120 s is 2
    // minutes; 3599 / 60 gives 59 minutes, 86399 / 3600 gives 23 hours, and 172800 / 86400 gives 2
    // days. A heartbeat 30 s ahead of the clock also reads as just now.
    const std::vector<std::pair<std::chrono::seconds, const char*>> ages = {
        {119s, "just now"}, {120s, "2 min ago"}, {3599s, "59 min ago"}, {3600s, "1 h ago"},
        {86399s, "23 h ago"}, {86400s, "1 day ago"}, {172800s, "2 days ago"}, {-30s, "just now"},
    };
    desk = worker(QStringLiteral("w"), QStringLiteral("Desk"), QString());
    for (const auto& [ago, expected] : ages) {
        desk.lastHeartbeatAt = heartbeatBefore(ago);
        EXPECT_TRUE(workerStatusText(desk, clock.now()).endsWith(QLatin1String(expected))) << ago.count();
    }
    // The inserted half second makes the heartbeat 59.5 s old. If the fraction could not be read,
    // the line would end in "a while ago" instead.
    desk.lastHeartbeatAt = timestamp::formatInternetDateTime(clock.now() - 60s).replace(QLatin1String("Z"), QLatin1String(".500Z"));
    EXPECT_TRUE(workerStatusText(desk, clock.now()).endsWith(QLatin1String("just now"))) << "fractions of a second read too";
}

TEST_F(RemoteWorkerPickerTest, TheMenuOffersTheListedComputersAndTheListTellsItsState)
{
    // An empty list, unlike an absent one, means the server answered and knows of no computer.
    lister->list = std::vector<CodebaseWorker>{};
    std::unique_ptr<RemoteWorkerPicker> picker = shownPicker();
    EXPECT_TRUE(QTest::qWaitFor([&] { return lister->calls == 1; }));
    EXPECT_FALSE(menuButton(*picker)) << "no computer, no menu";
    EXPECT_TRUE(text(*picker, QStringLiteral("codebase-list-state")).startsWith(QLatin1String("No computer is connected.")));

    // Changed only in the fake; the picker goes on showing the empty list until a refresh reads
    // this one.
    lister->list = std::vector{worker(QStringLiteral("w-box"), QStringLiteral("Build box"), heartbeatBefore(2h), QStringLiteral("paused")),
                               worker(QStringLiteral("w-desk"), QStringLiteral("Desk"), heartbeatBefore(30s))};
    picker->hide();
    picker->show();
    QTest::qWait(0);
    EXPECT_EQ(lister->calls, 1) << "a list already read is not read again on showing";
    EXPECT_FALSE(menuButton(*picker)) << "shown from the list as it was read";
    // Selects an ID that is not in the list, to be found missing by the refresh that follows.
    designs.select(QStringLiteral("w-gone"), context.stepKey());
    runTask(designs.refreshWorkers());
    ASSERT_TRUE(menuButton(*picker));
    EXPECT_EQ(chosen(*picker), QStringLiteral("None")) << "a chosen computer missing from the list";
    std::vector<QAction*> shown = entries(*picker);
    // The four entries are None, the two computers and the refresh command.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0]->text(), QStringLiteral("None"));
    // The value says None, but the entry is unchecked: the missing computer is still the stored
    // choice, and None has not been picked.
    EXPECT_FALSE(shown[0]->isChecked());
    // The fake lists the build box first, so Desk in front shows that the menu sorts by heartbeat,
    // 30 seconds against 2 hours.
    EXPECT_EQ(shown[1]->text(), QStringLiteral("Desk · github.com/acme/shop on main · Seen just now")) << "newest heartbeat first";
    EXPECT_FALSE(shown[2]->isEnabled()) << "a paused computer cannot be chosen";
    EXPECT_EQ(shown[3]->text(), QStringLiteral("Refresh Computers"));

    shown[1]->trigger();
    EXPECT_EQ(designs.selections().at(context.stepKey()), QStringLiteral("w-desk"));
    EXPECT_EQ(chosen(*picker), QStringLiteral("Desk"));
    // The choice is in the primary ink, followed by the up-down chevron in the faint ink.
    auto* label = static_cast<MenuPicker*>(menuButton(*picker));
    EXPECT_EQ(label->text(), QStringLiteral("Desk"));
    EXPECT_EQ(label->markColour(), Palette::faintInk());
    EXPECT_EQ(label->palette().color(QPalette::ButtonText), Palette::ink());
    entries(*picker)[3]->trigger();
    // The third read: the first came from showing the row, the second from the direct refresh, the
    // third from this menu entry. It needs the event loop, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return lister->calls == 3; }));
    entries(*picker)[0]->trigger();
    // Picking None removes the stored choice rather than storing an empty one.
    EXPECT_FALSE(designs.selections().contains(context.stepKey()));

    struct Row {
        std::function<void()> arrange;
        const char* shown;
    };
    // The rows run in order and build on each other: the list is still absent in the second, but
    // the fake throws its failure first, so the timeout is what shows.
    const std::vector<Row> rows = {
        {[&] { lister->list.reset(); }, "Codebase designs aren't available on this server."},
        {[&] { lister->failure = std::make_exception_ptr(APIError::timeout()); },
         "Couldn't list your computers: The request timed out. Please try again."},
    };
    for (const Row& row : rows) {
        row.arrange();
        runTask(designs.refreshWorkers());
        EXPECT_EQ(text(*picker, QStringLiteral("codebase-list-state")), QString::fromUtf8(row.shown));
    }
}

// What the list read while the row was on screen lands only if the row is still there.
TEST_F(RemoteWorkerPickerTest, ARowThatLeftTheScreenDropsTheListItWasReading)
{
    using Workers = RemoteCodebaseDesigns::Workers;
    lister->list = std::vector{worker(QStringLiteral("w-desk"), QStringLiteral("Desk"), heartbeatBefore(30s))};
    // The unstarted timer holds the request open, so the row can be hidden while its list is still
    // on the way.
    lister->gate = std::make_unique<QTimer>();
    lister->gate->setSingleShot(true);
    std::unique_ptr<RemoteWorkerPicker> picker = shownPicker();
    ASSERT_EQ(lister->calls, 1);
    picker->hide();
    // Lets the held request answer on the next pass of the event loop, when the row is already
    // hidden.
    lister->gate->start(0);
    // Waits until the fake has really answered; otherwise the Loading state below would prove only
    // that nothing had arrived yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lister->answers == 1; }));
    // Only now has the coroutine finished with the timer. Without a gate, the next read answers at
    // once.
    lister->gate.reset();
    // Still Loading, because the dropped answer was not stored as a list or as a failure. That is
    // why showing the row again reads once more.
    EXPECT_TRUE(std::holds_alternative<Workers::Loading>(designs.workers().value));

    // Shown again, the list is still to be read, and this time it lands.
    picker->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return menuButton(*picker) != nullptr; }));
    EXPECT_EQ(lister->calls, 2);
}

TEST_F(RemoteWorkerPickerTest, ARunningDesignShowsItsLineAndStopsOnRequest)
{
    lister->list = std::vector{worker(QStringLiteral("w-desk"), QStringLiteral("Desk"), heartbeatBefore(40s))};
    // The list is loaded before the picker exists, so the menu is there as soon as the row is
    // shown.
    runTask(designs.refreshWorkers());
    designs.select(QStringLiteral("w-desk"), context.stepKey());
    std::unique_ptr<RemoteWorkerPicker> picker = shownPicker();
    const CodebaseDraftStart started = runTask(designs.startDraft(context));
    // Points into `started`, which therefore has to stay alive for the rest of the test.
    const auto* start = std::get_if<CodebaseDraftStart::Started>(&started.value);
    ASSERT_TRUE(start);
    EXPECT_FALSE(menuButton(*picker)->isEnabled()) << "no other computer while the design runs";
    EXPECT_EQ(text(*picker, QStringLiteral("codebase-summary")), QStringLiteral("Checking the code…"));
    // Stop appears with the first update from the run, not with the start itself.
    EXPECT_FALSE(picker->findChild<PlanSecondaryButton*>(QStringLiteral("codebase-stop")));
    EXPECT_TRUE(text(*picker, QStringLiteral("codebase-leave-note")).startsWith(QLatin1String("This usually takes about 10 minutes.")));

    WorkflowProgressData reading = stage("reading_code");
    reading.asked = 5;
    reading.answered = 2;
    watcher->report(start->assetID, {QStringLiteral("processing"), reading});
    EXPECT_EQ(text(*picker, QStringLiteral("codebase-summary")), QStringLiteral("Checking the code (2 of 5 answered)…"));
    auto* stop = picker->findChild<PlanSecondaryButton*>(QStringLiteral("codebase-stop"));
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->accessibleName(), QStringLiteral("Stop"));
    // Lets the layout settle after the new line and button, since the positions below are read
    // from real geometry.
    QTest::qWait(0);
    // The row sits on the summary's first baseline: the dot's square ends on it.
    const auto* summary = picker->findChild<QLabel*>(QStringLiteral("codebase-summary"));
    const auto* dot = picker->findChild<StatusDot*>();
    ASSERT_TRUE(summary && dot);
    // The first baseline lies one font ascent below the top of the label's contents. Both
    // positions are mapped to the picker, because label and dot may have different parents.
    const int baseline = summary->mapTo(picker.get(), summary->contentsRect().topLeft()).y()
                         + QFontMetrics(summary->font()).ascent();
    EXPECT_EQ(dot->mapTo(picker.get(), QPoint(0, dot->height())).y(), baseline);
    test::screenshotsLightAndDark(*picker, QStringLiteral("remote-worker-picker"));

    starter->cancelFails = true;
    stop->click();
    // The click starts an asynchronous cancellation, so its problem line appears only after the
    // event loop has run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !text(*picker, QStringLiteral("codebase-problem")).isEmpty(); }));
    EXPECT_EQ(text(*picker, QStringLiteral("codebase-problem")), RemoteCodebaseDesigns::stopFailedMessage);
    EXPECT_EQ(starter->cancelled, std::vector{start->assetID});

    // The end arrives although the stop failed. The row then gives up its summary and lets the
    // user choose a computer again.
    watcher->report(start->assetID, {QStringLiteral("done"), std::nullopt});
    EXPECT_TRUE(text(*picker, QStringLiteral("codebase-summary")).isEmpty()) << "a finished line is the step's to show";
    EXPECT_TRUE(menuButton(*picker)->isEnabled());
}

} // namespace
} // namespace keldra
