/*
 * Drives the controller of a Thread's actions, and the widget section that draws it, against a
 * seeded test backend. The fixture loads the Thread's model before a test body runs; the
 * controller reads its lists from that model, sends requests through the backend's client and
 * reports navigation through hooks, whose calls the fixture records. Requests finish on the event
 * loop, so a test checks what changed at once, then waits for a condition and checks the settled
 * state. A fault has to be queued before the action that is to meet it. Overrides of motion and
 * appearance are shared by the process and are reset at a test's end.
 */
#include "actions/ActionDrafts.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/ContextMenus.h"
#include "support/MidRun.h"
#include "support/PageBackground.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/Screenshot.h"
#include "support/TestBackend.h"
#include "threads/ThreadActionsController.h"
#include "threads/ThreadDetailViewModel.h"
#include "threads/ThreadDraftsController.h"
#include "threads/views/ThreadDraftsGroup.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"
#include "core/Clock.h"
#include "profile/views/SuccessPatternFocusView.h"
#include "threads/views/ThreadActionCard.h"
#include "threads/views/ThreadActionsSection.h"
#include "ui/CollapsibleSectionHeader.h"
#include "ui/MotionPreference.h"
#include "ui/Unfold.h"

#include <SQLiteCpp/Database.h>

#include <QAction>
#include <QPointer>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "devserver/ShapeLog.h"
#include "platform/URLError.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace keldra::test {
namespace {

// The seeded Thread and the task behind its own action. Request paths and SQL rows below spell
// these ids out again, so a change here has to be made there too.
const QString threadId = QStringLiteral("thr-seed-0000");
const QString taskId = QStringLiteral("task-demo-1");

// Seeds in the constructor, so the data is in place before a later member of the fixture can ask
// for it. The same user name keys the shape log reads in the tests.
struct SeededBackend : TestBackend {
    SeededBackend() { server().seedDemoShapes("demo-user"); }
};

// A Thread of the stand-in loaded into its model, with the one own action the stand-in gives it.
class ThreadActionsControllerTest : public ::testing::Test {
protected:
    // The first null is the database pool: nothing but the email draft test needs one, and it
    // builds its own controller.
    ThreadActionsControllerTest()
        : model(threadId, {}, std::make_shared<APIThreadDetailFetcher>(backend.sharedClient())),
          controller(&model, backend.sharedClient(), nullptr, hooks())
    {
        // Runs the load to its end, so that lists() already holds the seeded actions when a test
        // body starts.
        runTask(model.load(true));
    }

    // The lambdas capture the fixture, so a controller given them must not outlive it. A call
    // returns a fresh value, which a test can extend with a further hook before passing it on.
    // Closing carries no title, so it is recorded with an empty one.
    ThreadActionsController::Hooks hooks()
    {
        return {.openTab = [this](MacSection section, const QString& itemId, const QString& title) {
                    opened.push_back({section, itemId, title});
                },
                .closeTabs = [this](MacSection section, const QString& itemId) { closed.push_back({section, itemId, {}}); }};
    }

    // Asks the controller for its lists anew on each call, so the result shows what is offered at
    // that moment, with hidden actions left out.
    std::vector<QString> ownIds() const
    {
        std::vector<QString> ids;
        for (const APIThreadAction& action : controller.lists().own)
            ids.push_back(action.taskId);
        return ids;
    }

    // One recorded hook call. Comparison covers all three fields, so a right task under a wrong
    // title still fails a test.
    struct Tab {
        MacSection section;
        QString itemId;
        QString title;
        bool operator==(const Tab&) const = default;
    };

