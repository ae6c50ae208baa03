/*
 * Drives a thread's drafts controller, and the widget group that lists its drafts, against a test
 * server and a local database holding the same rows. A change goes through the controller to the
 * server and later shows in the local row; the controller learns of that row only when a test
 * delivers the drafts again. So the tests make a change, check what shows at once, wait for the
 * server or the local row, deliver, and check the lists. The widget tests do the same through
 * rows, menus and fold animations.
 */
#include "actions/ActionDrafts.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/ContextMenus.h"
#include "support/MidRun.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"
#include "threads/ThreadDraftsController.h"
#include "threads/views/ThreadDraftsGroup.h"
#include "ui/CollapsibleSectionHeader.h"
#include "ui/Unfold.h"
#include "threads/views/ThreadActionCard.h"

#include "core/Clock.h"

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <QTcpServer>

#include "devserver/ShapeLog.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

// A Thread's drafts held both by the stand-in and by the local database, as sync leaves them. The
// ids carry a "/" so that only an encoded path reaches the draft.
class ThreadDraftsControllerTest : public ::testing::Test {
protected:
    ThreadDraftsControllerTest()
    {
        // The counter gives each fixture in the process its own database name: thread-drafts-1,
        // then thread-drafts-2.
        static int folders = 0;
        database = std::make_shared<AppDatabase>(QStringLiteral("thread-drafts-%1").arg(++folders));
        // The times set the order within a list, newest first. The third draft belongs to another
        // thread and must never turn up in a list.
        addDraft("d/open", "NULL", "2026-12-17 10:00:00");
        addDraft("d/archived", "'archived'", "2026-12-17 09:00:00");
        addDraft("d/other-thread", "NULL", "2026-12-17 08:00:00", "thr-2");
    }

    ~ThreadDraftsControllerTest() override
    {
        // The controller holds the database queue and a callback that writes to `closedTabs`. That
        // member is declared after the controller and would be destroyed before it, so the
        // controller is dropped here, ahead of both the vector and the closing of the queue.
        controller.reset();
        database->dbQueue()->close();
    }

    // Writes the same draft to both stores. `draftState` is an SQL literal, so it is either NULL
    // or a word with its single quotes.
    void addDraft(const std::string& id, const std::string& draftState, const std::string& updatedAt,
                  const std::string& threadId = "thr-1")
    {
        database->dbQueue()->write([&](SQLite::Database& db) {
            db.exec("INSERT INTO asset (id, assetType, title, createdAt, updatedAt, threadId, draftState) VALUES ('"
                    + id + "', 'email', 'Reply to Ann', '" + updatedAt + "', '" + updatedAt + "', '" + threadId
                    + "', " + draftState + ")");
        });
        // The server takes the bare value, so the quotes come off: 'archived' has 10 characters,
        // and the 8 from position 1 give archived. NULL becomes an empty optional.
        const std::optional<std::string> state =
            draftState == "NULL" ? std::nullopt : std::optional(draftState.substr(1, draftState.size() - 2));
        backend.server().shapeLog().upsert("demo-user", "Asset",
            {{"id", id}, {"assetType", "email"}, {"title", "Reply to Ann"}, {"threadId", threadId},
             {"draftState", state}, {"updatedAt", updatedAt}, {"deletedAt", std::nullopt}});
    }

    // Reads one column of one draft as the server holds it; an empty result means null. The id
    // must belong to a draft already added, since the first operation is taken without checking
    // that there is one.
    std::optional<std::string> serverColumn(const std::string& id, const std::string& column)
    {
        const auto page = backend.server().shapeLog().read(
            {"demo-user", "Asset", std::pair{std::string("id"), id}, {"id", column}}, -1, 1);
        return page.operations.front().value.at(column);
    }

    // The local counterpart of `serverColumn`, with the same need for an existing row. The column
    // name is joined into the statement because SQL can bind values but not names; the id is
    // bound.
    std::optional<std::string> localColumn(const std::string& id, const std::string& column)
    {
        return database->dbQueue()->read([&](SQLite::Database& db) -> std::optional<std::string> {
            SQLite::Statement select(db, "SELECT " + column + " FROM asset WHERE id = ?");
            select.bind(1, id);
            select.executeStep();
            return select.getColumn(0).isNull() ? std::nullopt : std::optional(select.getColumn(0).getString());
        });
    }

