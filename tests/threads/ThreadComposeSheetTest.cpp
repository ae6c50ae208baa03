/*
 * Drives the compose sheet, its other-actions page and the callbacks behind them, from a button
 * click to the effect it has. The widget tests feed a model a fixed reply, hand the view callbacks
 * that record their calls, and find its parts by object name, so a renamed widget breaks them. The
 * callback tests pass logging or model-backed screen hooks to ThreadComposeCallbacks::make and
 * check which effects follow and in what order. Callbacks are coroutines for the most part, so
 * tests finish them with runTask or waitUntil, and a Gate keeps one suspended where the busy state
 * itself is checked.
 */
#include "FixedThreadFetcher.h"
#include "support/OutputCapture.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "threads/ThreadComposeCallbacks.h"
#include "threads/views/MailRows.h"
#include "threads/views/ThreadComposeSheet.h"
#include "threads/views/ThreadFeedbackView.h"
#include "threads/views/ThreadOtherActionsView.h"
#include "ui/Palette.h"

#include <sandcell/NextTimeout.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

using Placement = ThreadDetailViewModel::Placement;

// An unset role matters to the suggestion-order test, where such actions are listed ahead of the
// "alternative" one. A capabilityId matters to the other-actions page, which leaves out the
// catalogue entry that a suggestion already offers.
APIRecommendedAction recommended(const QString& id, const QString& title, std::optional<QString> role = std::nullopt,
                                 std::optional<QString> capabilityId = std::nullopt)
{
    APIRecommendedAction action;
    action.id = id;
    action.title = title;
    action.role = std::move(role);
    action.capabilityId = std::move(capabilityId);
    return action;
}

// A model loaded with one reply.
std::unique_ptr<ThreadDetailViewModel> loadedModel(ThreadDetailResponse reply, QString title = QStringLiteral("Budget"))
{
    // Overwrites any id the caller set, so that the reply and the model agree on the same thread.
    reply.id = QStringLiteral("thr-1");
    auto model = std::make_unique<ThreadDetailViewModel>(QStringLiteral("thr-1"), ThreadDetailViewModel::Shell{title},
                                                         std::make_shared<FixedThreadFetcher>(std::move(reply)));
    // Runs the load to its end here, so that callers can read the placement and build a sheet at
    // once without waiting.
    runTask(model->load(true));
    return model;
}

// Builds a reply that the model reads back as the given placement. Archived has no list section of
// its own: it falls through to the resolved section, and only the archived flag tells the two
// apart.
ThreadDetailResponse placed(Placement placement)
{
    ThreadDetailResponse reply;
    reply.listSection = placement == Placement::action     ? ThreadListSection::action
                        : placement == Placement::other    ? ThreadListSection::other
                                                           : ThreadListSection::resolved;
    reply.archived = placement == Placement::archived;
    return reply;
}

// Holds an awaited callback until the test releases it.
struct Gate {
    // Zero-length and single-shot: release() only arms the timer, and the waiter resumes later
    // from the event loop, not inside release(). A test must therefore spin the loop with
    // waitUntil or runTask before it checks the result. The same gate can be waited on and
    // released again.
    QTimer timer;
    Gate() { timer.setSingleShot(true); }
    QCoro::Task<void> wait() { co_await sandcell::NextTimeout(&timer); }
    void release() { timer.start(0); }
};