    // The order of these members matters. The backend comes first because model and controller
    // take its client; the two records come before the controller whose hooks write to them.
    // Destruction runs the other way, so the controller goes before the model it points to.
    SeededBackend backend;
    std::vector<Tab> opened;
    std::vector<Tab> closed;
    ThreadDetailViewModel model;
    ThreadActionsController controller;
};

TEST_F(ThreadActionsControllerTest, TrashHidesTheActionAtOnceAndClosesItsTaskTabOnceAccepted)
{
    // A copy, because the action leaves the lists as soon as it is trashed.
    const APIThreadAction action = controller.lists().own.at(0);
    // Noted before the trash, so that the rise awaited below can come only from a load after it.
    const int generation = model.loadGeneration();
    controller.trashOwnAction(action);
    // Nothing has been awaited yet, so the hiding cannot depend on the reply, while the tab stays
    // open until there is one.
    EXPECT_TRUE(ownIds().empty());
    EXPECT_TRUE(closed.empty());

    ASSERT_TRUE(waitUntil([&] { return model.loadGeneration() > generation; }));
    EXPECT_EQ(closed, (std::vector<Tab>{{MacSection::tasks, taskId, {}}}));
    // Reads the task's row from the backend itself: a row missing from the controller's list would
    // not prove that the deletion arrived.
    const auto page = backend.server().shapeLog().read(
        {"demo-user", "Task", std::pair{std::string("id"), taskId.toStdString()}, {"id", "deletedAt"}}, -1, 1);
    // Column values are optionals in which nullopt stands for null, so having a value means that
    // the deletion time was set.
    EXPECT_TRUE(page.operations.front().value.at("deletedAt").has_value());
    // The reloaded Thread still names the task until the backend drops it: it stays hidden.
    EXPECT_TRUE(ownIds().empty());
    EXPECT_EQ(controller.actionDeleteError(), std::nullopt);
}

// Put raw into the request path, the id t/1 would split into the segments t and 1 and name another
// route. The deletedAt value at the end shows that it arrived whole.
TEST_F(ThreadActionsControllerTest, TrashReachesATaskWhoseIdHoldsASlash)
{
    // Starts with a null deletedAt, so a value found there later can only come from the trash.
    backend.server().shapeLog().upsert("demo-user", "Task", {{"id", "t/1"}, {"name", "Odd id"}, {"deletedAt", std::nullopt}});
    // Built by hand with nothing but a task id and absent from the loaded lists: trashing needs no
    // more than that.
    APIThreadAction action;
    action.taskId = QStringLiteral("t/1");
    controller.trashOwnAction(action);
    // Waits for either outcome, so a refusal ends the wait at once and the next check shows its
    // text instead of a timeout.
    ASSERT_TRUE(waitUntil([&] { return !closed.empty() || controller.actionDeleteError(); }));
    EXPECT_EQ(controller.actionDeleteError(), std::nullopt);
    const auto page = backend.server().shapeLog().read(
        {"demo-user", "Task", std::pair{std::string("id"), std::string("t/1")}, {"id", "deletedAt"}}, -1, 1);
    EXPECT_TRUE(page.operations.front().value.at("deletedAt").has_value());
}

TEST_F(ThreadActionsControllerTest, RefusedTrashBringsTheActionBackWithTheBackendsSentence)
{
    // Queued before the trash, since the fault applies to the next request with this method and
    // path.
    backend.server().failNext("DELETE", "/api/private/mobile/tasks/task-demo-1",
                              scriptedReply(404, R"({"error":"Task not found"})"));
    controller.trashOwnAction(controller.lists().own.at(0));
    EXPECT_TRUE(ownIds().empty());

    ASSERT_TRUE(waitUntil([&] { return controller.actionDeleteError().has_value(); }));
    // The refusal undoes the hiding, so the list is again what it was before the trash.
    EXPECT_EQ(ownIds(), std::vector<QString>{taskId});
    EXPECT_FALSE(controller.actionDeleteError()->isEmpty());
    // Ruling out the fixed text shows that the wording depends on the reply, without tying the
    // test to that wording.
    EXPECT_NE(*controller.actionDeleteError(), ThreadActionsController::trashFailedText);
    // A refused trash must leave the task's tab alone, as the task still exists.
    EXPECT_TRUE(closed.empty());
}

TEST_F(ThreadActionsControllerTest, OpeningAnOwnActionOpensItsTaskTab)
{
    // The tab is recorded by the time the call returns, so nothing is awaited here.
    controller.openOwnAction(controller.lists().own.at(0));
    EXPECT_EQ(opened, (std::vector<Tab>{{MacSection::tasks, taskId, QStringLiteral("Draft the budget slides")}}));
}

TEST_F(ThreadActionsControllerTest, AddingAnOwnActionSendsTheTrimmedTextAndClearsItOnceStarted)
{
    // The spaces in front and the newline behind must be gone from the title of the opened tab.
    controller.setOwnActionText(QStringLiteral("  Call Dana\n"));
    controller.addOwnAction();
    // The flag is up before the request has finished, and it blocks another start although the
    // field still holds text. Without that, a second press could add the action twice.
    EXPECT_TRUE(controller.isAddingAction());
    EXPECT_FALSE(controller.canAddOwnAction());
    ASSERT_TRUE(waitUntil([&] { return !controller.isAddingAction(); }));

    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].section, MacSection::tasks);
    // The backend makes up the new task's id, so the check stops at its prefix.
    EXPECT_TRUE(opened[0].itemId.startsWith("task-"));
    EXPECT_EQ(opened[0].title, "Call Dana");
    EXPECT_EQ(controller.ownActionText(), "");
    EXPECT_EQ(model.moveError(), std::nullopt);
}