    // Drafts added before this call are part of the first delivery; later ones need
    // `deliverDrafts`. The returned reference lasts as long as the fixture's controller.
    ThreadDraftsController& start()
    {
        controller = std::make_unique<ThreadDraftsController>(backend.sharedClient(), database->dbQueue(),
            [this](const QString& id) { closedTabs.push_back(id); });
        deliverDrafts();
        return *controller;
    }

    // What the screen's observation of the Thread's rows hands over after a change.
    void deliverDrafts()
    {
        // Fetching by thread is what keeps d/other-thread away from the controller.
        controller->setDrafts(database->dbQueue()->read([](SQLite::Database& db) {
            return ActionDrafts::fetchDrafts(db, ActionDrafts::Condition::threadId, QStringLiteral("thr-1"));
        }));
    }

    // Waits for the local row to take the value, then delivers the drafts.
    bool waitForLocal(const std::string& id, const std::string& column, std::optional<std::string> value)
    {
        // The drafts are delivered even if the wait gave up, so callers have to check the returned
        // flag.
        const bool reached = waitUntil([&] { return localColumn(id, column) == value; });
        deliverDrafts();
        return reached;
    }

    // Reduces drafts to their ids, keeping the order, so that one comparison covers both content
    // and sorting.
    static std::vector<QString> ids(const std::vector<ActionDraft>& drafts)
    {
        std::vector<QString> result;
        for (const ActionDraft& draft : drafts)
            result.push_back(draft.id);
        return result;
    }

    TestBackend backend;
    std::shared_ptr<AppDatabase> database;
    std::unique_ptr<ThreadDraftsController> controller;
    std::vector<QString> closedTabs;
};

TEST_F(ThreadDraftsControllerTest, ArchiveAndMoveBackMoveTheDraftBetweenTheListsThroughItsRow)
{
    ThreadDraftsController& drafts = start();
    EXPECT_EQ(ids(drafts.activeDrafts()), std::vector<QString>{"d/open"});
    EXPECT_EQ(ids(drafts.sentDrafts()), std::vector<QString>{"d/archived"});

    drafts.setDraftArchived(drafts.activeDrafts().front(), true);
    // The row stays in its list until its local row changes.
    EXPECT_EQ(ids(drafts.activeDrafts()), std::vector<QString>{"d/open"});
    ASSERT_TRUE(waitForLocal("d/open", "draftState", "archived"));
    EXPECT_TRUE(drafts.activeDrafts().empty());
    // The newly archived draft is the newer of the two and goes first, which leaves d/archived at
    // the back for the next step.
    EXPECT_EQ(ids(drafts.sentDrafts()), (std::vector<QString>{"d/open", "d/archived"}));
    EXPECT_EQ(serverColumn("d/open", "draftState"), "archived");

    // Moving back clears the state instead of writing another word: both stores end up with null.
    // The two drafts have then swapped lists.
    drafts.setDraftArchived(drafts.sentDrafts().back(), false);
    ASSERT_TRUE(waitForLocal("d/archived", "draftState", std::nullopt));
    EXPECT_EQ(ids(drafts.activeDrafts()), std::vector<QString>{"d/archived"});
    EXPECT_EQ(serverColumn("d/archived", "draftState"), std::nullopt);
    EXPECT_EQ(drafts.draftDeleteError(), std::nullopt);
}

