/*
 * Checks the thread toolbar from the widget up to the state it changes. The first tests build the
 * widget from fields and callbacks, press its buttons by object name and read what the callbacks
 * recorded, since the widget reports wishes and shows what its fields say. The later fixtures run
 * favourite toggles, neighbour steps and moves against a test backend, the shared thread list and
 * the tab state. Requests are tasks that runTask() drives to their end, and the backend's log is
 * cleared before a step whose requests are counted.
 */
#include "app/AppState.h"
#include "logging/AppLink.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"
#include "threads/ArchivedThreadsModel.h"
#include "threads/ThreadToolbarActions.h"
#include "threads/ThreadsViewModel.h"
#include "threads/ToggleThreadFavorite.h"
#include "threads/views/ThreadThumbsButtons.h"
#include "threads/views/ThreadToolbar.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

using Placement = ThreadToolbar::Placement;

// shownMoves() reports names in this order, so the expected lists below must follow it: the
// archived case is resolve, then unarchive.
const char* const moveButtons[] = {"thread-resolve", "thread-unresolve", "thread-archive", "thread-unarchive",
                                   "thread-later"};

// Looks for child widgets, not visible ones, so a hidden button would still be listed. A move that
// does not fit must therefore be missing from the toolbar altogether.
std::vector<std::string> shownMoves(const ThreadToolbar& toolbar)
{
    std::vector<std::string> shown;
    for (const char* name : moveButtons)
        if (toolbar.findChild<QAbstractButton*>(name))
            shown.emplace_back(name);
    return shown;
}

QAbstractButton* button(const ThreadToolbar& toolbar, const char* name)
{
    auto* found = toolbar.findChild<QAbstractButton*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Fields of a thread whose reply has arrived, which is what enables the thread's own buttons.
// Passing std::nullopt keeps the reply but leaves the placement unknown.
ThreadToolbar::Fields loaded(std::optional<Placement> placement)
{
    ThreadToolbar::Fields fields;
    fields.hasResponse = true;
    fields.placement = placement;
    return fields;
}

} // namespace

TEST(ThreadToolbarTest, OffersTheMovesThatFitThePlacement)
{
    struct Case {
        const char* name;
        std::optional<Placement> placement;
        std::vector<std::string> moves;
    };
    // A finished state swaps its button for the one that undoes it: resolved offers unresolve and
    // archived offers unarchive. Later is missing for action and archived, and an unknown
    // placement gets the same moves as other.
    const Case cases[] = {
        {"action", Placement::action, {"thread-resolve", "thread-archive"}},
        {"other", Placement::other, {"thread-resolve", "thread-archive", "thread-later"}},
        {"resolved", Placement::resolved, {"thread-unresolve", "thread-archive", "thread-later"}},
        {"archived", Placement::archived, {"thread-resolve", "thread-unarchive"}},
        {"no model", std::nullopt, {"thread-resolve", "thread-archive", "thread-later"}},
    };
    // One toolbar serves every case, so setFields() must also take away what the previous
    // placement showed, such as thread-unresolve when going from resolved to archived.
    ThreadToolbar toolbar({}, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toolbar.setFields(loaded(c.placement));
        EXPECT_EQ(shownMoves(toolbar), c.moves);
    }
}

TEST(ThreadToolbarTest, MovesAskForTheirMoveAndBackToOtherIsDismissed)
{
    std::vector<ThreadMove> moves;
    int archives = 0;
    ThreadToolbar::Actions actions;
    actions.move = [&](ThreadMove move) { moves.push_back(move); };
    actions.archive = [&] { ++archives; };
    ThreadToolbar toolbar(loaded(Placement::resolved), actions);

    button(toolbar, "thread-unresolve")->click();
    button(toolbar, "thread-later")->click();
    button(toolbar, "thread-archive")->click();
    toolbar.setFields(loaded(Placement::archived));
    button(toolbar, "thread-unarchive")->click();
    button(toolbar, "thread-resolve")->click();

    // In press order: unresolve gives dismissed, later gives later, unarchive gives dismissed and
    // resolve gives resolved. The archive press adds nothing here, as it has its own callback and
    // is counted in archives.
    EXPECT_EQ(moves, (std::vector{ThreadMove::dismissed, ThreadMove::later, ThreadMove::dismissed, ThreadMove::resolved}));
    EXPECT_EQ(archives, 1);
}