// The typed text stays only for a start the model words a failure for; a cancelled start, like a
// taken one, clears it. Without a backend the field clears unless an earlier failure still shows.
TEST_F(ThreadActionsControllerTest, TheTypedTextStaysOnlyWithTheFailureShown)
{
    const std::string path = "/api/private/mobile/threads/thr-seed-0000/actions";
    // One way for a start to end. An error of nullopt means that the exact wording is not
    // compared, not that no failure is expected: the refused case has to show one as well.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::optional<QString> error;
    };
    const Case cases[] = {
        {"refused", [&] {
             backend.server().failNext("POST", path, scriptedReply(500, R"({"error":"down"})"));
         }, std::nullopt},
        {"other error", [this] {
             // This failure comes from the token store and not from a reply, so there is no
             // backend sentence to show and the fixed text is expected.
             backend.tokens->accessError = std::make_exception_ptr(std::runtime_error("no keyring"));
         }, QStringLiteral("Couldn't start this. Try again.")},
        {"cancelled", [this] {
             backend.tokens->accessError = std::make_exception_ptr(URLError(URLError::Code::cancelled));
         }, std::nullopt},
    };
    // The cases share one controller and model, and their order counts. The cancelled one comes
    // last, after two failures, so its empty moveError also proves that a new start clears the
    // failure before it. The steps after the loop build on that clean state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        controller.setOwnActionText(QStringLiteral("Call Dana"));
        controller.addOwnAction();
        ASSERT_TRUE(waitUntil([&] { return !controller.isAddingAction(); }));
        const bool shown = model.moveError().has_value();
        // The name is wrapped in a string_view because comparing two char pointers would compare
        // addresses, not text.
        EXPECT_EQ(shown, std::string_view(c.name) != "cancelled");
        if (c.error)
            EXPECT_EQ(model.moveError(), c.error);
        // Text and failure go together: a shown failure leaves "Call Dana" in the field for
        // another try, no failure leaves it empty.
        EXPECT_EQ(controller.ownActionText(), shown ? "Call Dana" : "");
        EXPECT_TRUE(opened.empty());
        // Unlike a queued fault, the token error lasts until it is reset. Left in place it would
        // stop the later request before it could reach the server's 500.
        backend.tokens->accessError = nullptr;
    }

    // The last case left no failure: without a backend the text goes; with one still shown it stays.
    ThreadActionsController offline(&model, nullptr, nullptr, hooks());
    // This controller has no client but shares the model, so a failure left there by the other
    // controller decides whether its text stays.
    offline.setOwnActionText(QStringLiteral("Call Dana"));
    offline.addOwnAction();
    ASSERT_TRUE(waitUntil([&] { return !offline.isAddingAction(); }));
    EXPECT_EQ(offline.ownActionText(), "");
    // Makes the first controller leave a failure in the shared model, for the one without a
    // backend to find.
    backend.server().failNext("POST", path, scriptedReply(500, R"({"error":"down"})"));
    controller.setOwnActionText(QStringLiteral("Call Dana"));
    controller.addOwnAction();
    ASSERT_TRUE(waitUntil([&] { return !controller.isAddingAction(); }));
    ASSERT_TRUE(model.moveError());
    offline.setOwnActionText(QStringLiteral("Call Dana"));
    offline.addOwnAction();
    ASSERT_TRUE(waitUntil([&] { return !offline.isAddingAction(); }));
    EXPECT_EQ(offline.ownActionText(), "Call Dana");
}