TEST_F(ThreadDraftsControllerTest, TrashHidesTheDraftAtOnceAndClosesItsTabOnceTheBackendAccepted)
{
    ThreadDraftsController& drafts = start();
    // Hiding the row does not wait for the server, but closing the tab does, because a refused
    // deletion must leave the tab open.
    drafts.trashDraft(drafts.activeDrafts().front());
    EXPECT_TRUE(drafts.activeDrafts().empty());
    EXPECT_TRUE(closedTabs.empty());

    ASSERT_TRUE(waitUntil([&] { return !closedTabs.empty(); }));
    EXPECT_EQ(closedTabs, std::vector<QString>{"d/open"});
    EXPECT_TRUE(serverColumn("d/open", "deletedAt").has_value());
    ASSERT_TRUE(waitUntil([&] { return localColumn("d/open", "deletedAt").has_value(); }));
    // After this delivery the row is gone from the database result too, yet its id stays among the
    // removed ones.
    deliverDrafts();
    EXPECT_EQ(ids(drafts.drafts()), std::vector<QString>{"d/archived"});
    EXPECT_TRUE(drafts.removedDraftIds().contains("d/open"));
}

// A failed change says which change failed in its own sentence, whether the backend refused it in
// words of its own or was never reached.
TEST_F(ThreadDraftsControllerTest, FailedChangesBringTheDraftBackInTheirOwnSentence)
{
    ThreadDraftsController& drafts = start();
    // A copy, because trashing empties the list it came from and the same draft is used for
    // several later changes.
    const ActionDraft open = drafts.activeDrafts().front();
    const std::string refusal = R"({"error":{"code":"locked","message":"This draft is being sent."}})";
    backend.server().failNext("DELETE", "/api/private/mobile/assets/d/open", scriptedReply(500, refusal));
    drafts.trashDraft(open);
    EXPECT_TRUE(drafts.activeDrafts().empty());
    ASSERT_TRUE(waitUntil([&] { return drafts.draftDeleteError().has_value(); }));
    EXPECT_EQ(*drafts.draftDeleteError(), ThreadDraftsController::deleteFailedText);
    EXPECT_EQ(ids(drafts.activeDrafts()), std::vector<QString>{"d/open"});
    EXPECT_TRUE(closedTabs.empty());
    EXPECT_EQ(localColumn("d/open", "deletedAt"), std::nullopt);

    backend.server().failNext("POST", "/api/private/mobile/assets/d/open/archive", scriptedReply(500, refusal));
    drafts.setDraftArchived(open, true);
    // Starting a change clears the previous error at once. Without that, the wait below would be
    // met by the old deletion message.
    EXPECT_EQ(drafts.draftDeleteError(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return drafts.draftDeleteError().has_value(); }));
    EXPECT_EQ(*drafts.draftDeleteError(), ThreadDraftsController::archiveFailedText);
    EXPECT_EQ(localColumn("d/open", "draftState"), std::nullopt);

    // Listening briefly obtains a free local port; once closed, nothing answers there and
    // connections are refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    backend.pointAt(refused);
    // Taken from the list, as moving back needs a draft that is archived.
    const ActionDraft archived = drafts.sentDrafts().front();
    struct Case {
        std::function<void()> change;
        QString shown;
    };
    // The first case expects the very text still on show from the refused archive above, so it
    // relies on a new change clearing the old error.
    const std::vector<Case> unreached = {
        {[&] { drafts.setDraftArchived(open, true); }, ThreadDraftsController::archiveFailedText},
        {[&] { drafts.setDraftArchived(archived, false); }, ThreadDraftsController::moveBackFailedText},
        {[&] { drafts.trashDraft(open); }, ThreadDraftsController::deleteFailedText},
    };
    for (const Case& c : unreached) {
        SCOPED_TRACE(c.shown.toStdString());
        c.change();
        ASSERT_TRUE(waitUntil([&] { return drafts.draftDeleteError().has_value(); }));
        EXPECT_EQ(*drafts.draftDeleteError(), c.shown);
    }
    // The last case trashed the draft and failed, so this also shows that an unreachable server
    // brings the row back.
    EXPECT_EQ(ids(drafts.activeDrafts()), std::vector<QString>{"d/open"});
}

// Lists a row's menu by the object names of its actions, in the order they were added, so the
// checks do not depend on the visible wording.
QStringList menuItems(const QWidget& row)
{
    QStringList names;
    for (const QAction* item : row.actions())
        names << item->objectName();
    return names;
}

