#include "support/MainWindowFixture.h"

#include "app/AppModel.h"
#include "app/MacTab.h"
#include "auth/AccountList.h"
#include "app/views/MacAppRoot.h"
#include "home/views/MacHomeListBody.h"
#include "home/views/MacHomeListModel.h"
#include "support/MouseEvents.h"
#include "support/Screenshot.h"
#include "threads/ThreadDetailScreenController.h"
#include "threads/ThreadDetailViewModel.h"
#include "threads/ThreadsViewModel.h"
#include "threads/views/MacThreadDetailView.h"
#include "threads/views/MacThreadInfoSidebar.h"
#include "threads/views/ThreadNewEmailSection.h"
#include "threads/views/ThreadTimelineSection.h"
#include "threads/views/ThreadTitleRow.h"
#include "threads/views/ThreadToolbar.h"
#include "window/views/MacDetailPaneView.h"
#include "window/views/MacMainView.h"
#include "window/views/MacRootView.h"

#include <QAbstractButton>
#include <QListView>

namespace keldra::test {
namespace {

class ThreadScreenJourneyTest : public MainWindowFixture {
protected:
    void TearDown() override
    {
        root.reset();
        MainWindowFixture::TearDown();
    }

    MacMainView* mainView() const { return qobject_cast<MacMainView*>(root->rootView().content()); }

    std::unique_ptr<MacAppRoot> root;
};

// Signed in, on Home, a click on a Thread opens it in the tab, where it loads and titles the tab.
TEST_F(ThreadScreenJourneyTest, AThreadClickedOnHomeLoadsInItsTab)
{
    server->seedDemoShapes("demo-user");
    ASSERT_TRUE(signInWithSyncedThread());
    root = std::make_unique<MacAppRoot>(*model, [] {});
    root->resize(1200, 800);
    root->show();
    ASSERT_NE(mainView(), nullptr);

    const ThreadsViewModel& threads = ThreadsViewModel::shared(app());
    const QString id = QStringLiteral("thr-seed-0000");
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(threads.threads().begin(), threads.threads().end(),
                           [&](const ThreadTrack& track) { return track.id == id; });
    }));
    auto* body = root->findChild<MacHomeListBody*>();
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(waitUntil([&] { return body->model().rowOf(id) >= 0; }));
    const QModelIndex row = body->model().index(body->model().rowOf(id));
    body->listView()->scrollTo(row);
    const QPoint centre = body->listView()->visualRect(row).center();
    sendMouse(*body->listView()->viewport(), QEvent::MouseButtonPress, centre);
    sendMouse(*body->listView()->viewport(), QEvent::MouseButtonRelease, centre);

    auto* screen = qobject_cast<MacThreadDetailView*>(mainView()->detailPane()->content());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->threadId(), id);
    ASSERT_TRUE(waitUntil([&] { return screen->currentBody()->objectName() == "thread-content"; }));
    const QString title = screen->controller().model()->shell().title;
    EXPECT_FALSE(title.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return app().activeTab() && app().activeTab()->title == title; }));

    // Every section is in place for the loaded Thread.
    EXPECT_NE(screen->findChild<ThreadToolbar*>(), nullptr);
    EXPECT_NE(screen->findChild<ThreadTitleRow*>(), nullptr);
    auto* timeline = screen->findChild<ThreadTimelineSection*>();
    ASSERT_NE(timeline, nullptr);
    EXPECT_TRUE(waitUntil([&] { return !timeline->rowViews().empty(); }));
    EXPECT_NE(screen->findChild<MacThreadInfoSidebar*>(), nullptr);
    auto* newEmail = screen->findChild<ThreadNewEmailSection*>();
    ASSERT_NE(newEmail, nullptr);
    EXPECT_NE(newEmail->row(QStringLiteral("in-demo-1")), nullptr);

    // Mail that arrives over sync shows without a visible reload.
    ThreadDetailViewModel& threadModel = *screen->controller().model();
    const auto mailId = server->addThreadMail(id.toStdString(), "Budget", "New numbers");
    ASSERT_TRUE(mailId.has_value());
    ASSERT_TRUE(waitUntil([&] { return newEmail->row(QString::fromStdString(*mailId)) != nullptr; }));
    EXPECT_EQ(screen->currentBody()->objectName(), "thread-content");
    saveScreenshot(*root, QStringLiteral("thread-screen-window"));

    // Resolving from the toolbar reaches the backend and shows at once.
    auto* resolve = screen->findChild<QAbstractButton*>(QStringLiteral("thread-resolve"));
    ASSERT_NE(resolve, nullptr);
    resolve->click();
    EXPECT_EQ(threadModel.placement(), ThreadDetailViewModel::Placement::resolved);
    EXPECT_TRUE(waitUntil([&] {
        return !server->requests("PUT", "/api/private/mobile/threads/" + id.toStdString() + "/user-state").empty();
    }));
}

// The shown screen's drafts follow the account's database: they go when it closes, and once it
// opens again the screen follows the new one, where sync brings a further draft.
TEST_F(ThreadScreenJourneyTest, TheDraftsFollowTheDatabaseClosingAndOpening)
{
    server->seedDemoShapes("demo-user");
    ASSERT_TRUE(signInWithSyncedThread());
    root = std::make_unique<MacAppRoot>(*model, [] {});
    root->resize(1200, 800);
    root->show();
    ASSERT_NE(mainView(), nullptr);
    app().openTab(MacSection::read, QStringLiteral("thr-seed-0000"), QStringLiteral("Thread"), MacViewHint::default_);
    auto* screen = qobject_cast<MacThreadDetailView*>(mainView()->detailPane()->content());
    ASSERT_NE(screen, nullptr);
    const ThreadDetailScreenController& controller = screen->controller();
    constexpr std::size_t seededDrafts = 2;
    ASSERT_TRUE(waitUntil([&] { return controller.drafts().size() == seededDrafts; }));

    const std::optional<Account> account = auth().accountList().activeAccount();
    ASSERT_TRUE(account);
    model->deps()->deactivate();
    EXPECT_TRUE(controller.drafts().empty());
    model->deps()->activate(*account);
    EXPECT_TRUE(waitUntil([&] { return controller.drafts().size() == seededDrafts; }));
    server->shapeLog().upsert("demo-user", "Asset",
                              {{"id", "asset-after-reopen"}, {"assetType", "email"}, {"title", "Follow-up"},
                               {"isFavorite", "false"}, {"threadId", "thr-seed-0000"},
                               {"createdAt", "2025-03-01T10:00:00.000Z"}, {"updatedAt", "2025-03-01T10:00:00.000Z"}});
    EXPECT_TRUE(waitUntil([&] { return controller.drafts().size() == seededDrafts + 1; }));
}

} // namespace
} // namespace keldra::test