// Looks a widget up by object name. A missing one is recorded as a failure but the test goes on
// with null, because the ASSERT macros can't be used in a function that returns a value. A test
// that wants to stop there asserts on the result itself.
template <class Widget>
Widget* child(const QWidget& parent, const char* name)
{
    auto* found = parent.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Clicks through the first three buttons of each placement with recording callbacks. Those
// callbacks leave the model alone, so the placement, and with it the set of buttons, stays the
// same for all three clicks.
TEST(ThreadComposeSheetTest, TheFourButtonsFitThePlacementAndMoveTheThread)
{
    struct Case {
        Placement placement;
        // Object names, clicked in this order on one sheet.
        std::array<const char*, 3> moves;
        std::vector<ThreadMove> sent; // by the first three buttons, in order; archive sends none
        // How often onArchive runs. It is 0 for an archived thread because unarchive goes through
        // onMove as dismissed: its three clicks give three moves and no archive, while the other
        // placements give two moves and one archive.
        int archives;
    };
    const Case cases[] = {
        {Placement::action, {"thread-compose-dismiss", "thread-compose-resolve", "thread-compose-archive"},
         {ThreadMove::dismissed, ThreadMove::resolved}, 1},
        {Placement::other, {"thread-compose-later", "thread-compose-resolve", "thread-compose-archive"},
         {ThreadMove::later, ThreadMove::resolved}, 1},
        {Placement::resolved, {"thread-compose-later", "thread-compose-unresolve", "thread-compose-archive"},
         {ThreadMove::later, ThreadMove::dismissed}, 1},
        // Archived out of the resolved section: unarchive, not unresolve.
        {Placement::archived, {"thread-compose-later", "thread-compose-resolve", "thread-compose-unarchive"},
         {ThreadMove::later, ThreadMove::resolved, ThreadMove::dismissed}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.placement));
        const auto model = loadedModel(placed(c.placement));
        // Checks the reply-to-placement mapping first, so that a wrong fixture isn't mistaken for
        // wrong buttons.
        ASSERT_EQ(model->placement(), c.placement);
        std::vector<ThreadMove> moves;
        int archives = 0;
        ThreadComposeActions actions;
        actions.onMove = [&moves](ThreadMove move) -> QCoro::Task<void> {
            moves.push_back(move);
            co_return;
        };
        actions.onArchive = [&archives]() -> QCoro::Task<void> {
            ++archives;
            co_return;
        };
        ThreadComposeSheet sheet(*model, actions);
        for (const char* name : c.moves) {
            child<QAbstractButton>(sheet, name)->click();
            // The sheet ignores clicks while it is working, so the next click would be lost
            // without this wait.
            ASSERT_TRUE(waitUntil([&] { return !sheet.isWorking(); }));
        }
        EXPECT_EQ(moves, c.sent);
        EXPECT_EQ(archives, c.archives);

        // The fourth button is the same in each placement. It sends nothing and only turns the
        // stack to the feedback page.
        child<QAbstractButton>(sheet, "thread-compose-feedback")->click();
        EXPECT_TRUE(sheet.showFeedback());
        EXPECT_NE(qobject_cast<ThreadFeedbackView*>(sheet.findChild<QStackedWidget*>()->currentWidget()), nullptr);
    }
}

// Tests the static status line first, then the labels of a real sheet. The note is passed for each
// placement but joins the text only for an owed action, and a missing note leaves no dangling
// separator.
TEST(ThreadComposeSheetTest, HeaderNamesThePlacementAndTheNoteOnlyForAnOwedAction)
{
    const QString note = QStringLiteral("Reply to Ana");
    EXPECT_EQ(ThreadComposeSheet::statusLine(Placement::action, note), QStringLiteral("Action owed \u00B7 Reply to Ana"));
    EXPECT_EQ(ThreadComposeSheet::statusLine(Placement::action, std::nullopt), QStringLiteral("Action owed"));
    EXPECT_EQ(ThreadComposeSheet::statusLine(Placement::other, note), QStringLiteral("Unclear"));
    EXPECT_EQ(ThreadComposeSheet::statusLine(Placement::resolved, note), QStringLiteral("Resolved"));
    EXPECT_EQ(ThreadComposeSheet::statusLine(Placement::archived, note), QStringLiteral("Archived"));

    ThreadDetailResponse reply = placed(Placement::action);
    reply.userStatusNote = note;
    // The empty shell title makes the header fall back to "Thread".
    const auto model = loadedModel(reply, QString());
    ThreadComposeSheet sheet(*model, {});
    EXPECT_EQ(child<QLabel>(sheet, "thread-compose-title")->text(), QStringLiteral("Thread"));
    EXPECT_EQ(child<QLabel>(sheet, "thread-compose-status")->text(), QStringLiteral("Action owed \u00B7 Reply to Ana"));
}

TEST(ThreadComposeSheetTest, TilesAreAQuarterOfTheRowOverTheAspectButNeverUnder64)
{
    // Only this width gives a height above the floor. At 300 the computed height is already below
    // 64 and is raised to it, and a width of 0, as before any layout, gives the same 64.
    EXPECT_DOUBLE_EQ(ThreadComposeSheet::tileHeight(400), 70.5);
    EXPECT_DOUBLE_EQ(ThreadComposeSheet::tileHeight(300), 64);
    EXPECT_DOUBLE_EQ(ThreadComposeSheet::tileHeight(0), 64);
}

