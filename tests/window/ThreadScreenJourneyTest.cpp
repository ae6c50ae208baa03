/*
 * Plays a user's way through the Thread screen in a full window against the test server. Each test
 * signs in with seeded data, reaches the screen by a click on Home or by opening a tab, and then
 * works its widgets. Effects are checked on both sides: in the models and widgets, and in the
 * requests the server recorded. What must happen within the call is asserted directly, while
 * whatever depends on sync or a reply goes through waitUntil, so moving a check from one form to
 * the other changes what is tested.
 */
#include "support/MainWindowFixture.h"

#include "app/AppModel.h"
#include "app/MacTab.h"
#include "app/views/MacAppRoot.h"
#include "auth/AccountList.h"
#include "home/views/MacHomeListBody.h"
#include "home/views/MacHomeListModel.h"
#include "support/MouseEvents.h"
#include "support/Screenshot.h"
#include "threads/ThreadDetailScreenController.h"
#include "threads/ThreadDetailViewModel.h"
#include "threads/ThreadSignalModel.h"
#include "threads/ThreadsViewModel.h"
#include "threads/views/MacThreadDetailSections.h"
#include "threads/views/MacThreadDetailView.h"
#include "threads/views/MacThreadInfoSidebar.h"
#include "threads/views/SuccessSignalPanel.h"
#include "threads/views/ThreadEmailIntentSheet.h"
#include "threads/views/ThreadNewEmailSection.h"
#include "threads/views/ThreadThumbsButtons.h"
#include "threads/views/ThreadTimelineSection.h"
#include "threads/views/ThreadTitleRow.h"
#include "threads/views/ThreadToolbar.h"
#include "window/views/MacDetailPaneView.h"
#include "window/views/MacMainView.h"
#include "window/views/MacRootView.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include <nlohmann/json.hpp>

namespace keldra::test {
namespace {

class ThreadScreenJourneyTest : public MainWindowFixture {
protected:

    // Signs in with the demo account's synced Threads and shows the main window.
    void showSignedInWindow()
    {
        // The data is seeded before the sign-in, whose wait for a synced Thread needs something to
        // sync.
        server->seedDemoShapes("demo-user");
        ASSERT_TRUE(signInWithSyncedThread());
        showRoot();
        ASSERT_NE(mainView(), nullptr);
    }

    // Reads the pane right after openTab, without a wait, so the tab must build its screen within
    // that call. The result is null when the pane holds another kind of content, which callers
    // check before using it.
    MacThreadDetailView* openThreadScreen(const QString& id)
    {
        app().openTab(MacSection::read, id, QStringLiteral("Thread"), MacViewHint::default_);
        return qobject_cast<MacThreadDetailView*>(mainView()->detailPane()->content());
    }

};

// Signed in, on Home, a click on a Thread opens it in the tab, where it loads and titles the tab.
TEST_F(ThreadScreenJourneyTest, AThreadClickedOnHomeLoadsInItsTab)
{
    // A failed ASSERT inside a helper only returns from the helper; this wrapper ends the test as
    // well, so nothing below runs on a window that was never shown.
    ASSERT_NO_FATAL_FAILURE(showSignedInWindow());

    const ThreadsViewModel& threads = ThreadsViewModel::shared(app());
    const QString id = QStringLiteral("thr-seed-0000");
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(threads.threads().begin(), threads.threads().end(),
                           [&](const ThreadTrack& track) { return track.id == id; });
    }));
    auto* body = root->findChild<MacHomeListBody*>();
    ASSERT_NE(body, nullptr);
    // The list has a model of its own, so a Thread known to the shared view model may not have a
    // row yet. A negative row means it is absent.
    ASSERT_TRUE(waitUntil([&] { return body->model().rowOf(id) >= 0; }));
    const QModelIndex row = body->model().index(body->model().rowOf(id));
    // The row is scrolled into view first, because visualRect gives its place in viewport
    // coordinates and the click has to land inside the viewport. For the same reason the mouse
    // events go to the viewport and not to the list view.
    body->listView()->scrollTo(row);
    const QPoint centre = body->listView()->visualRect(row).center();
    sendMouse(*body->listView()->viewport(), QEvent::MouseButtonPress, centre);
    sendMouse(*body->listView()->viewport(), QEvent::MouseButtonRelease, centre);

    // No wait here: the release of the mouse has to open the screen by itself, and a deferred
    // opening would fail the check below.
    auto* screen = qobject_cast<MacThreadDetailView*>(mainView()->detailPane()->content());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->threadId(), id);
    ASSERT_TRUE(waitUntil([&] { return screen->currentBody()->objectName() == "thread-content"; }));
    const QString title = screen->controller().model()->shell().title;
    EXPECT_FALSE(title.isEmpty());
    // The tab takes the Thread's title some time after the content shows, so it is compared with
    // the title the model loaded.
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
    // The server returns the new mail's id, and the wait below looks for exactly that row, so mail
    // seeded earlier can't satisfy it.
    const auto mailId = server->addThreadMail(id.toStdString(), "Budget", "New numbers");
    ASSERT_TRUE(mailId.has_value());
    ASSERT_TRUE(waitUntil([&] { return newEmail->row(QString::fromStdString(*mailId)) != nullptr; }));
    EXPECT_EQ(screen->currentBody()->objectName(), "thread-content");
    saveScreenshot(*root, QStringLiteral("thread-screen-window"));

    // Resolving from the toolbar reaches the backend and shows at once.
    auto* resolve = screen->findChild<QAbstractButton*>(QStringLiteral("thread-resolve"));
    ASSERT_NE(resolve, nullptr);
    resolve->click();
    // Checked straight after the click, before any reply is awaited: the placement changes at
    // once, and the request is looked for afterwards.
    EXPECT_EQ(threadModel.placement(), ThreadDetailViewModel::Placement::resolved);
    EXPECT_TRUE(waitUntil([&] {
        return !server->requests("PUT", "/api/private/mobile/threads/" + id.toStdString() + "/user-state").empty();
    }));
}

