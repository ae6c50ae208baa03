/*
 * Follows typed text from a tab's autosave through the API client to the test backend, and reads
 * it back from there. The tests close the tab, cut the connection or change the account while text
 * is still unsaved. The autosave controller may live longer than its tab: it stays until its save
 * has ended, or until an account change drops it. A save runs only while the event loop does,
 * which is why the tests wait with waitUntil before they read the result.
 */
#include "AppStateTabsFixture.h"
#include "api/APIClient.h"
#include "core/JsonCoder.h"
#include "documents/DocumentContentSave.h"
#include "documents/DocumentTabState.h"
#include "documents/MacWriterAutosaveController.h"
#include "support/FaultServer.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <QCoreApplication>
#include <QPointer>

namespace keldra {
namespace {

// Typed text reaches the stand-in backend through the tab's autosave.
class DocumentAutosaveBackendTest : public test::AppStateTabsTest {
protected:
    static constexpr char assetId[] = "asset-demo-email";

    QString storedContent()
    {
        // Reads through the same client that the saves use, so a test that has pointed the backend
        // elsewhere must point it back before calling this.
        const auto asset = test::runTask(
            backend.client().get<AssetDetailResponse>(QStringLiteral("/api/private/mobile/assets/") + assetId));
        return asset.content.value_or(QString());
    }

    MacWriterAutosaveController::SaveOperation contentSave()
    {
        // The backend outlives every save of the test.
        return documentContentSave(std::shared_ptr<const APIClient>(&backend.client(), [](const APIClient*) {}));
    }

    test::TestBackend backend;
};

TEST_F(DocumentAutosaveBackendTest, ClosingATabStoresTheTextStillWaitingForAPause)
{
    const QString tabId = openTab(MacSection::write, assetId);
    // The QPointer becomes null when the controller is deleted. That lets a test follow it after
    // the tab and its session are gone, when a plain pointer would dangle.
    QPointer<MacWriterAutosaveController> autosave = &state.tabSession(tabId)->state<DocumentTabState>().autosave();
    autosave->configure(contentSave());
    // Only staged: without a call to saveNow the text waits for a pause in typing, and closing the
    // tab must not lose it.
    autosave->stage(assetId, "Typed just before closing");

    state.closeTab(tabId);

    // The session is gone at once, while the controller lives on until its last save has ended.
    EXPECT_EQ(state.tabSession(tabId), nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return autosave.isNull(); })) << "let go once its save has ended";
    EXPECT_EQ(storedContent(), "Typed just before closing");
}

TEST_F(DocumentAutosaveBackendTest, TextTheBackendCouldNotTakeIsSentByTheNextSave)
{
    const auto session = state.activeTabSession();
    MacWriterAutosaveController& autosave = session->state<DocumentTabState>().autosave();
    // With no delays there are no retries, so the first refusal is final and the queue empties
    // with the problem still showing.
    autosave.setRetryDelays({});
    autosave.configure(contentSave());
    backend.pointAt(test::FaultServer::refusedURL());

    autosave.stage(assetId, "Written while offline");
    autosave.saveNow();
    ASSERT_TRUE(test::waitUntil([&] { return autosave.queuedSaveCount() == 0; }));
    EXPECT_EQ(autosave.problem(), MacWriterAutosaveController::failureMessage);
    // The failed text stays pending, which is what gives the next save something to send.
    ASSERT_TRUE(autosave.pendingSave());

    backend.pointAt(QUrl(QString::fromStdString(backend.server().baseURL())));
    // Deactivating the session is the only trigger here. It sends the pending text again without a
    // new stage or saveNow.
    session->deactivate();
    ASSERT_TRUE(test::waitUntil([&] { return autosave.queuedSaveCount() == 0; }));
    EXPECT_FALSE(autosave.problem());
    EXPECT_EQ(storedContent(), "Written while offline");
}

