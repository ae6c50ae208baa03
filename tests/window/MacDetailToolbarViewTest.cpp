#include "support/AppModelFixture.h"

#include "app/AppState.h"
#include "devserver/ShapeLog.h"
#include "home/HomeViewModel.h"
#include "support/OpenedLinks.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "window/views/MacDetailToolbarView.h"
#include "work/SharedWorkList.h"
#include "work/WorkListViewModel.h"
#include "work/MacWorkMenuState.h"
#include "work/views/MacWorkBreadcrumb.h"
#include "work/views/MacWorkMenuDialogs.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>

#include <nlohmann/json.hpp>

namespace keldra::test {
namespace {

const QString chatId = QStringLiteral("conv-demo-1");
const QString taskId = QStringLiteral("task-demo-1");
// These paths end in the two ids above and have to change with them: patches() picks requests by
// path, so a mismatch would find nothing and the waits would run out.
constexpr char chatAdapter[] = "/api/private/adapter/conversation/conv-demo-1";
constexpr char taskAdapter[] = "/api/private/adapter/task/task-demo-1";

// The other fields are fixed, so two entries are equal exactly when id, favourite flag and title
// agree. That lets a test compare the whole list and notice a changed neighbour.
RecentItem recent(const QString& id, bool isFavorite, const QString& title = QStringLiteral("Launch ideas"))
{
    return RecentItem{QStringLiteral("conversation"), id, title, QStringLiteral("snippet"), 3, isFavorite, std::nullopt};
}

// Looks for an exact match among the menu's own actions and does not go into submenus, so a
// submenu's entries need a call on that submenu. Gives null when nothing matches.
QAction* actionWithText(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The bar over a signed-in application state, its server changes going to the stand-in backend.
class MacDetailToolbarViewTest : public AppModelFixture {
protected:
    void SetUp() override
    {
        AppModelFixture::SetUp();
        runTask(model->start());
        ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
        ASSERT_TRUE(model->deps());
        // Starting the model and signing in send requests of their own. Dropping them here means a
        // test sees only what it caused itself.
        server->clearRequests();
    }

    void TearDown() override
    {
        // The toolbar goes first, while the model its environment refers to is still there.
        toolbar.reset();
        // Done here and not in the tests, so a test that stops at a failed ASSERT still leaves no
        // handler or appearance behind. Unsetting a scheme that has no handler does nothing.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        Appearance::shared().setOverride(std::nullopt);
        AppModelFixture::TearDown();
    }

    AppState& app() const { return model->appState(); }
    HomeViewModel& home() const { return HomeViewModel::shared(app()); }

    MacDetailToolbarView& show()
    {
        // The dependencies are passed as a function that looks them up at each call and gives null
        // when the model has none, so the toolbar does not hold a pointer taken once at
        // construction.
        const MacViewEnvironment env{app(), auth(), defaults,
                                     [this]() -> const AppDependencies* { return model->deps() ? &*model->deps() : nullptr; },
                                     &model->imports(), model->launcher()};
        toolbar = std::make_unique<MacDetailToolbarView>(env);
        toolbar->resize(640, MacDetailToolbarView::barHeight);
        toolbar->show();
        return *toolbar;
    }

    QString open(MacSection section, const QString& itemId, const QString& title = {},
                 MacViewHint hint = MacViewHint::default_)
    {
        return app().openTab(section, itemId, title, hint);
    }

    // Gives one parsed body for each PATCH to the path since the requests were last cleared. A
    // body that is not valid JSON throws and so fails the test.
    std::vector<nlohmann::json> patches(const std::string& path) const
    {
        std::vector<nlohmann::json> bodies;
        for (const auto& request : server->requests("PATCH", path))
            bodies.push_back(nlohmann::json::parse(request.body));
        return bodies;
    }

    // Compares the id only, so a tab that has been pointed at another item still counts as open.
    bool hasTab(const QString& tabId) const
    {
        return std::any_of(app().tabs().begin(), app().tabs().end(), [&](const MacTab& tab) { return tab.id == tabId; });
    }

    // Puts a live row in the log, with an empty deletedAt, so a later deletion has something to
    // mark.
    void seedShapeRow(const std::string& table, const QString& id)
    {
        server->shapeLog().upsert("demo-user", table, {{"id", id.toStdString()}, {"deletedAt", std::nullopt}});
    }

    // An empty result means either that no row came back for the id or that the row is not
    // deleted. A test that wants to tell these apart has to seed the row first.
    std::optional<std::string> deletedAt(const std::string& table, const QString& id) const
    {
        const auto page = server->shapeLog().read(
            {"demo-user", table, std::pair{std::string("id"), id.toStdString()}, {"id", "deletedAt"}}, -1, 1);
        return page.operations.empty() ? std::nullopt : page.operations.front().value.at("deletedAt");
    }

    std::unique_ptr<MacDetailToolbarView> toolbar;
};

TEST_F(MacDetailToolbarViewTest, TitlesAndControlsFollowTheSectionOfTheActiveTab)
{
    MacDetailToolbarView& bar = show();
    EXPECT_EQ(bar.height(), 48);
    struct Case {
        MacSection section;
        QString defaultTitle;
        bool commands;
    };
    const Case cases[] = {
        {MacSection::home, "Chat", true},      {MacSection::work, "Document", false},
        {MacSection::tasks, "Task", true},     {MacSection::email, "Email", false},
        {MacSection::person, "Person", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultTitle.toStdString());
        // Opened without a title, the tab shows the default for its section: "item-Chat" in home
        // reads "Chat".
        open(c.section, "item-" + c.defaultTitle);
        EXPECT_EQ(bar.shownTitle(), c.defaultTitle);
        EXPECT_EQ(bar.copyLinkButton()->isVisible(), c.commands);
        EXPECT_EQ(bar.moreButton()->isVisible(), c.commands);
        EXPECT_FALSE(bar.gmailButton()->isVisible());
        // Where the section has no commands, no menu is made at all, so callers get null and not
        // an empty menu.
        EXPECT_EQ(bar.makeMoreMenu() != nullptr, c.commands);

        // A title of its own wins, and a later rename shows at once.
        open(c.section, "item-" + c.defaultTitle, "Quarterly numbers");
        EXPECT_EQ(bar.shownTitle(), QStringLiteral("Quarterly numbers"));
    }
    // The last case left a person tab active, for which this button is hidden; the tooltip is
    // there all the same.
    EXPECT_EQ(bar.copyLinkButton()->toolTip(), QStringLiteral("Copy link"));

    // Switching tabs redraws for the tab now active.
    const QString chat = open(MacSection::home, chatId, "Launch ideas");
    open(MacSection::person, "ada@example.com");
    app().selectTab(chat);
    EXPECT_EQ(bar.shownTitle(), QStringLiteral("Launch ideas"));
    saveScreenshot(bar, QStringLiteral("detail-toolbar-chat"));
    Appearance::shared().setOverride(true);
    saveScreenshot(bar, QStringLiteral("detail-toolbar-chat-dark"));
}

TEST_F(MacDetailToolbarViewTest, CopyLinkPutsTheItemsWebAddressOnTheClipboard)
{
    MacDetailToolbarView& bar = show();
    // The trailing slash is removed because the paths below begin with one. A home item is
    // addressed under /app/chat/ and a task under /app/tasks/.
    const QString base = baseURL.toString(QUrl::StripTrailingSlash);
    open(MacSection::home, chatId);
    bar.copyLinkButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), base + "/app/chat/" + chatId);
    open(MacSection::tasks, taskId);
    bar.copyLinkButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), base + "/app/tasks/" + taskId);
}