TEST(ThreadComposeSheetTest, SuggestionsListSuggestedThenAlternativeAndStartByIdentity)
{
    // The alternative comes first in the reply and last in the list, so the sheet groups by role
    // and keeps the reply's order within the group. Two actions share the id "a" to show that both
    // get a row although an id can lead to only one of them.
    ThreadDetailResponse reply = placed(Placement::other);
    reply.recommendedActions = {recommended("alt", "Ask finance", QStringLiteral("alternative")),
                                recommended("a", "Draft the reply"), recommended("a", "Same id, later")};
    const auto model = loadedModel(reply);
    std::vector<QString> started;
    ThreadComposeActions actions;
    // This callback returns nothing to await, which is why the two clicks below can follow each
    // other without a wait.
    actions.onStartSuggestion = [&started](const APIRecommendedAction& action) { started.push_back(action.title); };
    ThreadComposeSheet sheet(*model, actions);

    auto* rows = child<MailRows>(sheet, "thread-compose-suggestions");
    std::vector<QString> titles;
    for (const MailRow& row : rows->rows())
        titles.push_back(row.title);
    EXPECT_EQ(titles, (std::vector<QString>{"Draft the reply", "Same id, later", "Ask finance"}));
    // isVisibleTo tells whether the label would show if the sheet did, so the sheet needn't be on
    // screen.
    EXPECT_FALSE(child<QLabel>(sheet, "thread-compose-no-suggestions")->isVisibleTo(&sheet));

    rows->buttons().at(1)->click(); // resolved by id: the first action with "a"
    // The third row is the alternative, which has an id of its own and so starts itself.
    rows->buttons().at(2)->click();
    EXPECT_EQ(started, (std::vector<QString>{"Draft the reply", "Ask finance"}));
}

TEST(ThreadComposeSheetTest, WithoutSuggestionsThePlaceholderAndTheOtherActionsBarShow)
{
    const auto model = loadedModel(placed(Placement::other));
    // No callbacks are given: turning to the other-actions page and back needs none.
    ThreadComposeSheet sheet(*model, {});
    EXPECT_TRUE(child<QLabel>(sheet, "thread-compose-no-suggestions")->isVisibleTo(&sheet));
    child<QAbstractButton>(sheet, "thread-compose-another")->click();
    EXPECT_TRUE(sheet.showOtherActions());
    EXPECT_NE(qobject_cast<ThreadOtherActionsView*>(sheet.findChild<QStackedWidget*>()->currentWidget()), nullptr);
    child<QAbstractButton>(sheet, "thread-compose-back")->click();
    EXPECT_FALSE(sheet.showOtherActions());
}

TEST(ThreadComposeSheetTest, WhileAnActionIsAwaitedTheSheetTakesNoOther)
{
    const auto model = loadedModel(placed(Placement::action));
    // Declared before the sheet, so it is destroyed after it and the timer outlives whatever the
    // sheet still awaits.
    Gate gate;
    int moves = 0;
    ThreadComposeActions actions;
    // Captures live in the closure, not in the coroutine's frame, so the callback object has to
    // stay alive for as long as the wait lasts.
    actions.onMove = [&](ThreadMove) -> QCoro::Task<void> {
        ++moves;
        co_await gate.wait();
    };
    ThreadComposeSheet sheet(*model, actions);
    child<QAbstractButton>(sheet, "thread-compose-dismiss")->click();
    EXPECT_TRUE(sheet.isWorking());
    // Neither a second move nor a change of page may begin during the wait. The count stays at 1
    // and the page stays closed.
    child<QAbstractButton>(sheet, "thread-compose-resolve")->click();
    child<QAbstractButton>(sheet, "thread-compose-another")->click();
    EXPECT_EQ(moves, 1);
    EXPECT_FALSE(sheet.showOtherActions());

    gate.release();
    ASSERT_TRUE(waitUntil([&] { return !sheet.isWorking(); }));
    // The same button that was ignored a moment ago works again once the first move has returned.
    child<QAbstractButton>(sheet, "thread-compose-resolve")->click();
    EXPECT_EQ(moves, 2);
    // Lets the second move finish too, so that no coroutine is left suspended when the locals go
    // away.
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return !sheet.isWorking(); }));
}