TEST_F(ThreadActionsControllerTest, BlankTextIsNeverSent)
{
    // Space, newline and tab trim down to nothing, which counts as no text.
    controller.setOwnActionText(QStringLiteral(" \n\t "));
    EXPECT_FALSE(controller.canAddOwnAction());
    // Called although canAddOwnAction is false: the method has to refuse by itself and not rely on
    // a disabled button.
    controller.addOwnAction();
    EXPECT_FALSE(controller.isAddingAction());
}

TEST_F(ThreadActionsControllerTest, StartingASuggestionOpensItsTaskOrShowsWhyNot)
{
    // One snapshot serves the whole test, so the lookups by id still work after a start has
    // changed the controller's lists.
    const ThreadActionLists lists = controller.lists();
    ASSERT_TRUE(lists.first.has_value());
    ASSERT_EQ(lists.rest.size(), 3u);
    const auto other = [&lists](const char* id) {
        const auto found = std::find_if(lists.rest.begin(), lists.rest.end(),
                                        [id](const APIRecommendedAction& action) { return action.id == id; });
        EXPECT_NE(found, lists.rest.end()) << id;
        return *found;
    };

    // It already names its task: no request.
    const std::size_t requestsBefore = backend.server().requests().size();
    runTask(controller.startSuggestion(*lists.first));
    EXPECT_EQ(backend.server().requests().size(), requestsBefore);
    EXPECT_EQ(opened.back(), (Tab{MacSection::tasks, taskId, QStringLiteral("Send Dana the draft agenda")}));

    runTask(controller.startSuggestion(other("ra-demo-2")));
    EXPECT_EQ(opened.back(), (Tab{MacSection::tasks, QStringLiteral("task-demo-2"), QStringLiteral("Book a room for Thursday")}));

    runTask(controller.startSuggestion(other("ra-demo-gone")));
    // Still two tabs, so the failed start opened none.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(model.recommendedError(), "That suggestion is no longer available.");
    // Down from three to two although two of the three were tried: a start that fails this way
    // takes its suggestion off the list, while one that opens its task does not shrink it.
    EXPECT_EQ(controller.lists().rest.size(), 2u);
}

// Serves one reply whose only suggestion asks for an email draft of a task it already names.
class EmailDraftSuggestion : public ThreadDetailFetching {
public:
    // Finishes without suspending and asks no backend. It hands back the id it was given, so the
    // reply fits whichever Thread the model loads.
    QCoro::Task<ThreadDetailResponse> threadDetail(QString id, QObject*) override
    {
        ThreadDetailResponse reply;
        reply.id = id;
        APIRecommendedAction action;
        action.id = QStringLiteral("ra-mail");
        action.title = QStringLiteral("Reply to Dana");
        // The task id alone would open a task tab, as in the test above; together with the
        // email-draft capability it leads to the draft or the intent panel instead.
        action.taskId = QStringLiteral("task-mail");
        action.capabilityId = QStringLiteral("email-draft");
        reply.recommendedActions.push_back(action);
        co_return reply;
    }
};