TEST(ThreadToolbarTest, BeforeTheFirstLoadOnlyTheSidebarAndNeighboursWork)
{
    ThreadToolbar::Fields fields;
    // Previous comes first and next second: without an id thread-previous is disabled, while thr-2
    // makes thread-next work even though hasResponse was not set.
    fields.neighbours = {std::nullopt, QString("thr-2")};
    std::vector<std::optional<QString>> opened;
    ThreadToolbar::Actions actions;
    actions.openNeighbour = [&](const std::optional<QString>& id) { opened.push_back(id); };
    ThreadToolbar toolbar(fields, actions);

    for (const char* name : {"thread-compose", "thread-resolve", "thread-archive", "thread-later", "thread-favorite",
                             "thread-more", "thread-previous"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(button(toolbar, name)->isEnabled());
    }
    EXPECT_TRUE(button(toolbar, "thread-sidebar")->isEnabled());
    EXPECT_EQ(button(toolbar, "thread-sidebar")->toolTip(), "Hide sidebar");
    // click() does nothing on a disabled button, so the recorded id also proves that this one is
    // enabled.
    button(toolbar, "thread-next")->click();
    EXPECT_EQ(opened, (std::vector<std::optional<QString>>{QString("thr-2")}));
}

TEST(ThreadToolbarTest, TheMoreMenuCopiesTheLinkAndSetsTheWorkspace)
{
    ThreadToolbar::Fields fields = loaded(Placement::other);
    fields.workspaces = {WorkspaceItem{"ws-1", "Launch"}};
    fields.currentWorkspaceId = QString("ws-1");
    int copies = 0;
    std::vector<std::optional<QString>> chosen;
    ThreadToolbar::Actions actions;
    actions.copyLink = [&] { ++copies; };
    actions.selectWorkspace = [&](std::optional<QString> id) { chosen.push_back(id); };
    ThreadToolbar toolbar(fields, actions);

    QMenu* menu = toolbar.findChild<QToolButton*>("thread-more")->menu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "Copy Link");
    items[0]->trigger();
    EXPECT_EQ(copies, 1);
    ASSERT_NE(items[1]->menu(), nullptr);
    items[1]->menu()->actions().front()->trigger(); // "No Workspace"
    EXPECT_EQ(chosen, (std::vector<std::optional<QString>>{std::nullopt}));
}

TEST(ThreadToolbarTest, TheStarShowsTheFavouriteAndThumbsOnlyWithASignalState)
{
    ThreadToolbar::Fields fields = loaded(Placement::other);
    fields.isFavorite = true;
    ThreadToolbar toolbar(fields, {});
    toolbar.resize(1200, ThreadToolbar::height);
    EXPECT_EQ(button(toolbar, "thread-favorite")->toolTip(), "Unfavorite");
    // findChild() without a name matches by type: with no thumbs in the fields the widget does not
    // exist at all, rather than being hidden.
    EXPECT_EQ(toolbar.findChild<ThreadThumbsButtons*>(), nullptr);

    std::vector<SuccessSignalDirection> taps;
    fields.thumbs = ThreadToolbar::Thumbs{SuccessSignalDirection::up, [&](SuccessSignalDirection d) { taps.push_back(d); }};
    toolbar.setFields(fields);
    auto* thumbs = toolbar.findChild<ThreadThumbsButtons*>();
    ASSERT_NE(thumbs, nullptr);
    EXPECT_TRUE(button(toolbar, "thread-thumb-up")->isChecked());
    EXPECT_EQ(button(toolbar, "thread-thumb-up")->accessibleDescription(), "Tap to take it back");
    EXPECT_EQ(button(toolbar, "thread-thumb-down")->toolTip(), "Didn't go well");
    EXPECT_EQ(button(toolbar, "thread-thumb-down")->accessibleDescription(),
              "Records how the latest development went, for your Success Patterns");
    // A press only reports its direction. The checked state follows the fields, so up stays
    // checked and down unchecked until the owner passes new ones.
    button(toolbar, "thread-thumb-down")->click();
    EXPECT_EQ(taps, std::vector{SuccessSignalDirection::down});
    EXPECT_TRUE(button(toolbar, "thread-thumb-up")->isChecked()) << "the owner decides the direction";
    EXPECT_FALSE(button(toolbar, "thread-thumb-down")->isChecked());
    // A screen reader toggles a thumb rather than clicking it.
    QAccessibleInterface* up = QAccessible::queryAccessibleInterface(button(toolbar, "thread-thumb-up"));
    ASSERT_TRUE(up && up->actionInterface());
    // Toggling the thumb already given reports up again and leaves it to the owner to take the
    // signal back; this route must not flip the checked state either.
    up->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(taps, (std::vector{SuccessSignalDirection::down, SuccessSignalDirection::up}));
    EXPECT_TRUE(button(toolbar, "thread-thumb-up")->isChecked());

    // isVisible() is false while a parent is hidden, so the toolbar has to be shown before the
    // check says anything about the thumbs themselves.
    toolbar.show();
    EXPECT_TRUE(thumbs->isVisible());
    toolbar.resize(300, ThreadToolbar::height);
    EXPECT_FALSE(thumbs->isVisible()) << "the thumbs give way on a narrow row";
}