// The add-update button shows only when its callback is given, under the four buttons, and runs it
// as the four do: the sheet is busy until it returns.
TEST(ThreadComposeSheetTest, AnAddUpdateCallbackAddsItsButtonAsAWorkingRun)
{
    const auto model = loadedModel(placed(Placement::other));
    {
        ThreadComposeSheet sheet(*model, {});
        // Uses findChild directly, because child() would record a failure for the null that is
        // expected here.
        EXPECT_EQ(sheet.findChild<QAbstractButton*>(QStringLiteral("thread-update-button")), nullptr);
    }
    Gate gate;
    int updates = 0;
    ThreadComposeActions actions;
    actions.onAddUpdate = [&]() -> QCoro::Task<void> {
        ++updates;
        co_await gate.wait();
    };
    ThreadComposeSheet sheet(*model, actions);
    auto* button = child<QAbstractButton>(sheet, "thread-update-button");
    ASSERT_NE(button, nullptr);
    auto* row = child<QWidget>(sheet, "thread-compose-buttons");
    // The placeholder's parent is used as the container of the suggestion area, whose top edge the
    // button must stay above.
    auto* list = child<QWidget>(sheet, "thread-compose-no-suggestions")->parentWidget();
    // Positions mean something only after a layout, so the sheet gets a size and is shown. The
    // minimum size is the tightest case for the vertical order.
    sheet.resize(ThreadComposeSheet::minimumWidth, ThreadComposeSheet::minimumHeight);
    sheet.show();
    ASSERT_TRUE(waitUntil([&] { return button->isVisible(); }));
    const int top = button->mapTo(&sheet, QPoint()).y();
    // The button must start at or below the row's bottom edge. A row at y 100 with height 40
    // covers 100 to 139, so the top has to be greater than 139.
    EXPECT_GT(top, row->mapTo(&sheet, QPoint()).y() + row->height() - 1);
    EXPECT_LT(top, list->mapTo(&sheet, QPoint()).y());

    button->click();
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(sheet.isWorking());
    EXPECT_FALSE(button->isEnabled());
    child<QAbstractButton>(sheet, "thread-compose-later")->click();
    // click() does nothing on a disabled button, so this repeats the check through the widget that
    // started the run.
    button->click();
    EXPECT_EQ(updates, 1) << "nothing else starts meanwhile";
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return !sheet.isWorking(); }));
    EXPECT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(updates, 2);
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return !sheet.isWorking(); }));
}

// The other-actions page.

TEST(ThreadOtherActionsViewTest, AvailabilityDecidesWhetherACapabilityCanStart)
{
    // detail is the text under the row. Having none is what marks the capability as one that can
    // start.
    struct Case {
        QString availability;
        std::optional<QString> detail;
    };
    // The match is exact and case-sensitive: "Ready" is not "ready" and ends up with the empty and
    // the unknown values as not available yet.
    const Case cases[] = {
        {"ready", std::nullopt},
        {"needs_connection", QStringLiteral("Needs a connected account")},
        {"needs_permission", QStringLiteral("Needs more permission on a connected account")},
        {"needs_account_choice", QStringLiteral("Choose an account when you open it")},
        {"Ready", QStringLiteral("Not available yet")},
        {"", QStringLiteral("Not available yet")},
        {"unsupported", QStringLiteral("Not available yet")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.availability.toStdString());
        // With no suggestions passed, nothing can filter the capability out, so exactly one row is
        // expected.
        const auto rows = ThreadOtherActionsView::rows({}, std::vector{APICapability{"k", "Kind", "", c.availability}});
        ASSERT_EQ(rows.size(), 1u);
        // The row id is the capability id behind "c:", here "c:k", and the row is enabled exactly
        // when there is no detail.
        EXPECT_EQ(rows[0], (MailRow{"c:k", "Kind", !c.detail, c.detail}));
    }
}