TEST_F(ThreadActionsControllerTest, AnEmailDraftSuggestionOpensItsDraftElseTheEmailIntentPanel)
{
    AppDatabase database(QStringLiteral("thread-actions-email"));
    ThreadDetailViewModel mailModel(threadId, {}, std::make_shared<EmailDraftSuggestion>());
    runTask(mailModel.load(true));
    std::vector<std::pair<QString, QString>> intents;
    // The fixture's hooks with a third one added, so opened tabs still land in the shared record
    // and can be told from intents.
    ThreadActionsController::Hooks mailHooks = hooks();
    mailHooks.presentEmailIntent = [&](const QString& task, const QString& title) { intents.push_back({task, title}); };
    ThreadActionsController mail(&mailModel, backend.sharedClient(), database.dbQueue(), mailHooks);
    const APIRecommendedAction suggestion = *mail.lists().first;

    // No asset belongs to the task yet, so the panel is asked for, with the task's id and the
    // suggestion's title.
    runTask(mail.startSuggestion(suggestion));
    EXPECT_EQ(intents, (std::vector<std::pair<QString, QString>>{{"task-mail", "Reply to Dana"}}));
    EXPECT_TRUE(opened.empty());

    // The taskId column ties this email to the suggestion's task. Its title is left empty, and the
    // tab opened next carries the suggestion's title.
    database.dbQueue()->write([](SQLite::Database& db) {
        db.exec("INSERT INTO asset (id, assetType, title, createdAt, updatedAt, taskId) "
                "VALUES ('asset-mail', 'email', '', 'c', '2026-12-17 10:00:00', 'task-mail')");
    });
    runTask(mail.startSuggestion(suggestion));
    EXPECT_EQ(opened, (std::vector<Tab>{{MacSection::write, QStringLiteral("asset-mail"), QStringLiteral("Reply to Dana")}}));
    // Still the one intent of the first start: an existing draft replaces the panel and does not
    // come on top of it.
    EXPECT_EQ(intents.size(), 1u);
    database.dbQueue()->close();
}

TEST_F(ThreadActionsControllerTest, ASuggestionsPatternLinkOpensItsSheetAndItsThreadsOpenInATab)
{
    QWidget window;
    // The window owns the section and is also where the sheet is looked up, since the sheet is not
    // searched for under the section that asked for it.
    auto* section = new ThreadActionsSection(&controller, &window);
    auto* link = section->findChild<QAbstractButton*>("success-pattern-link");
    ASSERT_TRUE(link);
    link->click();
    auto* sheet = window.findChild<SuccessPatternFocusView*>();
    ASSERT_TRUE(sheet);
    QPushButton* threadLink = nullptr;
    // The evidence arrives after the sheet does. The pointer is set inside the condition, so what
    // is clicked below is the very button that ended the wait.
    ASSERT_TRUE(waitUntil([&] {
        threadLink = sheet->findChild<QPushButton*>("success-pattern-observation-thread");
        return threadLink != nullptr;
    })) << "the sheet opens the pattern with its evidence";
    threadLink->click();
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, (std::vector<Tab>{{MacSection::read, QStringLiteral("thr-seed-0004"), QStringLiteral("Thread")}}));
}

// Keeps three states apart: a number for a block with rows, an empty string for a header without a
// count, and a text of its own for a missing header, which would otherwise be a null dereference.
QString headerCount(const QWidget& section, const char* id)
{
    const auto* header = section.findChild<CollapsibleSectionHeader*>(id);
    return header ? header->countText() : QStringLiteral("(no header)");
}