TEST_F(MacDetailToolbarViewTest, FavouriteFlipsTheFirstMatchingRecentThenTellsTheServer)
{
    MacDetailToolbarView& bar = show();
    // The chat is listed twice with opposite flags. A lookup that took the last match, or any
    // favoured match, would read true here, while the first match reads false.
    home().setRecents({recent("other", true), recent(chatId, false), recent(chatId, true, "Copy")});
    open(MacSection::home, chatId);

    // Only the first entry counts: it says not favoured.
    EXPECT_FALSE(bar.isFavorite());
    std::unique_ptr<QMenu> menu = bar.makeMoreMenu();
    QAction* favorite = menu->findChild<QAction*>(QStringLiteral("detail-toolbar-favorite"));
    ASSERT_NE(favorite, nullptr);
    EXPECT_EQ(favorite->text(), QStringLiteral("Favorite"));
    favorite->trigger();
    // The list changes before the server answers; the second entry and its neighbours stay.
    EXPECT_EQ(home().recents(),
              (std::vector<RecentItem>{recent("other", true), recent(chatId, true), recent(chatId, true, "Copy")}));
    EXPECT_TRUE(bar.isFavorite());
    ASSERT_TRUE(waitUntil([&] { return patches(chatAdapter).size() == 1; }));
    // The body carries the one changed field and nothing else of the chat.
    EXPECT_EQ(patches(chatAdapter)[0], (nlohmann::json{{"fields", {{"isFavorite", true}}}}));

    // A new menu is made to read the label after the change; the earlier one was built when the
    // chat was not yet favoured.
    menu = bar.makeMoreMenu();
    favorite = menu->findChild<QAction*>(QStringLiteral("detail-toolbar-favorite"));
    EXPECT_EQ(favorite->text(), QStringLiteral("Unfavorite"));
    bar.toggleFavorite();
    // The toggle goes back on the first match at index 1 only; the second entry for the same chat
    // keeps its flag.
    EXPECT_FALSE(home().recents()[1].isFavorite);
    EXPECT_TRUE(home().recents()[2].isFavorite);
    ASSERT_TRUE(waitUntil([&] { return patches(chatAdapter).size() == 2; }));
    EXPECT_EQ(patches(chatAdapter)[1], (nlohmann::json{{"fields", {{"isFavorite", false}}}}));

    // A chat that is not among the recents reads as not favoured: choosing it asks for true and
    // leaves the list alone. The server refusing the unknown chat changes nothing either.
    const std::vector<RecentItem> before = home().recents();
    open(MacSection::home, "conv-elsewhere");
    bar.toggleFavorite();
    const std::string elsewhere = "/api/private/adapter/conversation/conv-elsewhere";
    ASSERT_TRUE(waitUntil([&] { return patches(elsewhere).size() == 1; }));
    EXPECT_EQ(patches(elsewhere)[0], (nlohmann::json{{"fields", {{"isFavorite", true}}}}));
    EXPECT_EQ(home().recents(), before);
    EXPECT_FALSE(bar.isFavorite());
}