TEST(ThreadOtherActionsViewTest, ListsTheStandInCatalogueLessWhatASuggestionOffers)
{
    TestBackend backend;
    // Loads the catalogue from the test backend once, then hands the view a copy through
    // loadCatalog, so the view itself makes no request.
    const std::vector<APICapability> catalog =
        runTask(ThreadComposeCallbacks::loadCapabilityCatalog(backend.sharedClient()));
    ASSERT_EQ(catalog.size(), 3u);

    ThreadComposeActions actions;
    actions.loadCatalog = [catalog]() -> QCoro::Task<std::vector<APICapability>> { co_return catalog; };
    std::vector<QString> started;
    actions.onStartCapability = [&started](APICapability capability) -> QCoro::Task<void> {
        started.push_back(capability.id);
        co_return;
    };
    // The suggestion carries cap-calendar, so that capability must not be offered a second time
    // from the catalogue.
    ThreadOtherActionsView view({recommended("s1", "Set up a call", std::nullopt, QStringLiteral("cap-calendar"))},
                                actions);
    // Checked before the event loop gets a chance to deliver the catalogue.
    EXPECT_TRUE(child<QWidget>(view, "thread-compose-catalog-progress")->isVisibleTo(&view));
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.catalog().has_value(); }));
    EXPECT_FALSE(child<QWidget>(view, "thread-compose-catalog-progress")->isVisibleTo(&view));

    auto* list = child<MailRows>(view, "thread-compose-other-rows");
    // One suggestion plus three capabilities less the one already offered gives three rows. The
    // prefixes "s:" and "c:" keep suggestion ids and capability ids from clashing in one list.
    EXPECT_EQ(list->rows(), (std::vector<MailRow>{
                                {"s:s1", "Set up a call", true, std::nullopt},
                                {"c:cap-email-draft", "Draft a reply", true, std::nullopt},
                                {"c:cap-linear", "File an issue", false, QStringLiteral("Needs a connected account")},
                            }));
    list->buttons().at(2)->click(); // not available: never starts
    list->buttons().at(1)->click();
    ASSERT_TRUE(waitUntil([&] { return !view.isStarting(); }));
    // A single entry also proves that the click on the unavailable row was dropped, not merely
    // delayed.
    EXPECT_EQ(started, std::vector<QString>{"cap-email-draft"});
}

TEST(ThreadOtherActionsViewTest, AnUnreachableBackendGivesAnEmptyCatalogue)
{
    TestBackend backend;
    // Makes the connection itself fail, as opposed to a server that answers with an error.
    backend.pointAt(QUrl(QStringLiteral("http://127.0.0.1:1")));
    EXPECT_TRUE(runTask(ThreadComposeCallbacks::loadCapabilityCatalog(backend.sharedClient())).empty());
    // A null client is allowed and ends the same way as a failed request, so the page has one
    // empty case to handle.
    EXPECT_TRUE(runTask(ThreadComposeCallbacks::loadCapabilityCatalog(nullptr)).empty());
}

// Covers both guards of a custom start: text that is blank after trimming starts nothing, and a
// second start is ignored while the first is awaited.
TEST(ThreadOtherActionsViewTest, ACustomActionStartsTrimmedOnceAtATime)
{
    Gate gate;
    std::vector<QString> started;
    ThreadComposeActions actions;
    actions.onStartCustom = [&](QString text) -> QCoro::Task<void> {
        started.push_back(text);
        co_await gate.wait();
    };
    ThreadOtherActionsView view({}, actions);
    auto* field = child<QPlainTextEdit>(view, "thread-compose-custom-field");
    auto* start = child<QAbstractButton>(view, "thread-compose-custom-start");

    // The arrow is ink while there is something to start, also while a start is awaited.
    const auto drawnIn = [&](const QColor& tint) {
        const QImage drawn = start->grab().toImage();
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (drawn.pixelColor(x, y).rgb() == tint.rgb())
                    return true;
            }
        }
        return false;
    };
    const QColor grey(196, 196, 199);
    EXPECT_EQ(field->palette().color(QPalette::Text), Palette::ink()) << "the typed text is in the ink";

    field->setPlainText(QStringLiteral(" \n\t "));
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(drawnIn(grey));
    // Calls the method directly, past the disabled button, so the method has to reject blank text
    // on its own.
    view.startCustom();
    EXPECT_TRUE(started.empty());

    field->setPlainText(QStringLiteral("  Book a room for Thursday\n"));
    EXPECT_TRUE(start->isEnabled());
    EXPECT_TRUE(drawnIn(Palette::ink()));
    start->click();
    EXPECT_TRUE(view.isStarting());
    EXPECT_TRUE(drawnIn(Palette::ink()));
    // Without this check an arrow drawn partly in grey would pass, since the line above needs only
    // one ink pixel.
    EXPECT_FALSE(drawnIn(grey));
    // Again past the button: the running start alone must turn this away, as the text is still
    // valid.
    view.startCustom();
    EXPECT_EQ(started, std::vector<QString>{"Book a room for Thursday"});

    gate.release();
    ASSERT_TRUE(waitUntil([&] { return !view.isStarting(); }));
    // Trimming applies only to the text handed to the callback. The field keeps what was typed,
    // spaces and line break included, even after the start has finished.
    EXPECT_EQ(field->toPlainText(), QStringLiteral("  Book a room for Thursday\n"));
}