// In either style a thumb reads as a button, selected and valued "Selected" while given, with the
// hint of what a press does.
TEST(ThreadThumbsButtonsTest, ReadAsButtonsSelectedWhileGiven)
{
    const QString takeBack = QStringLiteral("Tap to take it back");
    const QString records = QStringLiteral("Records how the latest development went, for your Success Patterns");
    for (const auto style : {ThreadThumbsButtons::Style::toolbar, ThreadThumbsButtons::Style::glass}) {
        SCOPED_TRACE(style == ThreadThumbsButtons::Style::toolbar ? "toolbar" : "glass");
        ThreadThumbsButtons thumbs(SuccessSignalDirection::up, style, [](auto) {});
        const auto read = [&](const char* name) {
            return QAccessible::queryAccessibleInterface(thumbs.findChild<QAbstractButton*>(name));
        };
        struct Case {
            std::optional<SuccessSignalDirection> given;
            bool upSelected;
            bool downSelected;
        };
        // The same widget goes through up, down and none, so each step must also clear what the
        // step before it selected.
        for (const Case& c : {Case{SuccessSignalDirection::up, true, false}, Case{SuccessSignalDirection::down, false, true},
                              Case{std::nullopt, false, false}}) {
            thumbs.setDirection(c.given);
            for (const auto& [name, selected] : {std::pair{"thread-thumb-up", c.upSelected},
                                                  std::pair{"thread-thumb-down", c.downSelected}}) {
                SCOPED_TRACE(name);
                QAccessibleInterface* thumb = read(name);
                ASSERT_NE(thumb, nullptr);
                EXPECT_EQ(thumb->role(), QAccessible::Button);
                EXPECT_EQ(bool(thumb->state().selected), selected);
                EXPECT_EQ(thumb->text(QAccessible::Value), selected ? QStringLiteral("Selected") : QString());
                EXPECT_EQ(thumb->text(QAccessible::Description), selected ? takeBack : records);
            }
        }
        EXPECT_EQ(read("thread-thumb-down")->text(QAccessible::Name), QStringLiteral("Didn't go well"));
    }
}

namespace {

// Holds a thread model whose star is off. The model takes its client from the backend, so backend
// must stay declared before it: members are built in this order and destroyed in reverse.
class ThreadFavoriteTest : public ::testing::Test {
protected:
    static constexpr char threadId[] = "thr-demo-1";
    const std::string favoritePath = std::string("/api/private/mobile/threads/") + threadId + "/favorite";

    TestBackend backend;
    std::unique_ptr<ThreadDetailViewModel> model = std::make_unique<ThreadDetailViewModel>(
        threadId, ThreadDetailViewModel::Shell{"Budget", "", false, std::nullopt},
        std::make_shared<APIThreadDetailFetcher>(backend.sharedClient()));
};

} // namespace

// The star is set at once and taken back if the request fails, except when a load began in
// between: then the failed toggle no longer touches the star.
TEST_F(ThreadFavoriteTest, ARefusedStarGoesBackUnlessALoadStartedMeanwhile)
{
    struct Case {
        const char* name;
        std::optional<devserver::Fault> fault;
        bool loadStartsMeanwhile;
        bool starAfter;
    };
    // A 200 reply with success false counts as a refusal just like a 500. The last case gets the
    // same 500 as the second yet keeps the star, because of the load alone.
    const Case cases[] = {
        {"accepted", std::nullopt, false, true},
        {"refused", scriptedReply(500, R"({"error":"down"})"), false, false},
        {"not applied", scriptedReply(200, R"({"success":false})"), false, false},
        {"refused after a newer load began", scriptedReply(500, R"({"error":"down"})"), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the star back to off, since the cases share the model. Each toggle then goes from
        // off to on and must send isFavorite true.
        model->setShell({"Budget", "", false, std::nullopt});
        backend.server().clearRequests();
        if (c.fault)
            backend.server().failNext("PUT", favoritePath, *c.fault);

        // The star is checked before runTask(), so the toggle must make its local change during
        // this call and not when the task is driven.
        auto toggling = toggleThreadFavorite(model.get(), backend.sharedClient());
        EXPECT_TRUE(model->shell().isFavorite) << "the star changes before the backend answers";
        if (c.loadStartsMeanwhile)
            model->cancelLoading();
        runTask(std::move(toggling));

        EXPECT_EQ(model->shell().isFavorite, c.starAfter);
        // One request even when refused: the rollback is local and sends no second PUT.
        const auto sent = backend.server().requests("PUT", favoritePath);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].body, R"({"isFavorite":true})");
    }
}