TEST_F(MacDetailToolbarViewTest, WorkspaceChoicesMoveTheChatOrTaskWithOrWithoutAWorkspace)
{
    MacDetailToolbarView& bar = show();
    WorkspaceItem design;
    design.id = QStringLiteral("ws-demo-2");
    design.name = QStringLiteral("Design");
    // The submenu offers the workspaces held by the home model, so this has to be set before the
    // menu is made.
    home().setWorkspaces({design});

    struct Case {
        MacSection section;
        QString itemId;
        std::string adapterPath;
        bool hasFavorite;
    };
    const Case cases[] = {{MacSection::home, chatId, chatAdapter, true}, {MacSection::tasks, taskId, taskAdapter, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapterPath);
        open(c.section, c.itemId);
        // One menu serves both choices below. It owns the submenu, so it has to stay alive until
        // the second trigger.
        const std::unique_ptr<QMenu> menu = bar.makeMoreMenu();
        ASSERT_NE(menu, nullptr);
        // Only the chat has a favourite entry; a task's menu goes without it.
        EXPECT_EQ(menu->findChild<QAction*>(QStringLiteral("detail-toolbar-favorite")) != nullptr, c.hasFavorite);
        QAction* submenuAction = actionWithText(*menu, QStringLiteral("Set Workspace"));
        ASSERT_NE(submenuAction, nullptr);
        QMenu* submenu = submenuAction->menu();
        ASSERT_NE(submenu, nullptr);
        // The trash closes the menu, after a divider.
        const QList<QAction*> items = menu->actions();
        EXPECT_EQ(items.back()->text(), QStringLiteral("Move to Trash"));
        EXPECT_TRUE(items[items.size() - 2]->isSeparator());

        actionWithText(*submenu, QStringLiteral("Design"))->trigger();
        ASSERT_TRUE(waitUntil([&] { return patches(c.adapterPath).size() == 1; }));
        EXPECT_EQ(patches(c.adapterPath)[0], (nlohmann::json{{"fields", {{"workspaceId", "ws-demo-2"}}}}));

        // "No Workspace" clears the workspace: a member left out would change nothing.
        actionWithText(*submenu, QStringLiteral("No Workspace"))->trigger();
        ASSERT_TRUE(waitUntil([&] { return patches(c.adapterPath).size() == 2; }));
        // JSON comparison tells a null member from a missing one, so this fails if the field is
        // merely left out.
        EXPECT_EQ(patches(c.adapterPath)[1], (nlohmann::json{{"fields", {{"workspaceId", nullptr}}}}));
    }
}