// The screen's answers to the sheet.

struct ScreenLog {
    // Kept beside the event list for tests that care only whether the sheet was closed, not when.
    int closes = 0;
    std::vector<QString> events;
};

// Builds screen hooks that write into the log. They hold it by reference, so the log, and the gate
// if there is one, must outlive the hooks and the actions made from them. Without a gate the
// archive finishes in one go.
ThreadComposeCallbacks::Screen screenLogging(ScreenLog& log, bool moveSucceeds, Gate* archiveGate = nullptr)
{
    ThreadComposeCallbacks::Screen screen;
    screen.closeSheet = [&log] {
        ++log.closes;
        log.events.push_back(QStringLiteral("close"));
    };
    screen.moveThread = [&log, moveSucceeds](ThreadMove move) -> QCoro::Task<bool> {
        log.events.push_back(QStringLiteral("move ") + thread_move::toRaw(move));
        co_return moveSucceeds;
    };
    // Logs on entry and again after the gate, so a test can look at the list while the archive is
    // still under way.
    screen.archiveThread = [&log, archiveGate]() -> QCoro::Task<void> {
        log.events.push_back(QStringLiteral("archive"));
        if (archiveGate)
            co_await archiveGate->wait();
        log.events.push_back(QStringLiteral("archived"));
    };
    screen.startThreadAction = [&log](std::optional<APICapability> capability,
                                      std::optional<QString> title) -> QCoro::Task<void> {
        // An absent part is written as "-": a capability without a title reads "start cap-calendar
        // -", and typed text alone reads "start - Call Ana".
        log.events.push_back(QStringLiteral("start ") + (capability ? capability->id : QStringLiteral("-")) +
                             QStringLiteral(" ") + title.value_or(QStringLiteral("-")));
        co_return;
    };
    return screen;
}

// A move is awaited first, and its result decides about closing. The order of events matters as
// much as their presence: "close" may only come after "move".
TEST(ThreadComposeCallbacksTest, OnlyASuccessfulMoveClosesTheSheet)
{
    for (const bool succeeds : {false, true}) {
        SCOPED_TRACE(succeeds);
        const auto model = loadedModel(placed(Placement::action));
        QObject screen;
        ScreenLog log;
        const ThreadComposeActions actions = ThreadComposeCallbacks::make(screen, *model, screenLogging(log, succeeds));
        runTask(actions.onMove(ThreadMove::resolved));
        const std::vector<QString> expected = succeeds ? std::vector<QString>{"move resolved", "close"}
                                                       : std::vector<QString>{"move resolved"};
        EXPECT_EQ(log.events, expected);
    }
}

// Archiving and starting work the other way round from a move: the sheet closes before the work
// begins and doesn't wait for its outcome.
TEST(ThreadComposeCallbacksTest, ArchiveAndStartsCloseTheSheetFirst)
{
    const auto model = loadedModel(placed(Placement::action));
    QObject screen;
    ScreenLog log;
    Gate gate;
    const ThreadComposeActions actions = ThreadComposeCallbacks::make(screen, *model, screenLogging(log, true, &gate));
    // A QCoro task runs at once up to its first suspension, so both events are already logged
    // here, and "archived" is still held back by the gate.
    QCoro::Task<void> archiving = actions.onArchive();
    EXPECT_EQ(log.events, (std::vector<QString>{"close", "archive"}));
    gate.release();
    runTask(std::move(archiving));

    log.events.clear();
    runTask(actions.onStartCapability(APICapability{"cap-calendar", "Schedule", "", "ready"}));
    runTask(actions.onStartCustom(QStringLiteral("Call Ana")));
    EXPECT_EQ(log.events, (std::vector<QString>{"close", "start cap-calendar -", "close", "start - Call Ana"}));
}