// A null client means signed out: the star changes and stays, with no request that could fail and
// undo it.
TEST_F(ThreadFavoriteTest, SignedOutOnlyTheStarChanges)
{
    runTask(toggleThreadFavorite(model.get(), nullptr));
    EXPECT_TRUE(model->shell().isFavorite);
    EXPECT_TRUE(backend.server().requests("PUT", favoritePath).empty());
}

namespace {

ThreadTrack listed(QString id, QString title, std::optional<QString> workspaceId)
{
    ThreadTrack track;
    track.id = std::move(id);
    track.title = std::move(title);
    track.workspaceId = std::move(workspaceId);
    return track;
}

// Keeps the tab state and both lists as separate objects, the way the actions take them. SetUp()
// lists one filed and one unfiled thread and shows the first in the active tab, so activeTabId()
// holds a value when a test dereferences it.
class ThreadToolbarActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        threads.setThreads({listed("thr-1", "Budget", QString("ws-1")), listed("thr-2", "Hiring", std::nullopt)});
        state.showInActiveTab(MacSection::read, QString("thr-1"), "Budget", MacViewHint::default_);
    }

    AppState state;
    ThreadsViewModel threads;
    ArchivedThreadsModel archived;
};

} // namespace

// The cases run in order on one tab. A listed id takes its row's title, an unlisted one falls back
// to Thread, and std::nullopt changes nothing, so the last case expects the thr-9 left by the one
// before.
TEST_F(ThreadToolbarActionsTest, StepsToANeighbourInTheSameTabTitledByItsRow)
{
    const qsizetype tabs = state.tabs().size();
    struct Case {
        const char* name;
        std::optional<QString> id;
        QString itemId;
        QString title;
    };
    const Case cases[] = {
        {"listed", QString("thr-2"), "thr-2", "Hiring"},
        {"not in the loaded list", QString("thr-9"), "thr-9", "Thread"},
        {"no neighbour", std::nullopt, "thr-9", "Thread"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openNeighbourThread(state, threads, c.id);
        EXPECT_EQ(state.activeTab()->itemId, c.itemId);
        EXPECT_EQ(state.activeTab()->title, c.title);
        EXPECT_EQ(state.tabs().size(), tabs);
    }
}

TEST_F(ThreadToolbarActionsTest, FilesTheThreadInAWorkspaceAndCopiesItsLink)
{
    ThreadToolbarActions actions(state, threads, archived, "thr-1", *state.activeTabId());
    EXPECT_EQ(actions.currentWorkspaceId(), "ws-1");
    actions.selectWorkspace(std::nullopt);
    EXPECT_EQ(actions.currentWorkspaceId(), std::nullopt);
    EXPECT_EQ(ThreadToolbarActions(state, threads, archived, "thr-gone", "").currentWorkspaceId(), std::nullopt);

    actions.copyLink();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), appLink("threads", "thr-1"));
}

namespace {

// The seeded Thread loaded from the stand-in, shown in a tab and listed in the shared list.
class ThreadToolbarMovesTest : public ::testing::Test {
protected:
    static constexpr char seededId[] = "thr-seed-0000";
    const std::string threadPath = std::string("/api/private/mobile/threads/") + seededId;
    const std::string archivedPath = "/api/private/mobile/threads/archived";

    // The order matters: the backend is seeded before the load, the row copies the section of the
    // loaded model, and the log is cleared last so that no test counts the load's own requests.
    void SetUp() override
    {
        backend.server().seedDemoShapes("demo-user");
        model = std::make_unique<ThreadDetailViewModel>(seededId, ThreadDetailViewModel::Shell{},
                                                        std::make_shared<APIThreadDetailFetcher>(backend.sharedClient()));
        runTask(model->load(true));
        ThreadTrack track = listed(seededId, "Seeded", std::nullopt);
        track.section = model->listSection();
        threads.setThreads({track});
        archived.setApi(backend.sharedClient());
        state.showInActiveTab(MacSection::read, QString(seededId), "Seeded", MacViewHint::default_);
        backend.server().clearRequests();
    }