TEST_F(DocumentAutosaveBackendTest, AClosedTabsRetriesEndWhenTheNextAccountSignsIn)
{
    const QString tabId = openTab(MacSection::write, assetId);
    QPointer<MacWriterAutosaveController> autosave = &state.tabSession(tabId)->state<DocumentTabState>().autosave();
    // Long enough for the retry to be still ahead when the account changes.
    autosave->setRetryDelays({std::chrono::seconds(30)});
    autosave->configure(contentSave());
    backend.pointAt(test::FaultServer::refusedURL());
    autosave->stage(assetId, "Typed by the previous account");

    state.closeTab(tabId);
    ASSERT_FALSE(autosave.isNull()) << "still retrying";
    state.resetForAccount();
    EXPECT_TRUE(test::waitUntil([&] { return autosave.isNull(); })) << "dropped with its retries";
    // Needed before storedContent, which could not reach the refused address either.
    backend.pointAt(QUrl(QString::fromStdString(backend.server().baseURL())));
    EXPECT_NE(storedContent(), "Typed by the previous account");
}

// The tab may close at each await of a save's road: the save goes on without it and the text still
// reaches the backend. The close comes from the event loop, as the user's would.
TEST_F(DocumentAutosaveBackendTest, ATabClosedAtEachAwaitOfASaveStillStoresTheText)
{
    using namespace std::chrono_literals;
    const std::string path = std::string("/api/private/mobile/assets/") + assetId;
    const devserver::Fault held{.delay = 300ms};
    const devserver::Fault refused{.status = 500, .body = R"({"error":"down"})"};
    // The replies are handed out in order, one for each PUT, and later requests are answered
    // normally. Held only delays the answer and still saves; refused turns the attempt down. For
    // the retry case this means a refused first request, then a slow second one during which the
    // tab closes.
    const struct {
        const char* name;
        std::vector<devserver::Fault> replies;
        std::size_t closeAtRequest; // closes once this many saves reached the backend...
        bool closeAtProblem; // ...or once the failed first attempt shows its problem
    } cases[] = {
        {"first attempt", {held}, 1, false},
        {"pause before the retry", {refused}, 0, true},
        {"retry", {refused, held}, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Request counts start again for each case; otherwise closeAtRequest would be met by the
        // saves of the case before.
        backend.server().clearRequests();
        const QString tabId = openTab(MacSection::write, assetId);
        QPointer<MacWriterAutosaveController> autosave = &state.tabSession(tabId)->state<DocumentTabState>().autosave();
        autosave->setRetryDelays({300ms});
        autosave->configure(contentSave());
        for (const devserver::Fault& reply : c.replies)
            backend.server().failNext("PUT", path, reply);
        const auto close = [&] {
            // Queued, so the tab closes from the event loop and not inside the signal or the save
            // that led to it. The lambda refers to this pass's tabId, which is still there because
            // the wait for the controller's end runs the loop before the pass is over.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { state.closeTab(tabId); }, Qt::QueuedConnection);
        };
        if (c.closeAtProblem) {
            // Once only: the problem changes again when the retry clears it, and by then the tab
            // is already closed.
            QObject::connect(autosave, &MacWriterAutosaveController::problemChanged, autosave, close,
                             Qt::SingleShotConnection);
        }
        const QString text = QStringLiteral("Saved through the ") + c.name;
        autosave->stage(assetId, text);
        autosave->saveNow();
        if (c.closeAtRequest) {
            ASSERT_TRUE(test::waitUntil([&] { return backend.server().requests("PUT", path).size() == c.closeAtRequest; }));
            close();
        }

        ASSERT_TRUE(test::waitUntil([&] { return autosave.isNull(); })) << "let go once its save has ended";
        EXPECT_EQ(state.tabSession(tabId), nullptr);
        // Three cases, three sums: one held request gives 1; one refusal and its unlisted,
        // successful retry give 1 + 1 = 2; a refusal and a held retry give 2.
        EXPECT_EQ(backend.server().requests("PUT", path).size(), c.replies.size() + (c.closeAtProblem ? 1 : 0));
        EXPECT_EQ(storedContent(), text);
    }
}

} // namespace
} // namespace keldra