TEST_F(ThreadActionsControllerTest, SectionDrawsTheThreeBlocksAndDropsATrashedRowFromItsCount)
{
    ThreadActionsSection section(&controller);
    EXPECT_EQ(headerCount(section, "thread-suggested"), "1");
    EXPECT_EQ(headerCount(section, "thread-other-ways"), "3");
    EXPECT_EQ(headerCount(section, "thread-your-actions"), "1");
    EXPECT_EQ(section.findChildren<ThreadActionRow*>("thread-other-way").size(), 3);
    EXPECT_EQ(section.findChildren<QAbstractButton*>("success-pattern-link").size(), 1);
    const QList<ThreadActionRow*> own = section.findChildren<ThreadActionRow*>("thread-own-action");
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own[0]->label().symbol, "circle");
    ASSERT_EQ(own[0]->actions().size(), 1);

    // The trash is going to be refused, so one test sees the row both leave and return.
    backend.server().failNext("DELETE", "/api/private/mobile/tasks/task-demo-1", scriptedReply(500, "{}"));
    section.show();
    // Without motion the row goes at once (its fold away is the next test's).
    MotionPreference::shared().setOverride(true);
    chooseFromContextMenu(*own[0], "trash", MenuChoice::assistiveTechnology);
    // Widgets dropped with deleteLater stay findable until their deferred delete is delivered,
    // which processEvents does not reliably do here. Without this line the old row could still be
    // counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(section.findChildren<ThreadActionRow*>("thread-own-action").isEmpty());
    // An emptied block shows no count at all, not a zero.
    EXPECT_EQ(headerCount(section, "thread-your-actions"), "");
    // The error label marks the arrival of the refusal; with motion off the row is back by then.
    ASSERT_TRUE(waitUntil([&] { return section.findChild<QLabel*>("thread-action-delete-error") != nullptr; }));
    EXPECT_EQ(section.findChildren<ThreadActionRow*>("thread-own-action").size(), 1);
    // The override is shared, so leaving it set would take the animation away from later tests
    // that watch it.
    MotionPreference::shared().setOverride(std::nullopt);
}

// The blocks are as far apart as the screen's sections: 16 points from one block's last line to
// the next block's header.
TEST_F(ThreadActionsControllerTest, BlocksStandSixteenPointsApart)
{
    ThreadActionsSection section(&controller);
    // Exactly the hinted height, so the layout has no spare room that could widen the gaps.
    section.resize(600, section.sizeHint().height());
    section.show();
    ASSERT_TRUE(waitUntil([&] { return section.isVisible(); }));
    // Layout requests are posted, not run at once. Delivering them here makes the positions read
    // below final.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const auto headerTop = [&](const char* name) {
        const QWidget* header = section.findChild<QWidget*>(name);
        return header->mapTo(&section, QPoint(0, 0)).y();
    };
    // A block's body is the widget beside the headers that holds its rows.
    const auto bodyBottom = [&](const char* rowName) {
        const QWidget* body = section.findChild<QWidget*>(rowName);
        // Stops two levels below the section, not one: headers and bodies share a container, which
        // is the section's own child. From a row the climb goes to its card and then to the body.
        while (body->parentWidget()->parentWidget() != &section)
            body = body->parentWidget();
        return body->mapTo(&section, QPoint(0, body->height())).y();
    };
    // Both positions are in the section's coordinates, so header top minus body bottom is the bare
    // gap.
    EXPECT_EQ(headerTop("thread-other-ways") - bodyBottom("thread-suggested-action"), 16);
    EXPECT_EQ(headerTop("thread-your-actions") - bodyBottom("thread-other-way"), 16);
}