TEST(ThreadComposeCallbacksTest, AConcernIsLoggedWithWhereTheThreadStands)
{
    QObject screen;
    // With nothing loaded the concern still gets a value in each field: the placement reads as
    // unclear, the state as "none" and the user's status as "unset".
    ThreadDetailViewModel unloaded(QStringLiteral("thr-9"), {}, std::make_shared<FixedThreadFetcher>(ThreadDetailResponse{}));
    EXPECT_EQ(ThreadComposeCallbacks::concern(QStringLiteral("Wrong"), unloaded),
              (ThreadConcern{"thr-9", "Wrong", "Unclear", "none", "unset"}));

    ThreadDetailResponse reply = placed(Placement::action);
    reply.userStatus = ThreadUserStatus::reported;
    reply.currentStatus = APIThreadStatus{};
    // The raw server word has underscores, while the concern reports the state as "readyForUser".
    // The headline and explanation set below don't appear in the concern.
    reply.currentStatus->state = APIThreadStatus::State::fromRaw(QStringLiteral("ready_for_user"));
    reply.currentStatus->headline = QStringLiteral("Reply owed");
    reply.currentStatus->explanation = QStringLiteral("Ana asked for numbers.");
    const auto model = loadedModel(reply);
    EXPECT_EQ(ThreadComposeCallbacks::concern(QStringLiteral("Wrong"), *model),
              (ThreadConcern{"thr-1", "Wrong", "Action owed", "readyForUser", "reported"}));

    // With no log service nothing is recorded: the typed words are not printed either.
    ScreenLog log;
    const ThreadComposeActions actions = ThreadComposeCallbacks::make(screen, *model, screenLogging(log, true));
    OutputCapture output;
    actions.onFeedback(QStringLiteral("Wrong about the numbers"));
    EXPECT_FALSE(output.lines().join(QLatin1Char('\n')).contains(QStringLiteral("Wrong about the numbers")));
    // Sending feedback leaves the sheet open, unlike the starts and the archive.
    EXPECT_EQ(log.closes, 0);
}

// Moves and starts through the model against the stand-in: the sheet closes after a move that took
// place, stays open with the model's error after one that did not, and a typed action starts.
TEST(ThreadComposeCallbacksTest, ThroughTheModelAgainstTheStandIn)
{
    TestBackend backend;
    backend.server().seedDemoShapes("demo-user");
    ThreadDetailViewModel model(QStringLiteral("thr-seed-0000"), {},
                                std::make_shared<APIThreadDetailFetcher>(backend.sharedClient()));
    runTask(model.load(true));
    // Stops here if the seeded thread did not load, since the rest relies on its state.
    ASSERT_NE(model.lastResponse(), std::nullopt);

    QObject screen;
    int closes = 0;
    std::vector<StartedThreadAction> started;
    ThreadComposeCallbacks::Screen hooks = ThreadComposeCallbacks::throughModel(
        model, [&backend] { return backend.sharedClient(); },
        [&started](const StartedThreadAction& action) { started.push_back(action); });
    // make() receives the hooks with this one already replaced, so each close is counted.
    hooks.closeSheet = [&closes] { ++closes; };
    const ThreadComposeActions actions = ThreadComposeCallbacks::make(screen, model, hooks);
    ThreadComposeSheet sheet(model, actions);
    auto* error = child<QLabel>(sheet, "thread-compose-move-error");

    runTask(actions.onMove(ThreadMove::resolved));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(model.placement(), Placement::resolved);
    // The actions were called directly, not through the sheet, so this shows that the sheet
    // follows the model's changes by itself.
    EXPECT_EQ(child<QAbstractButton>(sheet, "thread-compose-unresolve")->text(), QStringLiteral("Unresolve"));
    EXPECT_FALSE(error->isVisibleTo(&sheet));

    runTask(actions.onStartCustom(QStringLiteral("Call Ana about the numbers")));
    EXPECT_EQ(closes, 2);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_FALSE(started[0].taskId.isEmpty());

    // Cuts the connection only now, after the load and the successful calls, so that just the next
    // move fails.
    backend.pointAt(QUrl(QStringLiteral("http://127.0.0.1:1")));
    runTask(actions.onMove(ThreadMove::dismissed));
    // No third close, and the thread is back in resolved, not in the section that dismissed would
    // have put it in.
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(model.placement(), Placement::resolved);
    // Must hold before the value is read for the label comparison below.
    ASSERT_TRUE(model.moveError().has_value());
    EXPECT_TRUE(error->isVisibleTo(&sheet));
    EXPECT_EQ(error->text(), *model.moveError());
}

} // namespace