// The shown screen's drafts follow the account's database: they go when it closes, and once it
// opens again the screen follows the new one, where sync brings a further draft.
TEST_F(ThreadScreenJourneyTest, TheDraftsFollowTheDatabaseClosingAndOpening)
{
    ASSERT_NO_FATAL_FAILURE(showSignedInWindow());
    auto* screen = openThreadScreen(QStringLiteral("thr-seed-0000"));
    ASSERT_NE(screen, nullptr);
    const ThreadDetailScreenController& controller = screen->controller();
    constexpr std::size_t seededDrafts = 2;
    ASSERT_TRUE(waitUntil([&] { return controller.drafts().size() == seededDrafts; }));

    // The account is copied before the database closes, as the same one is needed to activate it
    // again.
    const std::optional<Account> account = auth().accountList().activeAccount();
    ASSERT_TRUE(account);
    model->deps()->deactivate();
    // The drafts must be gone when deactivate returns; a later clearing would leave the screen
    // with rows of a closed database.
    EXPECT_TRUE(controller.drafts().empty());
    model->deps()->activate(*account);
    EXPECT_TRUE(waitUntil([&] { return controller.drafts().size() == seededDrafts; }));
    // The draft is added only after the reopening and names the shown Thread, so reaching 2 + 1 =
    // 3 drafts shows that the controller listens to the new database and did not just read it
    // once.
    server->shapeLog().upsert("demo-user", "Asset",
                              {{"id", "asset-after-reopen"}, {"assetType", "email"}, {"title", "Follow-up"},
                               {"isFavorite", "false"}, {"threadId", "thr-seed-0000"},
                               {"createdAt", "2025-03-01T10:00:00.000Z"}, {"updatedAt", "2025-03-01T10:00:00.000Z"}});
    EXPECT_TRUE(waitUntil([&] { return controller.drafts().size() == seededDrafts + 1; }));
}

// The toolbar's thumbs appear once the Thread's latest item is known; a thumb opens the signal
// panel, whose save reaches the backend and closes it, the thumb staying given.
TEST_F(ThreadScreenJourneyTest, AThumbOpensThePanelWhoseSaveReachesTheBackend)
{
    ASSERT_NO_FATAL_FAILURE(showSignedInWindow());
    const QString id = QStringLiteral("thr-seed-0000");
    auto* screen = openThreadScreen(id);
    ASSERT_NE(screen, nullptr);
    auto* sections = screen->findChild<MacThreadDetailSections*>();
    ASSERT_NE(sections, nullptr);

    // Looks the buttons up anew on each call, so the last check reads those in the toolbar at that
    // time and not a pointer kept from before the save.
    const auto thumbs = [&] { return screen->findChild<ThreadToolbar*>()->findChild<ThreadThumbsButtons*>(); };
    ASSERT_TRUE(waitUntil([&] { return thumbs() != nullptr; }));
    ASSERT_NE(sections->signalModel(), nullptr);
    EXPECT_TRUE(sections->signalModel()->state().has_value()) << "thumbs only with a state";
    EXPECT_EQ(sections->signalPanel(), nullptr);

    thumbs()->findChild<QAbstractButton*>(QStringLiteral("thread-thumb-up"))->click();
    ASSERT_TRUE(waitUntil([&] { return sections->signalPanel() != nullptr; }));
    SuccessSignalPanel* panel = sections->signalPanel();
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    const std::string path = "/api/private/mobile/threads/" + id.toStdString() + "/signal";
    // The thumb sends its own request before anything is saved in the panel. Waiting for it here
    // makes the second request below the save's.
    ASSERT_TRUE(waitUntil([&] { return server->requests("PUT", path).size() == 1; })) << "the thumb's";

    // A Return in the panel, here in its picker, neither saves nor closes it.
    auto* picker = panel->findChild<QWidget*>(QStringLiteral("signal-panel-target"));
    ASSERT_NE(picker, nullptr) << "the Thread offers several targets";
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Return);
    // Lets a close or save queued by the key run before the checks; without it they could pass too
    // early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sections->signalModel()->isPanelOpen());
    // The same pointer as before: the panel was neither closed nor replaced by a new one.
    ASSERT_EQ(sections->signalPanel(), panel);

    panel->findChild<QPlainTextEdit*>(QStringLiteral("signal-panel-detail"))->setPlainText(QStringLiteral("On time"));
    panel->save();
    ASSERT_TRUE(waitUntil([&] { return server->requests("PUT", path).size() >= 2; }));
    // The thumb's request and the save's are not awaited one after the other: either may land last.
    nlohmann::ordered_json saved;
    for (const auto& request : server->requests("PUT", path)) {
        const auto body = nlohmann::ordered_json::parse(request.body);
        // Only the save carries a detail text, so the body is picked by that and not by its
        // position. If none matches, saved stays null and the comparisons below fail.
        if (body.contains("detail") && !body["detail"].is_null())
            saved = body;
    }
    EXPECT_EQ(saved["direction"], "up");
    EXPECT_EQ(saved["detail"], "On time");
    EXPECT_TRUE(waitUntil([&] { return sections->signalPanel() == nullptr; }));
    EXPECT_TRUE(thumbs()->findChild<QAbstractButton*>(QStringLiteral("thread-thumb-up"))->isChecked());
    // The earlier wait accepts two or more requests; this exact count, taken once the panel has
    // closed, catches a repeated one.
    EXPECT_EQ(server->requests("PUT", path).size(), 2u) << "the thumb's and the save's alone";
}