// A trashed own action folds away where it stood, taking no clicks, and one the backend refuses
// comes back whole; a block folds its body away before it goes. With less motion, all at once.
TEST_F(ThreadActionsControllerTest, ATrashedRowFoldsAwayAndARefusedOneComesBackWhole)
{
    ThreadActionsSection section(&controller);
    section.show();
    // Looked up again on each call, because the row that returns need not be the widget that left.
    // The holder is the row's parent, whose height does the folding.
    const auto rows = [&] { return section.findChildren<ThreadActionRow*>("thread-own-action"); };
    const auto holder = [&] { return rows().isEmpty() ? nullptr : rows()[0]->parentWidget(); };
    // A height above 10 shows that the row has been laid out, so the full height noted next is a
    // real starting point.
    ASSERT_TRUE(waitUntil([&] { return holder() && holder()->height() > 10; }));
    const int full = holder()->height();

    devserver::Fault refusal = scriptedReply(500, "{}");
    // Holds the refusal back for a second, so that the row can be watched folding away before it
    // is called back.
    refusal.delay = std::chrono::milliseconds(1000);
    backend.server().failNext("DELETE", "/api/private/mobile/tasks/task-demo-1", refusal);
    chooseFromContextMenu(*rows()[0], "trash", MenuChoice::assistiveTechnology);
    EXPECT_EQ(headerCount(section, "thread-your-actions"), "") << "the count drops at once";
    // A QPointer turns null by itself when the holder is deleted, which can happen while the fold
    // is being watched.
    const QPointer<QWidget> leaving = holder();
    ASSERT_NE(leaving, nullptr) << "the row stays while it folds away";
    EXPECT_TRUE(leaving->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Both lambdas test the pointer first; a holder that is already gone counts as an extent of 0,
    // the end of the fold.
    EXPECT_TRUE(seenBetween([&] { return leaving ? qreal(unfold::shownExtent(leaving)) : 0.0; }, full, 0,
                            [&] { return leaving && unfold::moving(leaving); }));

    ASSERT_TRUE(waitUntil([&] { return section.findChild<QLabel*>("thread-action-delete-error") != nullptr; }));
    // Each round delivers pending deletions, so an old row is not counted beside the new one. The
    // size is checked before holder() is used, as without a row it would be null.
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return rows().size() == 1 && !unfold::moving(holder()) && section.findChildren<QWidget*>("unfold-stand-in").isEmpty();
    })) << "no half-height row or stand-in is left";
    EXPECT_TRUE(holder()->isVisible());
    EXPECT_FALSE(holder()->testAttribute(Qt::WA_TransparentForMouseEvents));

    // The body of a block holds its card, which holds its rows.
    const auto otherBody = [&]() -> QWidget* {
        const auto other = section.findChildren<ThreadActionRow*>("thread-other-way");
        return other.isEmpty() ? nullptr : other[0]->parentWidget()->parentWidget();
    };
    // Measured before the click, as the height from which the fold has to start.
    const int bodyHeight = otherBody()->height();
    section.findChild<CollapsibleSectionHeader*>("thread-other-ways")->click();
    QCoreApplication::processEvents();
    const QPointer<QWidget> folding = otherBody();
    ASSERT_NE(folding, nullptr) << "the folding body stays while it folds away";
    EXPECT_TRUE(seenBetween([&] { return folding ? qreal(unfold::shownExtent(folding)) : 0.0; }, bodyHeight, 0,
                            [&] { return folding && unfold::moving(folding); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The body is gone from the tree, not merely hidden or of no height.
    EXPECT_EQ(otherBody(), nullptr);

    // The block is closed at this point, so the same click now opens it, this time without motion.
    MotionPreference::shared().setOverride(true);
    section.findChild<CollapsibleSectionHeader*>("thread-other-ways")->click();
    QCoreApplication::processEvents();
    ASSERT_NE(otherBody(), nullptr);
    EXPECT_FALSE(unfold::moving(otherBody())) << "opened at once";
    MotionPreference::shared().setOverride(std::nullopt);
}

TEST_F(ThreadActionsControllerTest, SectionOfAThreadWithoutActionsOffersOnlyTheField)
{
    // Has no fetcher and is not loaded, so its lists stay empty.
    ThreadDetailViewModel empty(QStringLiteral("thr-empty"), {}, nullptr);
    ThreadActionsController none(&empty, backend.sharedClient(), nullptr, hooks());
    ThreadActionsSection section(&none);
    const auto* nothing = section.findChild<QLabel*>("thread-suggested-empty");
    ASSERT_NE(nothing, nullptr);
    EXPECT_EQ(nothing->text(), "Nothing suggested for this Thread yet.");
    EXPECT_EQ(headerCount(section, "thread-suggested"), "");
    // Two kinds of empty: the suggestion block keeps its header without a count, while the block
    // of other ways is left out altogether.
    EXPECT_EQ(headerCount(section, "thread-other-ways"), "(no header)");
    EXPECT_TRUE(section.findChildren<ThreadActionRow*>().isEmpty());

    auto* field = section.findChild<QLineEdit*>("thread-add-action-field");
    auto* send = section.findChild<QToolButton*>("thread-add-action");
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(send->isEnabled());
    // Typed as key events, so the text takes the same way to the controller as a user's. Two
    // spaces keep the button off; "Call" behind them turns it on, and the controller keeps the
    // untrimmed "  Call".
    QTest::keyClicks(field, "  ");
    EXPECT_FALSE(send->isEnabled());
    QTest::keyClicks(field, "Call");
    EXPECT_EQ(none.ownActionText(), "  Call");
    EXPECT_TRUE(send->isEnabled());
    // A redraw of the lists keeps the one field and its text.
    section.findChild<CollapsibleSectionHeader*>("thread-your-actions")->click();
    // The two clicks close and reopen the block. Comparing pointers afterwards proves that the
    // field was kept, not rebuilt with the same text.
    section.findChild<CollapsibleSectionHeader*>("thread-your-actions")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(section.findChild<QLineEdit*>("thread-add-action-field"), field);
    EXPECT_EQ(field->text(), "  Call");
}

// The action blocks over the draft sections, in light and dark, for a look.
TEST_F(ThreadActionsControllerTest, ActionsAndDraftsLightAndDark)
{
    AppDatabase database(QStringLiteral("thread-actions-look"));
    // One outdated draft, one without a state and one already sent, so the picture shows the draft
    // sections with different content.
    database.dbQueue()->write([](SQLite::Database& db) {
        db.exec("INSERT INTO asset (id, assetType, title, createdAt, updatedAt, threadId, draftState) VALUES "
                "('a1', 'email', 'Reply to Dana', 'c', '2026-12-16 10:00:00', 'thr-seed-0000', 'outdated'), "
                "('a2', 'email', 'Agenda for Thursday', 'c', '2026-12-17 09:00:00', 'thr-seed-0000', NULL), "
                "('a3', 'email', 'Budget recap', 'c', '2026-12-10 09:00:00', 'thr-seed-0000', 'sent')");
    });
    // The drafts are read once and handed over through setDrafts, so the picture does not depend
    // on when a database watch would report.
    ThreadDraftsController drafts(nullptr, database.dbQueue(), {});
    drafts.setDrafts(database.dbQueue()->read(
        [](SQLite::Database& db) { return ActionDrafts::fetchDrafts(db, ActionDrafts::Condition::threadId, threadId); }));
    for (const bool dark : {false, true}) {
        // Set before the widgets are built, so they are made under the appearance they are
        // pictured in.
        Appearance::shared().setOverride(dark);
        QWidget page;
        test::fillWithPageBackground(page);
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(24);
        layout->addWidget(new ThreadActionsSection(&controller, &page));
        auto* group = new ThreadDraftsGroup(&drafts, {}, Clock::system(), &page);
        // Toggles the block of sent drafts and lets the change take place before the page's size
        // hint is read.
        group->findChild<CollapsibleSectionHeader*>("thread-sent-drafts")->click();
        QCoreApplication::processEvents();
        layout->addWidget(group);
        page.resize(560, page.sizeHint().height());
        const QImage image = takeScreenshot(page, dark ? "thread-actions-dark" : "thread-actions-light");
        // Checks no more than that something was drawn; the look itself is judged by eye.
        EXPECT_FALSE(isBlank(image));
    }
    // Hands the appearance back, or tests that run later would stay dark.
    Appearance::shared().setOverride(std::nullopt);
    database.dbQueue()->close();
}

} // namespace
} // namespace keldra::test