    ThreadToolbarActions actions() { return ThreadToolbarActions(state, threads, archived, seededId, *state.activeTabId()); }
    // Polls because the reload may still be under way when a move's task has ended. One logged GET
    // is enough, so the log must hold none before the move.
    bool archivedListReloaded() { return waitUntil([&] { return !backend.server().requests("GET", archivedPath).empty(); }); }

    TestBackend backend;
    AppState state;
    ThreadsViewModel threads;
    ArchivedThreadsModel archived;
    std::unique_ptr<ThreadDetailViewModel> model;
};

} // namespace

// Without a model the fields are those of a toolbar before the first load. With one, reply and
// placement come from the loaded model and the star from its shell.
TEST_F(ThreadToolbarMovesTest, TheModelGivesTheToolbarItsReplyPlacementAndStar)
{
    const ThreadToolbar::Fields none = ThreadToolbar::fieldsOf(nullptr);
    EXPECT_FALSE(none.hasResponse);
    EXPECT_EQ(none.placement, std::nullopt);

    model->setShell({"Seeded", "", true, std::nullopt});
    const ThreadToolbar::Fields loadedFields = ThreadToolbar::fieldsOf(model.get());
    EXPECT_TRUE(loadedFields.hasResponse);
    EXPECT_EQ(loadedFields.placement, model->placement());
    EXPECT_TRUE(loadedFields.isFavorite);
}

TEST_F(ThreadToolbarMovesTest, AnAcceptedMoveRefilesTheListRowAndARefusedOneNothing)
{
    // failNext() spoils one request only, so the same move is refused first and accepted second.
    backend.server().failNext("PUT", threadPath + "/user-state", scriptedReply(500, R"({"error":"down"})"));
    EXPECT_FALSE(runTask(actions().moveThread(model.get(), backend.sharedClient(), ThreadMove::resolved)));
    EXPECT_NE(model->moveError(), std::nullopt);
    EXPECT_NE(threads.threads().at(0).section, ThreadListSection::resolved);

    EXPECT_TRUE(runTask(actions().moveThread(model.get(), backend.sharedClient(), ThreadMove::resolved)));
    EXPECT_EQ(model->placement(), ThreadDetailViewModel::Placement::resolved);
    EXPECT_EQ(threads.threads().at(0).section, ThreadListSection::resolved);
    EXPECT_TRUE(archivedListReloaded());

    EXPECT_FALSE(runTask(actions().moveThread(model.get(), nullptr, ThreadMove::later))) << "signed out";
    EXPECT_EQ(model->placement(), ThreadDetailViewModel::Placement::resolved);
}

TEST_F(ThreadToolbarMovesTest, ArchivingClosesTheTabOrTurnsTheOnlyTabHome)
{
    // The two-tab pass runs first; its cleanup leaves one tab, which the only-tab pass depends on.
    for (const bool onlyTab : {false, true}) {
        SCOPED_TRACE(onlyTab ? "only tab" : "two tabs");
        if (!onlyTab)
            state.openTab(MacSection::home, std::nullopt, "Conversations", MacViewHint::default_);
        // Makes the active tab show the thread in both passes, whatever tab was opened or left
        // before.
        state.showInActiveTab(MacSection::read, QString(seededId), "Seeded", MacViewHint::default_);
        const QString tabId = *state.activeTabId();
        const qsizetype tabs = state.tabs().size();

        EXPECT_TRUE(runTask(ThreadToolbarActions(state, threads, archived, seededId, tabId)
                                .archiveThread(model.get(), backend.sharedClient())));
        EXPECT_TRUE(threads.threads().empty()) << "the archived row leaves the list";
        EXPECT_TRUE(archivedListReloaded());
        if (onlyTab) {
            // The last tab is not closed but reused as the home tab, so the count stays at one.
            // The fatal check guards front().
            ASSERT_EQ(state.tabs().size(), 1);
            EXPECT_EQ(state.tabs().front().section, MacSection::home);
            EXPECT_EQ(state.tabs().front().title, "Conversations");
        } else {
            EXPECT_EQ(state.tabs().size(), tabs - 1);
        }
        while (state.tabs().size() > 1)
            state.closeTab(state.tabs().back().id);
        // Without this the next pass would find this pass's GET and archivedListReloaded() would
        // succeed at once.
        backend.server().clearRequests();
    }
}
