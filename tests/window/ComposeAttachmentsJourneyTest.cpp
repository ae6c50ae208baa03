/*
 * Drives a chat view through its island's buttons, then checks the attachments model and the
 * requests the test server recorded. A replacement picker stands where the file dialog would open
 * and returns the fixture's `picked` value, so a test sets that before it clicks. The picker and
 * the motion override outlive a single view, so SetUp installs them and TearDown takes both back.
 */
#include "support/AppModelFixture.h"
#include "support/RunTask.h"
#include "support/TempFiles.h"

#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "chat/ChatTabState.h"
#include "chat/MacComposeAttachmentsViewModel.h"
#include "chat/views/MacChatView.h"
#include "chat/views/MacInteractiveIslandView.h"
#include "ui/MotionPreference.h"

#include <QAbstractButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

// A signed-in user attaches a text file to a new chat from the compose island, sees its chip, and
// sends a question: the stand-in receives the file's block in front of the question.
class ComposeAttachmentsJourneyTest : public AppModelFixture {
protected:
    void SetUp() override
    {
        AppModelFixture::SetUp();
        runTask(model->start());
        MotionPreference::shared().setOverride(true);
        // The lambda reads `picked` when it is called, not here, so a test can choose its file
        // later. The picker that was in place is kept for TearDown to restore.
        previousPicker = MacComposeAttachmentsViewModel::setFilePicker(
            [this](QWidget*, const QStringList&) { return picked; });
    }

    void TearDown() override
    {
        // The view goes first, while the model it was built on is still there.
        view.reset();
        MacComposeAttachmentsViewModel::setFilePicker(previousPicker);
        MotionPreference::shared().setOverride(std::nullopt);
        AppModelFixture::TearDown();
    }

    // Opens a home tab and builds the view around that tab's session. A second call replaces the
    // view, which leaves the earlier reference dangling.
    MacChatView& showNewChat(const QString& itemId)
    {
        AppState& app = model->appState();
        const QString tabId = app.openTab(MacSection::home, itemId, QStringLiteral("New chat"), MacViewHint::default_);
        view = std::make_unique<MacChatView>(model->viewEnvironment(),
                                             MacChatView::Arguments{.conversationId = itemId,
                                                                    .transcriptId = std::nullopt,
                                                                    .initialMessage = std::nullopt,
                                                                    .tabId = tabId,
                                                                    .owningItemId = itemId,
                                                                    .session = app.tabSession(tabId)});
        view->resize(900, 700);
        view->show();
        return *view;
    }

    QAbstractButton* islandButton(MacChatView& screen, const QString& name) const
    {
        // Null both when the view has no island and when no button has that name, so callers check
        // before they click.
        return screen.island() ? screen.island()->findChild<QAbstractButton*>(name) : nullptr;
    }

    QTemporaryDir folder;
    std::optional<QUrl> picked;
    MacComposeAttachmentsViewModel::FilePicker previousPicker;
    std::unique_ptr<MacChatView> view;
};

TEST_F(ComposeAttachmentsJourneyTest, AnAttachedTextFileGoesInFrontOfTheQuestion)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    MacChatView& screen = showNewChat(QStringLiteral("new-chat-attach"));
    ASSERT_TRUE(waitUntil([&] { return !screen.isConfiguring(); }));
    MacComposeAttachmentsViewModel& attachments = screen.tab().attachmentsViewModel();

    picked = writeFileIn(folder, QStringLiteral("plan.txt"), "Step one");

    QAbstractButton* attach = islandButton(screen, QStringLiteral("file-button"));
    ASSERT_NE(attach, nullptr);
    attach->click();
    ASSERT_TRUE(waitUntil([&] { return !attachments.files().empty(); }));
    EXPECT_EQ(attachments.files().front().textContent, "Step one");
    // The chip's object name ends in the id the model gave the file, so the name can only be built
    // once the model holds it.
    ASSERT_TRUE(waitUntil([&] {
        return screen.island()->findChild<QWidget*>(QStringLiteral("file-chip-") + attachments.files().front().id);
    }));

    screen.tab().setComposeDraft(QStringLiteral("Summarise the plan"));
    QAbstractButton* send = islandButton(screen, QStringLiteral("send-button"));
    ASSERT_NE(send, nullptr);
    send->click();
    EXPECT_TRUE(attachments.files().empty()) << "sending empties the attachments";
    // In this raw string each \n is a backslash and an n, as JSON writes a line break. The outer
    // quotes are part of the match, so the block and the question must fill one whole JSON string
    // with nothing before or after.
    const std::string sentText = R"("[Attached file: plan.txt]\nStep one\n\n---\n\nSummarise the plan")";
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& request : server->requests())
            if (request.method == "POST" && request.body.find(sentText) != std::string::npos)
                return true;
        return false;
    })) << "the stand-in receives the block in front of the question";
}

} // namespace
} // namespace keldra::test