TEST_F(MacDetailToolbarViewTest, MoveToTrashDeletesThenClosesTheTabThatStillShowsTheItem)
{
    MacDetailToolbarView& bar = show();
    struct Case {
        MacSection section;
        QString itemId;
        std::string table;
        std::string path;
    };
    const Case cases[] = {
        {MacSection::home, "conv-trash-1", "Conversation", "/api/private/mobile/chat/conv-trash-1"},
        {MacSection::tasks, "task-trash-1", "Task", "/api/private/mobile/tasks/task-trash-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The server needs a row to mark as deleted; the last check of the loop reads that mark.
        seedShapeRow(c.table, c.itemId);
        const QString tabId = open(c.section, c.itemId);
        const std::unique_ptr<QMenu> menu = bar.makeMoreMenu();
        QAction* trash = menu->findChild<QAction*>(QStringLiteral("detail-toolbar-trash"));
        ASSERT_NE(trash, nullptr);
        EXPECT_EQ(trash->text(), QStringLiteral("Move to Trash"));
        trash->trigger();
        // The tab closes only after the deletion has been answered, so once it is gone the request
        // and the row can be checked without another wait.
        ASSERT_TRUE(waitUntil([&] { return !hasTab(tabId); }));
        const auto deletes = server->requests("DELETE", c.path);
        ASSERT_EQ(deletes.size(), 1u);
        EXPECT_TRUE(deletes[0].body.empty());
        // The row is still in the log and now carries a deletion time; it is marked, not removed.
        EXPECT_TRUE(deletedAt(c.table, c.itemId).has_value());
    }
}

TEST_F(MacDetailToolbarViewTest, ATabPointedElsewhereBeforeTheServerAnswersStaysOpen)
{
    MacDetailToolbarView& bar = show();
    seedShapeRow("Task", "task-trash-2");
    const std::string path = "/api/private/mobile/tasks/task-trash-2";
    // Holds the answer back for 300 ms, which leaves time to point the tab at another item while
    // the deletion is still under way.
    server->failNext("DELETE", path, devserver::Fault{.delay = std::chrono::milliseconds(300)});
    const QString tabId = open(MacSection::tasks, "task-trash-2", "Trash me");

    bar.moveToTrash();
    // The first section and item say what the tab is expected to show now, the second pair what it
    // should show next. The ASSERT makes sure the tab really changed, as the rest of the test
    // would mean little otherwise.
    ASSERT_TRUE(app().retargetTab(tabId, MacSection::tasks, QString("task-trash-2"), MacSection::tasks,
                                  QString("task-kept"), "Kept", MacViewHint::default_));
    // Shows that the deletion itself went through, so the tab is not open merely because nothing
    // happened.
    ASSERT_TRUE(waitUntil([&] { return deletedAt("Task", "task-trash-2").has_value(); }));
    // Give the answer time to arrive and be handled.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(hasTab(tabId));
    EXPECT_EQ(app().activeTab()->itemId, QString("task-kept"));
}

TEST_F(MacDetailToolbarViewTest, MoveToTrashClosesTheTabEvenWhenTheServerCannotBeReached)
{
    MacDetailToolbarView& bar = show();
    const QString tabId = open(MacSection::home, "conv-unreachable");
    // Stopped only after the tab is open, because SetUp() needs the server to sign in. The
    // deletion then fails, and the tab must close even so.
    server->stop();
    bar.moveToTrash();
    EXPECT_TRUE(waitUntil([&] { return !hasTab(tabId); }));
}

TEST_F(MacDetailToolbarViewTest, TheGmailButtonAppearsWithTheTabsLinkAndOpensOnlyWebAddresses)
{
    MacDetailToolbarView& bar = show();
    OpenedLinks opened;
    // Both schemes are caught, so nothing reaches the desktop. If the bar did open the file
    // address further down, it would turn up in the list and fail the last comparison.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &opened, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    const QString tabId = open(MacSection::email, "msg-1", "Invoice");
    EXPECT_EQ(bar.shownTitle(), QStringLiteral("Invoice"));
    EXPECT_FALSE(bar.gmailButton()->isVisible());

    // Another tab's link is not this tab's.
    app().setEmailTabLinks({{QStringLiteral("other-tab"), QUrl("https://mail.google.com/mail/u/0/#all/other")}});
    EXPECT_FALSE(bar.gmailButton()->isVisible());

    const QUrl link("https://mail.google.com/mail/u/0/#all/18c2f");
    // The button appears as soon as the links change; the tab is neither reopened nor selected
    // again.
    app().setEmailTabLinks({{tabId, link}});
    ASSERT_TRUE(bar.gmailButton()->isVisible());
    EXPECT_EQ(bar.gmailButton()->toolTip(), QStringLiteral("Open this email in Gmail"));
    EXPECT_EQ(bar.gmailButton()->text(), QStringLiteral("Open in Gmail"));
    saveScreenshot(bar, QStringLiteral("detail-toolbar-email"));
    bar.gmailButton()->click();
    EXPECT_EQ(opened.urls, std::vector<QUrl>{link});

    // Only web addresses are opened.
    app().setEmailTabLinks({{tabId, QUrl("file:///etc/passwd")}});
    // Called directly and not by a click, so the check does not depend on whether the button is
    // visible for such a link. The list still holds only the earlier web address.
    bar.openInGmail();
    EXPECT_EQ(opened.urls, std::vector<QUrl>{link});
}

TEST_F(MacDetailToolbarViewTest, APlanTabWhoseEntryResolvesShowsTheWorkBreadcrumb)
{
    MacDetailToolbarView& bar = show();
    const WorkAsset plan{"plan-1", "taskplan", "Offsite plan", QString("task-plan-1"), std::nullopt, std::nullopt};
    const WorkAsset memo{"memo-1", "memo", "Memo", QString("task-memo-1"), std::nullopt, std::nullopt};
    // Makes a work list entry for one task, headed by the given asset. For task-plan-1 the row id
    // becomes "task:task-plan-1", and the task id is also stored on its own.
    const auto group = [](const QString& task, const WorkAsset& root) {
        return WorkListItem{WorkRow{"task:" + task, WorkRow::Kind::taskGroup, root, {}, std::nullopt,
                                    WorkTask{task, "Task " + task, "todo"}, task}};
    };
    const WorkListItem entry = group("task-plan-1", plan);

    // No entry yet: the tab's title.
    const QString planTab = open(MacSection::tasks, "task-plan-1", "Plan", MacViewHint::plan);
    EXPECT_EQ(bar.shownTitle(), QStringLiteral("Plan"));
    EXPECT_EQ(bar.breadcrumb(), nullptr);

    // The snapshot holds two groups, so the bar has to pick the one belonging to the tab's task.
    // It redraws from this change alone, without the tab being touched.
    SharedWorkList::of(app()).model()->setSnapshot({{entry, group("task-memo-1", memo)}});
    ASSERT_NE(bar.breadcrumb(), nullptr);
    // Title and breadcrumb exclude each other: while the breadcrumb shows, there is no title to
    // read.
    EXPECT_FALSE(bar.shownTitle().has_value());
    EXPECT_EQ(bar.breadcrumb()->item(), entry);
    EXPECT_EQ(bar.breadcrumb()->tabId(), planTab);
    EXPECT_FALSE(bar.breadcrumb()->documentId().has_value());
    EXPECT_EQ(bar.breadcrumb()->title(), QStringLiteral("Offsite plan"));
    EXPECT_TRUE(bar.copyLinkButton()->isVisible());
    saveScreenshot(bar, QStringLiteral("detail-toolbar-plan"));

    // Unrelated redraws keep the breadcrumb, and with it its menu state.
    const MacWorkBreadcrumb* shown = bar.breadcrumb();
    const MacWorkMenuState* menuState = &shown->menuState();
    // The recents feed the favourite state, so changing them touches the bar but not the work
    // entry. Equal pointers show that the breadcrumb was kept and not rebuilt with the same
    // content.
    home().setRecents({recent(chatId, true)});
    EXPECT_EQ(bar.breadcrumb(), shown);
    EXPECT_EQ(&bar.breadcrumb()->menuState(), menuState);

    // The same task shown by default, or a group not headed by a plan: the title.
    open(MacSection::tasks, "task-plan-1", "Plan", MacViewHint::default_);
    EXPECT_EQ(bar.shownTitle(), QStringLiteral("Plan"));
    // The hint is right and the task has an entry, but a memo heads the group, so no breadcrumb
    // appears. The empty title then falls back to "Task".
    open(MacSection::tasks, "task-memo-1", "", MacViewHint::plan);
    EXPECT_EQ(bar.shownTitle(), QStringLiteral("Task"));
    EXPECT_EQ(bar.breadcrumb(), nullptr);

    // A fresh work list model (as after signing out) is followed too.
    open(MacSection::tasks, "task-plan-1", "Plan", MacViewHint::plan);
    ASSERT_NE(bar.breadcrumb(), nullptr);
    // The new model is empty, so the breadcrumb goes at once. The snapshot set next on that model
    // brings it back, which shows the bar listens to the new model and not just to the one it
    // started with.
    SharedWorkList::of(app()).setModel(std::make_shared<WorkListViewModel>());
    EXPECT_EQ(bar.breadcrumb(), nullptr);
    SharedWorkList::of(app()).model()->setSnapshot({{entry}});
    EXPECT_NE(bar.breadcrumb(), nullptr);
}

// A work action changes the local rows, and so the entry, before it fails: the breadcrumb that
// started it is the one still there to say so.
TEST_F(MacDetailToolbarViewTest, AFailureFromTheBreadcrumbsMenuShowsAfterTheEntryChanged)
{
    MacDetailToolbarView& bar = show();
    WorkAsset plan{"plan-1", "taskplan", "Offsite plan", QString("task-plan-1"), std::nullopt, std::nullopt};
    const auto group = [](const WorkAsset& root) {
        return WorkListItem{WorkRow{"task:task-plan-1", WorkRow::Kind::taskGroup, root, {}, std::nullopt,
                                    WorkTask{"task-plan-1", "Task", "todo"}, QStringLiteral("task-plan-1")}};
    };
    open(MacSection::tasks, "task-plan-1", "Plan", MacViewHint::plan);
    SharedWorkList::of(app()).model()->setSnapshot({{group(plan)}});
    ASSERT_NE(bar.breadcrumb(), nullptr);
    MacWorkBreadcrumb* breadcrumb = bar.breadcrumb();
    const QString sentence = QStringLiteral("Couldn't archive \u201cOffsite plan\u201d. Check your connection and try again.");
    // The action runs through the breadcrumb's own menu state, and the sentence it returns is the
    // error the dialog has to show. The snapshot is replaced before that, so the entry changes
    // while the action is still running.
    breadcrumb->menuState().run([&]() -> QCoro::Task<std::optional<QString>> {
        // The local write the action makes first; the server's refusal comes after.
        WorkAsset archived = plan;
        archived.title = QStringLiteral("Offsite plan (archived)");
        SharedWorkList::of(app()).model()->setSnapshot({{group(archived)}});
        co_return sentence;
    });
    // The breadcrumb is fetched from the bar again at each check and the old pointer is not used,
    // so the dialog must belong to the breadcrumb on show now.
    ASSERT_TRUE(waitUntil([&] {
        return bar.breadcrumb() && bar.breadcrumb()->dialogs().errorDialog()
            && bar.breadcrumb()->dialogs().errorDialog()->isVisible();
    }));
    // The dialog text is a fixed heading, an empty line and then the action's sentence, which
    // still names the plan by its earlier title.
    EXPECT_EQ(bar.breadcrumb()->dialogs().errorDialog()->text(),
              QStringLiteral("Couldn't update your work\n\n") + sentence);
    EXPECT_EQ(bar.breadcrumb()->title(), QStringLiteral("Offsite plan (archived)")) << "the path is the new one";
}

} // namespace
} // namespace keldra::test
