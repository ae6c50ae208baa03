#include "api/catalog/GmailSetupEndpoints.h"
#include "api/catalog/SettingsEndpoints.h"
#include "devserver/DevServer.h"
#include "email/GmailDraftSyncSetting.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

const std::string settingsPath = "/api/private/mobile/settings";

// The setting starts out not loaded and off; the tests below rely on that starting point.
class GmailSettingsTest : public ::testing::Test {
protected:
    TestBackend backend;
    GmailDraftSyncSetting setting;
};

TEST_F(GmailSettingsTest, SettingsReadAndChangeOneMemberAtATime)
{
    const SettingsEndpoints settings(backend.client());
    const UserSettingsResponse initial = runTask(settings.userSettings());
    EXPECT_EQ(initial, (UserSettingsResponse{false, true, 1000, true, true, {2.0, 15.0}}));

    // The client sends 2400 unchanged, as the recorded body shows, and takes over the 2000 that
    // the server answers with. The limit is therefore the server's, and the reply counts, not the
    // value asked for.
    EXPECT_EQ(runTask(settings.setInboxDepth(2400)).inboxDepth, 2000);
    EXPECT_EQ(runTask(settings.setNotebookAgentBudget(4.5, 30)).notebookAgentBudget, (NotebookAgentBudget{4.5, 30}));
    const UserSettingsResponse changed = runTask(settings.setGmailDraftSync(true));
    EXPECT_TRUE(changed.gmailDraftSync);
    // The third request names the sync member alone, so the depth set by the first one must still
    // be there.
    EXPECT_EQ(changed.inboxDepth, 2000);
    const auto patches = backend.server().requests("PATCH", settingsPath);
    ASSERT_EQ(patches.size(), 3u);
    EXPECT_EQ(patches[0].body, R"({"inboxDepth":2400})");
    EXPECT_EQ(patches[1].body, R"({"notebookAgentBudget":{"usd":4.5,"minutes":30.0}})");
    EXPECT_EQ(patches[2].body, R"({"gmailDraftSync":true})");
}

TEST_F(GmailSettingsTest, LoadingFillsTheSettingAndAFailedReadChangesNothing)
{
    // The reply succeeds but lacks the availability member. That makes it unreadable as settings,
    // and the "true" it does hold must not be taken over.
    backend.server().failNext("GET", settingsPath, scriptedReply(200, R"({"gmailDraftSync":true})"));
    runTask(setting.load(backend.client()));
    EXPECT_FALSE(setting.isLoaded());
    EXPECT_FALSE(setting.isOn());

    backend.server().failNext("GET", settingsPath, scriptedReply(200, R"({"gmailDraftSync":true,"gmailDraftSyncAvailable":true})"));
    runTask(setting.load(backend.client()));
    EXPECT_TRUE(setting.isLoaded());
    EXPECT_TRUE(setting.isOn());
    EXPECT_TRUE(setting.isAvailable());
}

TEST_F(GmailSettingsTest, TheSwitchMovesAtOnceAndBackOnFailure)
{
    backend.server().failNext("PATCH", settingsPath, scriptedReply(500, R"({"message":"down"})"));
    std::vector<bool> seen;
    QObject::connect(&setting, &GmailDraftSyncSetting::isOnChanged, [&] { seen.push_back(setting.isOn()); });
    runTask(setting.setOn(true, backend.client()));
    // Two notifications: on as soon as the switch is set, and off again once the server refuses.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(setting.errorMessage(), QStringLiteral("Couldn't change that. Try again."));

    // A success that says "off" although "on" was asked: the server's word wins over the switch.
    backend.server().failNext("PATCH", settingsPath,
        scriptedReply(200, R"({"gmailDraftSync":false,"gmailDraftSyncAvailable":false})"));
    // The task runs up to its first wait as soon as it is called, so the switch has moved and the
    // earlier error is gone before anything is awaited.
    auto turning = setting.setOn(true, backend.client());
    EXPECT_TRUE(setting.isOn());
    EXPECT_EQ(setting.errorMessage(), std::nullopt);
    runTask(std::move(turning));
    EXPECT_FALSE(setting.isOn());
    EXPECT_FALSE(setting.isAvailable());
    // A change that succeeds updates the values but does not count as having loaded the setting.
    EXPECT_FALSE(setting.isLoaded());

    int changes = 0;
    QObject::connect(&setting, &GmailDraftSyncSetting::isOnChanged, [&] { ++changes; });
    QObject::connect(&setting, &GmailDraftSyncSetting::errorMessageChanged, [&] { ++changes; });
    // The switch is already off and holds no error, so a reset changes neither and must notify
    // nobody.
    setting.reset();
    EXPECT_EQ(changes, 0);
}

TEST_F(GmailSettingsTest, SetupStateReadsAndDismisses)
{
    const GmailSetupEndpoints setup(backend.client());
    const GmailSetupState state = runTask(setup.gmailSetupState());
    EXPECT_EQ(state.status, GmailSetupStatus::ready);
    ASSERT_EQ(state.accounts.size(), 2u);
    // One account that needs reconnecting does not keep the overall status from being ready.
    EXPECT_TRUE(state.accounts[1].needsReconnect);
    EXPECT_FALSE(state.dismissed);
    EXPECT_TRUE(runTask(setup.dismissGmailSetup()).dismissed);
    // Read again with a new request, to show that the dismissal was stored and not merely echoed
    // in the reply.
    EXPECT_TRUE(runTask(setup.gmailSetupState()).dismissed);
}

} // namespace