// A suggestion whose e-mail is unwritten opens the e-mail intent sheet over the Thread; what the
// user says in their own words is the note the draft is written from, and the draft opens in a tab.
TEST_F(ThreadScreenJourneyTest, AnUnwrittenEmailSuggestionIsSettledInTheIntentSheet)
{
    ASSERT_NO_FATAL_FAILURE(showSignedInWindow());
    auto* screen = openThreadScreen(QStringLiteral("thr-seed-0000"));
    ASSERT_NE(screen, nullptr);
    auto* sections = screen->findChild<MacThreadDetailSections*>();
    ASSERT_NE(sections, nullptr);
    // Opening the draft destroys the sections. This pointer turns null by itself then, whereas the
    // plain one would dangle, so the last wait uses this one.
    const QPointer<MacThreadDetailSections> shown(sections);
    // Finds the first visible button that fits. Either filter can be left out: an empty name
    // accepts any accessible name, and without an object name all buttons are searched. It returns
    // null when nothing fits, which lets waitUntil try again.
    const auto visible = [](QWidget* root, const QString& name, const char* objectName = nullptr) -> QAbstractButton* {
        for (QAbstractButton* button : root->findChildren<QAbstractButton*>(objectName ? QString::fromLatin1(objectName) : QString())) {
            if (button->isVisible() && (name.isEmpty() || button->accessibleName() == name))
                return button;
        }
        return nullptr;
    };
    QAbstractButton* suggestion = nullptr;
    // The assignment inside the condition is intended: it keeps the button that ended the wait.
    ASSERT_TRUE(waitUntil([&] { return (suggestion = visible(screen, QStringLiteral("Reply to Sam about the contract"))); }));
    suggestion->click();

    ASSERT_TRUE(waitUntil([&] { return sections->emailIntentSheet() != nullptr; }));
    ThreadEmailIntentSheet* sheet = sections->emailIntentSheet();
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_GE(sheet->width(), 520);
    QAbstractButton* ownWords = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (ownWords = visible(sheet, QString(), "stance-own-words")); }));
    ownWords->click();
    auto* field = sheet->findChild<QPlainTextEdit*>(QStringLiteral("stance-text"));
    ASSERT_TRUE(field && field->isVisible());
    field->insertPlainText(QStringLiteral("Mention the Thursday slot"));
    visible(sheet, QString(), "step-primary")->click();

    const std::string path = "/api/private/mobile/tasks/task-demo-reply/operationalization/email-draft";
    ASSERT_TRUE(waitUntil([&] { return server->requests("POST", path).size() == 1; }));
    // The whole body is compared as text, so the note has to arrive exactly as typed, with
    // regenerate set and no further fields.
    EXPECT_EQ(server->requests("POST", path).front().body, R"({"note":"Mention the Thursday slot","regenerate":true})");
    // The draft's tab replaces the Thread's screen, sections and sheet with it.
    ASSERT_TRUE(waitUntil([&] { return !shown || shown->emailIntentSheet() == nullptr; }));
    ASSERT_TRUE(app().activeTab());
    EXPECT_EQ(app().activeTab()->section, MacSection::write);
    EXPECT_EQ(app().activeTab()->title, "Reply to Sam about the contract");
}

} // namespace
} // namespace keldra::test