TEST_F(ThreadDraftsControllerTest, GroupListsOpenDraftsAndFoldsTheSentOnesAtFirst)
{
    ThreadDraftsController& drafts = start();
    std::vector<std::pair<QString, QString>> openedDrafts;
    ThreadDraftsGroup group(&drafts, [&](const QString& id, const QString& title) { openedDrafts.push_back({id, title}); },
                            Clock::system());

    auto* sentHeader = group.findChild<CollapsibleSectionHeader*>("thread-sent-drafts");
    ASSERT_NE(sentHeader, nullptr);
    EXPECT_FALSE(sentHeader->isOpen());
    EXPECT_EQ(sentHeader->countText(), "1");
    // While the sent section is folded its row cannot be found at all, so only the open draft is
    // counted.
    QList<ThreadActionRow*> rows = group.findChildren<ThreadActionRow*>("thread-draft");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(menuItems(*rows[0]), (QStringList{"archivebox", "trash"}));
    rows[0]->click();
    EXPECT_EQ(openedDrafts, (std::vector<std::pair<QString, QString>>{{"d/open", "Reply to Ann"}}));

    sentHeader->click();
    QCoreApplication::processEvents();
    // Looked up again because opening the section adds a row that the earlier list does not hold.
    rows = group.findChildren<ThreadActionRow*>("thread-draft");
    ASSERT_EQ(rows.size(), 2);
    // An archived row offers moving back where an open one offers archiving; both can be trashed.
    EXPECT_EQ(menuItems(*rows[1]), (QStringList{"arrow.uturn.backward", "trash"}));
    EXPECT_TRUE(rows[1]->label().subtitle->startsWith("Archived "));
    // The painted state line is read as the row's description.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(rows[1])->text(QAccessible::Description), *rows[1]->label().subtitle);
    EXPECT_FALSE(rows[0]->label().subtitle.has_value());
}

TEST_F(ThreadDraftsControllerTest, ChoosingFromARowsMenuRemovesTheRowAndReachesTheBackend)
{
    // Added before the controller starts, so it is in the first delivery and, at 11:00, stands
    // above d/open.
    addDraft("d/later", "NULL", "2026-12-17 11:00:00");
    ThreadDraftsController& drafts = start();
    QWidget page;
    // The page owns the group and is destroyed at the end of the test, before the fixture drops
    // the controller the group points to.
    new ThreadDraftsGroup(&drafts, {}, Clock::system(), &page);
    page.show();
    struct Case {
        QString item;
        MenuChoice how;
        std::string id;
        std::string column;
    };
    // The newest open draft comes first.
    for (const Case& test : {Case{"archivebox", MenuChoice::keys, "d/later", "draftState"},
                             Case{"trash", MenuChoice::assistiveTechnology, "d/open", "deletedAt"}}) {
        SCOPED_TRACE(test.item.toStdString());
        // Always the first row: d/later in the first case. Archiving moves it into the folded
        // section, so in the second case the first row is d/open.
        const QList<ThreadActionRow*> rows = page.findChildren<ThreadActionRow*>("thread-draft");
        ASSERT_FALSE(rows.isEmpty());
        chooseFromContextMenu(*rows[0], test.item, test.how);
        ASSERT_TRUE(waitUntil([&] { return serverColumn(test.id, test.column).has_value(); }));
        // Both stores must have the change before the drafts are delivered, otherwise the next
        // case would still find the old first row.
        ASSERT_TRUE(waitUntil([&] { return localColumn(test.id, test.column).has_value(); }));
        deliverDrafts();
        EXPECT_EQ(drafts.draftDeleteError(), std::nullopt);
    }
    // The row folds away over time, hence the wait. The two archived drafts do not count, as their
    // section is still folded.
    EXPECT_TRUE(waitUntil([&] { return page.findChildren<ThreadActionRow*>("thread-draft").isEmpty(); }))
        << "the trashed row folds away";
}

