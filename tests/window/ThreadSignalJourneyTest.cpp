/*
 * Walks one journey through the whole window: sign in against the test server, open a Thread's
 * tab, press its thumb up, fill in the signal panel and save. The fixture supplies the server and
 * the model, and the test puts a MacAppRoot over that model. Results are read from two sides, the
 * widgets and the requests the server recorded. Steps that finish later are awaited with
 * waitUntil, so a failure there shows as a wait that ran out.
 */
#include "support/MainWindowFixture.h"

#include "app/AppModel.h"
#include "app/views/MacAppRoot.h"
#include "threads/ThreadSignalModel.h"
#include "threads/views/MacThreadDetailSections.h"
#include "threads/views/MacThreadDetailView.h"
#include "threads/views/SuccessSignalPanel.h"
#include "threads/views/ThreadThumbsButtons.h"
#include "threads/views/ThreadToolbar.h"
#include "window/views/MacDetailPaneView.h"
#include "window/views/MacMainView.h"
#include "window/views/MacRootView.h"

#include <QAbstractButton>
#include <QPlainTextEdit>

#include <nlohmann/json.hpp>

namespace keldra::test {
namespace {

class ThreadSignalJourneyTest : public MainWindowFixture {
protected:
    void TearDown() override
    {
        // The root was built on a reference to the fixture's model, so it goes before the
        // fixture's own teardown. Left to the destructor it would still be alive while that runs.
        root.reset();
        MainWindowFixture::TearDown();
    }

    MacMainView* mainView() const { return qobject_cast<MacMainView*>(root->rootView().content()); }

    std::unique_ptr<MacAppRoot> root;
};

// The toolbar's thumbs appear once the Thread's latest item is known; a thumb opens the signal
// panel, whose save reaches the backend and closes it, the thumb staying given.
TEST_F(ThreadSignalJourneyTest, AThumbOpensThePanelWhoseSaveReachesTheBackend)
{
    server->seedDemoShapes("demo-user");
    ASSERT_TRUE(signInWithSyncedThread());
    root = std::make_unique<MacAppRoot>(*model, [] {});
    root->resize(1200, 800);
    root->show();
    ASSERT_NE(mainView(), nullptr);
    const QString id = QStringLiteral("thr-seed-0000");
    model->appState().openTab(MacSection::read, id, QStringLiteral("Thread"), MacViewHint::default_);
    auto* screen = qobject_cast<MacThreadDetailView*>(mainView()->detailPane()->content());
    ASSERT_NE(screen, nullptr);
    auto* sections = screen->findChild<MacThreadDetailSections*>();
    ASSERT_NE(sections, nullptr);

    // Searches anew on each call, so one lambda serves both to wait for the thumbs and to read
    // them again after the save. The toolbar itself must already exist.
    const auto thumbs = [&] { return screen->findChild<ThreadToolbar*>()->findChild<ThreadThumbsButtons*>(); };
    ASSERT_TRUE(waitUntil([&] { return thumbs() != nullptr; }));
    ASSERT_NE(sections->signalModel(), nullptr);
    EXPECT_TRUE(sections->signalModel()->state().has_value()) << "thumbs only with a state";
    EXPECT_EQ(sections->signalPanel(), nullptr);

    thumbs()->findChild<QAbstractButton*>(QStringLiteral("thread-thumbs-up"))->click();
    ASSERT_TRUE(waitUntil([&] { return sections->signalPanel() != nullptr; }));
    SuccessSignalPanel* panel = sections->signalPanel();
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    panel->findChild<QPlainTextEdit*>(QStringLiteral("signal-panel-detail"))->setPlainText(QStringLiteral("On time"));
    panel->save();

    const std::string path = "/api/private/mobile/threads/" + id.toStdString() + "/signal";
    // The save's request is the second PUT to this path, and back() takes the latest, so the body
    // checked below is the one carrying the panel's text.
    ASSERT_TRUE(waitUntil([&] { return server->requests("PUT", path).size() == 2; }));
    const auto saved = nlohmann::ordered_json::parse(server->requests("PUT", path).back().body);
    EXPECT_EQ(saved["direction"], "up");
    EXPECT_EQ(saved["detail"], "On time");
    // Asks the sections again instead of the earlier panel pointer, which may not outlive the
    // closing.
    EXPECT_TRUE(waitUntil([&] { return sections->signalPanel() == nullptr; }));
    EXPECT_TRUE(thumbs()->findChild<QAbstractButton*>(QStringLiteral("thread-thumbs-up"))->isChecked());
}

} // namespace
} // namespace keldra::test