// A trashed draft folds away where it stood and the section goes with its last row; one the
// backend refuses comes back whole. Opening the sent section grows its rows in.
TEST_F(ThreadDraftsControllerTest, ATrashedDraftFoldsAwayAndARefusedOneComesBack)
{
    ThreadDraftsController& drafts = start();
    QWidget page;
    new ThreadDraftsGroup(&drafts, {}, Clock::system(), &page);
    page.resize(500, 400);
    page.show();
    // Finds the widget around the first row anew on each call, because rows come and go during the
    // test; null when there are none.
    const auto card = [&]() -> QWidget* {
        const auto rows = page.findChildren<ThreadActionRow*>("thread-draft");
        return rows.isEmpty() ? nullptr : rows[0]->parentWidget();
    };
    // Waits for a real layout first, since the height taken next is the starting point for judging
    // the fold.
    ASSERT_TRUE(waitUntil([&] { return card() && card()->height() > 10; }));
    const int full = card()->height();

    devserver::Fault refusal = scriptedReply(500, R"({"error":{"code":"locked","message":"Locked."}})");
    // Holds the refusal back for a second, so that the fold and the removal of the section can be
    // observed before the row returns.
    refusal.delay = std::chrono::milliseconds(1000);
    backend.server().failNext("DELETE", "/api/private/mobile/assets/d/open", refusal);
    drafts.trashDraft(drafts.activeDrafts().front());
    QCoreApplication::processEvents();
    // A guarded pointer turns null when the folded widget is deleted, which the two lambdas below
    // test for while they sample it.
    const QPointer<QWidget> leaving = card();
    ASSERT_NE(leaving, nullptr);
    EXPECT_TRUE(seenBetween([&] { return leaving ? qreal(unfold::shownExtent(leaving)) : 0.0; }, full, 0,
                            [&] { return leaving && unfold::moving(leaving); }));
    ASSERT_TRUE(waitUntil([&] { return page.findChild<CollapsibleSectionHeader*>("thread-drafts") == nullptr; }))
        << "the section goes with its last row";

    ASSERT_TRUE(waitUntil([&] { return drafts.draftDeleteError().has_value(); }));
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return card() && !unfold::moving(card()) && page.findChildren<QWidget*>("unfold-stand-in").isEmpty();
    })) << "the row comes back whole, no stand-in left";
    EXPECT_TRUE(card()->isVisible());

    page.findChild<CollapsibleSectionHeader*>("thread-sent-drafts")->click();
    QCoreApplication::processEvents();
    // From the last row, an archived one, up through its card to the body that holds the section's
    // cards and is the widget that unfolds.
    QWidget* sentBody = page.findChildren<ThreadActionRow*>("thread-draft").last()->parentWidget()->parentWidget();
    EXPECT_TRUE(seenBetween([&] { return qreal(unfold::shownExtent(sentBody)); }, 0, sentBody->sizeHint().height(),
                            [&] { return unfold::moving(sentBody); }));
    EXPECT_TRUE(sentBody->isVisible());
}

TEST_F(ThreadDraftsControllerTest, RowLabelsNameUntitledDraftsAndWarnOfStaleOnes)
{
    ThreadDraftsController& drafts = start();
    ThreadDraftsGroup group(&drafts, {}, Clock::system());
    // Has no title and a type the group does not know, so both the title and the symbol must come
    // from fallbacks.
    ActionDraft draft;
    draft.assetType = QStringLiteral("unheard-of");
    draft.updatedAt = Clock::system().now();
    const ThreadActionRow::Label untitled = group.rowLabel(draft);
    EXPECT_EQ(untitled.title, "Untitled document");
    EXPECT_EQ(untitled.symbol, "doc.fill");
    EXPECT_FALSE(untitled.subtitle.has_value());

    draft.mayBeOutOfDate = true;
    const ThreadActionRow::Label stale = group.rowLabel(draft);
    EXPECT_TRUE(stale.subtitle->startsWith("May be out of date · "));
    EXPECT_TRUE(stale.isWarning);

    // Reset so that the missing warning below is down to the sent state alone. That state also
    // replaces the symbol chosen from the type.
    draft.mayBeOutOfDate = false;
    draft.listState = DraftListState::sent;
    const ThreadActionRow::Label sent = group.rowLabel(draft);
    EXPECT_EQ(sent.symbol, "paperplane");
    EXPECT_FALSE(sent.isWarning);
}

} // namespace
} // namespace keldra::test
