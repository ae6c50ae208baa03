/*
 * Runs the chat screen over a started application model and a test server, and checks what it
 * sends, what it keeps as a draft and how it draws. A test typically opens a home tab, builds a
 * MacChatView for it, acts on the screen or its view model, and reads the outcome from the tab,
 * the chat state or the pixels. The chat state outlives the view, so a screen can be destroyed and
 * rebuilt over the same conversation. The appearance and motion overrides are shared by the
 * process and are cleared after each test.
 */
#include "../chat/ChatSkillsFakes.h"
#include "support/AppModelFixture.h"
#include "support/MouseEvents.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"

#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "app/MacWindowDefaults.h"
#include "chat/ChatModel.h"
#include "chat/MacChatSkills.h"
#include "chat/ChatTabState.h"
#include "chat/ChatViewModel.h"
#include "chat/views/MacChatMessageList.h"
#include "chat/views/MacChatView.h"
#include "chat/views/MacChatSkillsModifier.h"
#include "chat/views/SkillsStatusView.h"
#include "chat/views/MacInteractiveIslandView.h"
#include "storage/CacheManager.h"
#include "storage/CacheManagerProvider.h"
#include "ui/MacComposeTextView.h"
#include "ui/Appearance.h"
#include "ui/MotionPreference.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

// The user's questions the chat shows, in order.
std::vector<QString> questionsShown(const ChatViewModel& chat)
{
    // Sections of other kinds are skipped and repeats are kept, so a message sent twice appears
    // here twice.
    std::vector<QString> shown;
    for (const DisplaySection& section : chat.sections())
        if (const auto* query = section.as<DisplaySection::UserQuery>())
            shown.push_back(query->content);
    return shown;
}

// As many questions as it takes to fill more than the list's height.
std::vector<DisplaySection> manyQuestions()
{
    std::vector<DisplaySection> sections;
    const Timestamp date = timestamp::fromQDateTime(QDateTime(QDate(2025, 1, 10), QTime(9, 30)));
    for (int i = 0; i < 30; ++i)
        sections.push_back(DisplaySection::UserQuery{QStringLiteral("q%1").arg(i), QStringLiteral("Question %1").arg(i), date});
    return sections;
}

// The chat screen of a home tab over the started application model, signed in to the stand-in.
class MacChatViewTest : public AppModelFixture {
protected:
    void SetUp() override
    {
        AppModelFixture::SetUp();
        runTask(model->start());
        MotionPreference::shared().setOverride(true);
    }

    void TearDown() override
    {
        // The view is built on the model's environment and a tab session, so it has to go before
        // the base class takes the fixture down.
        view.reset();
        Appearance::shared().setOverride(std::nullopt);
        MotionPreference::shared().setOverride(std::nullopt);
        AppModelFixture::TearDown();
    }

    AppState& app() const { return model->appState(); }

    // A home tab showing the item, with its first message when given.
    QString openChatTab(const QString& itemId, std::optional<QString> initialMessage = std::nullopt)
    {
        // A tab is opened without a message. When there is one, the same item and title are set
        // again with the message added, so the tab keeps its id.
        const QString tabId = app().openTab(MacSection::home, itemId, QStringLiteral("New chat"), MacViewHint::default_);
        if (initialMessage)
            app().replaceTabItem(tabId, itemId, QStringLiteral("New chat"), initialMessage);
        return tabId;
    }

    // Null for an unknown id. The pointer leads into the application's own tabs, so the tests look
    // the tab up again for each check and don't hold it across changes.
    const MacTab* tab(const QString& tabId) const
    {
        for (const MacTab& tab : app().tabs())
            if (tab.id == tabId)
                return &tab;
        return nullptr;
    }

    // Builds the screen as the detail pane does for the tab, and shows it.
    MacChatView& showScreen(const QString& tabId, std::optional<MacViewEnvironment> env = std::nullopt)
    {
        // The tab must exist and have an item id, as both are dereferenced unchecked. With a first
        // message the item id is only a placeholder, so no conversation id is passed: "new-chat-1"
        // with "Plan my week" gives none, while "new-chat-3" without a message is passed as the
        // conversation. The owning item id is the tab's item either way.
        const MacTab& shown = *tab(tabId);
        // Assigning to the member destroys the screen shown before, once the new one is built.
        // References to the earlier screen are dead after a second call.
        view = std::make_unique<MacChatView>(
            env ? *env : model->viewEnvironment(),
            MacChatView::Arguments{.conversationId = shown.initialMessage ? std::nullopt : shown.itemId,
                                   .transcriptId = std::nullopt,
                                   .initialMessage = shown.initialMessage,
                                   .tabId = shown.id,
                                   .owningItemId = *shown.itemId,
                                   .session = app().tabSession(tabId)});
        view->resize(900, 700);
        view->show();
        return *view;
    }

    // Configuring goes on after the screen is shown, so this waits for it to end. True says only
    // that it ended, not that anything was set up: without services it ends too, and
    // didConfigure() tells the two apart.
    bool configured(MacChatView& screen) { return waitUntil([&] { return !screen.isConfiguring(); }); }

    std::unique_ptr<MacChatView> view;
};

TEST_F(MacChatViewTest, ANewChatSendsItsFirstMessageOnceAcrossTabSwitches)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    const QString tabId = openChatTab(QStringLiteral("new-chat-1"), QStringLiteral("Plan my week"));
    MacChatView& screen = showScreen(tabId);
    ASSERT_TRUE(configured(screen));
    ChatTabState& state = screen.tab();
    EXPECT_TRUE(state.didConfigure());
    EXPECT_TRUE(state.didSendInitialMessage());
    // Configuring hands the view model the client and database of the model's own dependencies, so
    // these must be the same objects.
    EXPECT_EQ(state.viewModel().apiClient(), model->deps()->apiClient());
    EXPECT_EQ(state.viewModel().database(), model->deps()->shapeSyncManager()->database());
    ASSERT_TRUE(waitUntil([&] { return !questionsShown(state.viewModel()).empty(); }));
    EXPECT_EQ(questionsShown(state.viewModel()), std::vector<QString>{"Plan my week"});
    // The tab now shows the conversation the message started, once the backend has named it.
    ASSERT_TRUE(waitUntil([&] { return state.viewModel().conversationId().has_value(); }));
    // The placeholder "new-chat-1" has given way to the conversation's id, and the title "New
    // chat" to "Chat".
    EXPECT_EQ(tab(tabId)->itemId, state.viewModel().conversationId());
    EXPECT_EQ(tab(tabId)->title, "Chat");

    // Leaving and coming back, and the screen being rebuilt, neither configure nor send again; the
    // screen that comes back follows the conversation's rows again, as for any known conversation.
    state.viewModel().setApiClient(nullptr);
    // The client was set to null just above as a marker. Configuring again would put the model's
    // client back, so a null at the end shows that it did not happen.
    screen.hide();
    app().tabSession(tabId)->deactivate();
    // Deactivating the session ends the observation of the history, but the chat state stays,
    // which is why it can be read here and resumed below.
    EXPECT_FALSE(state.viewModel().historyObservationTask());
    app().tabSession(tabId)->activate();
    screen.show();
    ASSERT_TRUE(configured(screen));
    EXPECT_TRUE(state.viewModel().historyObservationTask());
    EXPECT_EQ(state.viewModel().observedConversationId(), state.viewModel().conversationId());
    // From here the first screen's reference is dead, while the chat state is still valid and is
    // the one the rebuilt screen must pick up.
    view.reset();
    MacChatView& rebuilt = showScreen(tabId);
    ASSERT_TRUE(configured(rebuilt));
    // Queued work gets a chance to run first, so that a second send would have added its question
    // before the check.
    QApplication::processEvents();
    EXPECT_EQ(state.viewModel().apiClient(), nullptr);
    EXPECT_EQ(questionsShown(state.viewModel()), std::vector<QString>{"Plan my week"});
}

TEST_F(MacChatViewTest, WithoutServicesTheScreenConfiguresNothing)
{
    const QString tabId = openChatTab(QStringLiteral("new-chat-2"), QStringLiteral("Hello"));
    MacViewEnvironment env = model->viewEnvironment();
    // The environment is a copy, so the model's own keeps its dependencies. The cast makes the
    // lambda return a pointer to AppDependencies instead of a bare null pointer type.
    env.deps = [] { return static_cast<const AppDependencies*>(nullptr); };
    const MacTab& shown = *tab(tabId);
    view = std::make_unique<MacChatView>(env, MacChatView::Arguments{.conversationId = std::nullopt,
                                                                      .transcriptId = std::nullopt,
                                                                      .initialMessage = shown.initialMessage,
                                                                      .tabId = tabId,
                                                                      .owningItemId = *shown.itemId,
                                                                      .session = app().tabSession(tabId)});
    view->show();
    ASSERT_TRUE(configured(*view));
    // The wait above succeeds even though nothing was set up. The first message is not marked as
    // sent, so it is not lost to a screen that could not send it.
    EXPECT_FALSE(view->tab().didConfigure());
    EXPECT_FALSE(view->tab().didSendInitialMessage());
    EXPECT_TRUE(view->tab().viewModel().sections().empty());
}

TEST_F(MacChatViewTest, TheTabFollowsANewConversationOnlyWhileItStillShowsTheChat)
{
    const QString tabId = openChatTab(QStringLiteral("new-chat-3"));
    MacChatView& screen = showScreen(tabId);
    // Setting the id on the view model is enough: the screen hears of it and moves its tab from
    // "new-chat-3" to "conv-42" before the call returns, so no waiting is needed.
    screen.tab().viewModel().setConversationId(QStringLiteral("conv-42"));
    EXPECT_EQ(tab(tabId)->itemId, "conv-42");
    EXPECT_EQ(tab(tabId)->title, "Chat");
    EXPECT_EQ(tab(tabId)->initialMessage, std::nullopt);
    // The server's id for the conversation replaces the one reserved for it.
    screen.tab().viewModel().setConversationId(QStringLiteral("conv-server"));
    EXPECT_EQ(tab(tabId)->itemId, "conv-server");
    // The screen's own arguments follow the id as well. They started with "new-chat-3", the item
    // the tab was opened with.
    EXPECT_EQ(screen.arguments().conversationId, "conv-server");

    // A tab moved on to other content is left alone.
    const QString other = openChatTab(QStringLiteral("new-chat-4"));
    MacChatView& second = showScreen(other);
    // The tab moves to "conv-elsewhere" while the screen still belongs to "new-chat-4". When the
    // screen is then told of "conv-43", the tab no longer shows its item, and neither item nor
    // title may change.
    app().updateTab(other, MacSection::home, QStringLiteral("new-chat-4"), QStringLiteral("conv-elsewhere"),
                    QStringLiteral("Elsewhere"), std::nullopt);
    second.conversationDidChange(QStringLiteral("conv-43"));
    EXPECT_EQ(tab(other)->itemId, "conv-elsewhere");
    EXPECT_EQ(tab(other)->title, "Elsewhere");
}

TEST_F(MacChatViewTest, AStoredModelThatIsGoneFallsBackWithoutRewritingTheSetting)
{
    const QString first = ChatModel::all().front().id;
    struct Case {
        const char* stored;
        QString shown;
    };
    for (const Case& test : {Case{"gpt-6-sol", QStringLiteral("gpt-6-sol")},
                             Case{"no-such-model", QStringLiteral("gpt-6-sol")}}) {
        // A stored id that is in the model list is used as it is, and one that is not gives the
        // fallback model.
        EXPECT_EQ(MacChatView::selectedModel(QString::fromLatin1(test.stored)).id, test.shown) << test.stored;
    }
    ASSERT_FALSE(ChatModel::lookup(QStringLiteral("no-such-model")));
    EXPECT_FALSE(first.isEmpty());

    const QString tabId = openChatTab(QStringLiteral("new-chat-5"));
    MacChatView& screen = showScreen(tabId);
    // The setting is written after the screen is built, so the screen has to read it when asked.
    // The two getters then differ: selectedModel() gives the model in use, and selectedModelId()
    // still gives the stored id.
    mac_window_defaults::selectedChatModel.write(model->viewEnvironment().defaults, QStringLiteral("retired-model"));
    EXPECT_EQ(screen.selectedModel().id, "gpt-6-sol");
    EXPECT_EQ(screen.selectedModelId(), "retired-model");
}

TEST_F(MacChatViewTest, AttachmentsGoBeforeTheMessageOrAfterACommand)
{
    // The block ends with its own separator and blank line, so a message can be joined directly
    // after it.
    const QString block = QStringLiteral("[Referenced memory: Plan (id: m1)]\n\n---\n\n");
    struct Case {
        const char* message;
        QString attachments;
        bool command;
        QString sent;
    };
    // With no attachments the message goes out unchanged. Otherwise the block comes first, except
    // for a command: "/research Summarise" must stay at the start of the text, so the block
    // follows after a blank line.
    const Case cases[] = {
        {"Summarise", QString(), false, QStringLiteral("Summarise")},
        {"Summarise", block, false, block + QStringLiteral("Summarise")},
        {"/research Summarise", block, true, QStringLiteral("/research Summarise\n\n") + block},
    };
    for (const Case& test : cases)
        EXPECT_EQ(MacChatView::outgoingText(QString::fromLatin1(test.message), test.attachments, test.command), test.sent)
            << test.message;
    // The joining space is added only when there is text before it, so dictation into an empty
    // field does not start with a space.
    EXPECT_EQ(MacChatView::appendDictation(QString(), QStringLiteral("hello")), "hello");
    EXPECT_EQ(MacChatView::appendDictation(QStringLiteral("Say"), QStringLiteral("hello")), "Say hello");

    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    const QString tabId = openChatTab(QStringLiteral("new-chat-6"));
    MacChatView& screen = showScreen(tabId);
    ASSERT_TRUE(configured(screen));
    ChatTabState& state = screen.tab();

    // Blank text with nothing attached is ignored and the draft stays.
    state.setComposeDraft(QStringLiteral("  \n "));
    screen.sendDraft();
    EXPECT_EQ(state.composeDraft(), "  \n ");
    EXPECT_TRUE(state.viewModel().sections().empty());

    // The same note is added twice, and the text sent below holds its block once: a note with an
    // id already attached is not added again.
    state.attachmentsViewModel().addNote({QStringLiteral("m1"), QStringLiteral("Plan"), QStringLiteral("meeting")});
    state.attachmentsViewModel().addNote({QStringLiteral("m1"), QStringLiteral("Plan"), QStringLiteral("meeting")});
    // The spaces and the line break around the draft are dropped, so "  Summarise \n" goes out as
    // the block followed by "Summarise".
    state.setComposeDraft(QStringLiteral("  Summarise \n"));
    screen.sendDraft();
    // The draft and the notes are emptied by the time sendDraft() returns, while the question may
    // appear in the chat only later, hence the wait.
    EXPECT_EQ(state.composeDraft(), "");
    EXPECT_TRUE(state.attachmentsViewModel().notes().empty());
    ASSERT_TRUE(waitUntil([&] { return !questionsShown(state.viewModel()).empty(); }));
    EXPECT_EQ(questionsShown(state.viewModel()), std::vector<QString>{block + QStringLiteral("Summarise")});
}

TEST_F(MacChatViewTest, StoppingFromTheScreenSendsNoStopRequest)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    const QString tabId = openChatTab(QStringLiteral("new-chat-7"));
    MacChatView& screen = showScreen(tabId);
    ASSERT_TRUE(configured(screen));
    ChatViewModel& chat = screen.tab().viewModel();
    // The streaming state is set by hand, with no answer under way. Processing events then lets
    // the compose island bring up its stop button, which is found by its object name.
    chat.setConversationId(QStringLiteral("conv-stop"));
    chat.setIsStreaming(true);
    QApplication::processEvents();
    auto* stop = screen.island()->findChild<QAbstractButton*>(QStringLiteral("stop-button"));
    ASSERT_NE(stop, nullptr);
    // Clearing the log after the setup means that the requests checked below can only come from
    // the click.
    server->clearRequests();
    stop->click();
    QApplication::processEvents();
    EXPECT_FALSE(chat.isStreaming());
    // Stopping ends the streaming state on this side, and no request to the conversation's stop
    // path follows.
    EXPECT_TRUE(server->requests("POST", "/api/private/mobile/chat/conv-stop/stop").empty());
}

TEST_F(MacChatViewTest, TheScreenDrawsInLightAndDark)
{
    const QString tabId = openChatTab(QStringLiteral("new-chat-8"));
    MacChatView& screen = showScreen(tabId);
    ChatViewModel& chat = screen.tab().viewModel();
    // The empty chat is drawn first, since the sections set further down stay for the rest of the
    // test. The check asks only that something is drawn, in each look.
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EXPECT_FALSE(isBlank(takeScreenshot(screen, dark ? "chat-empty-dark" : "chat-empty-light")));
    }
    const Timestamp date = timestamp::fromQDateTime(QDateTime(QDate(2025, 1, 10), QTime(9, 30)));
    ToolUseItem search;
    search.toolCallId = QStringLiteral("tool-1");
    search.tool = QStringLiteral("web_search");
    // The sections mix questions, tool use, titled text with Markdown, a bullet list and an asset
    // card. The last answer has no rows and its flag set, unlike the first, so both forms pass
    // through drawing.
    chat.setSections(
        {DisplaySection::UserQuery{QStringLiteral("m1"), QStringLiteral("What did we decide about the launch?"), date},
         DisplaySection::AssistantResponse{
             QStringLiteral("m2"),
             {DisplayRow::ToolUse{QStringLiteral("m2-toolUse"), {search}},
              DisplayRow::Text{QStringLiteral("m2-reasoning"), QStringLiteral("Reasoning"),
                               QStringLiteral("The planning sync covered the launch date.")},
              DisplayRow::Text{QStringLiteral("m2-response"), QStringLiteral("Response"),
                               QStringLiteral("The launch moves to **March 3**, after the beta feedback.")},
              DisplayRow::BulletList{QStringLiteral("m2-followUp"), QStringLiteral("Follow Up"),
                                     {QStringLiteral("Tell support"), QStringLiteral("Update the plan")}}},
             date,
             false},
         DisplaySection::AssetCard{QStringLiteral("m2-asset-tile"), QStringLiteral("asset-1"), QStringLiteral("report"),
                                   QStringLiteral("Launch summary for the team"), date},
         DisplaySection::UserQuery{QStringLiteral("m3"), QStringLiteral("And the budget?"), date},
         DisplaySection::AssistantResponse{QStringLiteral("m4"), {}, date, true}});
    // The error is set beside the sections, so it is part of the same screenshots.
    chat.setError(QStringLiteral("Something went wrong. Please try again."));
    QApplication::processEvents();
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EXPECT_FALSE(isBlank(takeScreenshot(screen, dark ? "chat-screen-dark" : "chat-screen-light")));
    }
}

TEST_F(MacChatViewTest, SlashCommandsOpenTheSkillsOrWaitForACodebaseInsteadOfSending)
{
    const QString tabId = openChatTab(QStringLiteral("new-chat-9"));
    MacChatView& screen = showScreen(tabId);
    ChatTabState& state = screen.tab();
    MacChatSkills& skills = screen.skills();
    // Gives a copy of the skill as it now stands. Changing the copy has no effect on the menu
    // until a whole list is handed back through setSkills().
    const auto codingSkill = [&]() -> ChatSkillState {
        for (const ChatSkillState& skill : skills.slash().skills())
            if (skill.id == "coding")
                return skill;
        return {};
    };

    // The overview clears the draft and opens the sheet of every skill.
    state.setComposeDraft(QStringLiteral("/skills"));
    screen.sendDraft();
    EXPECT_EQ(state.composeDraft(), "");
    ASSERT_TRUE(skills.sheet());
    // No value in "only" means the sheet is not narrowed to a single skill.
    EXPECT_EQ(skills.sheet()->only, std::nullopt);
    skills.setSheet(std::nullopt);

    // A skill that is not ready keeps the draft and explains itself alone.
    ChatSkillState coding = codingSkill();
    // The skill is made unready by hand, so the outcome does not depend on what the real check
    // would find.
    coding.status = ChatSkillState::Status::needsSetup;
    coding.reason = QStringLiteral("checking");
    std::vector<ChatSkillState> list = skills.slash().skills();
    std::replace_if(list.begin(), list.end(), [](const ChatSkillState& skill) { return skill.id == "coding"; }, coding);
    skills.slash().setSkills(list);
    state.setComposeDraft(QStringLiteral("/coding where is billing computed?"));
    screen.sendDraft();
    // Unlike "/skills", this command carries a question, so the draft has to survive for the user
    // to send it once the skill is ready.
    EXPECT_EQ(state.composeDraft(), "/coding where is billing computed?");
    ASSERT_TRUE(skills.sheet());
    EXPECT_EQ(skills.sheet()->only, "coding");
    skills.setSheet(std::nullopt);

    // With several codebases the message waits for the user's choice.
    coding.status = ChatSkillState::Status::ready;
    coding.reason = QStringLiteral("several_codebases");
    // The local list still holds the unready entry under the same id, so the same replacement
    // finds it and puts the ready one in its place.
    std::replace_if(list.begin(), list.end(), [](const ChatSkillState& skill) { return skill.id == "coding"; }, coding);
    skills.slash().setSkills(list);
    // The draft left from the refused attempt is sent again without being set anew, which is what
    // keeping it is for. This time it is emptied, because the held message now carries the text.
    screen.sendDraft();
    EXPECT_EQ(state.composeDraft(), "");
    ASSERT_TRUE(skills.awaitingCodebase());
    EXPECT_EQ(skills.awaitingCodebase()->text, "/coding where is billing computed?");
    EXPECT_EQ(skills.awaitingCodebase()->command, "coding");
    skills.setAwaitingCodebase(std::nullopt);
    // None of the three commands reached the chat: two opened a sheet and the third is held, then
    // dropped by hand.
    EXPECT_TRUE(state.viewModel().sections().empty());
}

// Once a codebase is chosen the held message goes out; what the user typed while it waited stays.
TEST_F(MacChatViewTest, AMessageHeldForACodebaseKeepsWhatWasTypedSince)
{
    test::RecordingCodebase codebase;
    codebase.choices = {{QUuid::createUuid(), QStringLiteral("app"), QStringLiteral("github.com/acme/app")},
                        {QUuid::createUuid(), QStringLiteral("site"), std::nullopt}};
    MacViewEnvironment env = model->viewEnvironment();
    // The environment holds a plain pointer to this local object, while the view is a member of
    // the fixture and would otherwise live longer than it.
    env.codebase = &codebase;
    MacChatView& screen = showScreen(openChatTab(QStringLiteral("new-chat-11")), env);
    ChatTabState& state = screen.tab();
    // The message is put on hold directly, without going through the draft. The sheet must be
    // there as soon as this returns, since the next line looks for it without processing events.
    screen.skills().setAwaitingCodebase(
        MacChatSkills::Pending{QStringLiteral("/coding where is billing computed?"), QStringLiteral("coding")});
    ASSERT_TRUE(screen.skillsModifier()->codebaseSheet());
    state.setComposeDraft(QStringLiteral("and the invoices?"));
    // Each choice has a button named after its id, written without braces, so the first choice can
    // be found exactly.
    auto* row = screen.skillsModifier()->codebaseSheet()->findChild<QAbstractButton*>(
        QStringLiteral("codebase-choice-") + codebase.choices[0].id.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton);
    // The click starts the sending, but the question may show up only later.
    ASSERT_TRUE(waitUntil([&] { return !questionsShown(state.viewModel()).empty(); }));
    EXPECT_EQ(questionsShown(state.viewModel()), std::vector<QString>{"/coding where is billing computed?"});
    // The held message left the draft when it was held; what was typed since is the next message.
    EXPECT_EQ(state.composeDraft(), "and the invoices?");
    // The screen goes before the codebase it was given.
    view.reset();
}

// A known conversation takes the account's model cache, the environment's when it hands one down;
// a new chat takes only what the environment hands down, none included.
TEST_F(MacChatViewTest, AKnownChatTakesTheAccountsModelCacheAndANewOneWhatTheEnvironmentHands)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CacheManagerProvider& provider = CacheManagerProvider::shared();
    // The provider is shared by the process, so its manager is kept here to be put back at the
    // end.
    const std::shared_ptr<CacheManager> account = provider.manager();
    ASSERT_TRUE(account);
    // A manager of its own over a temporary folder is a different object from the account's, so
    // comparing pointers tells which one a chat took.
    const auto handed = std::make_shared<CacheManager>(folder.path());
    // The order of the cases matters. Handing a cache to a known chat makes it the account's, so
    // the last case changes the provider. Run before the second case, it would make a known chat
    // with none handed down get that cache and not the one saved above.
    const struct {
        const char* name;
        std::optional<QString> conversationId;
        std::shared_ptr<CacheManager> handedDown;
        std::shared_ptr<CacheManager> expected;
    } cases[] = {
        {"new chat, none handed down", std::nullopt, nullptr, nullptr},
        {"known chat, none handed down", QStringLiteral("conv-cache-1"), nullptr, account},
        {"new chat, one handed down", std::nullopt, handed, handed},
        {"known chat, one handed down", QStringLiteral("conv-cache-2"), handed, handed},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own tab, "cache-chat-0" to "cache-chat-3", because a tab whose chat is
        // already configured would not be configured again with the new environment.
        const QString tabId = openChatTab(QStringLiteral("cache-chat-%1").arg(index++));
        MacViewEnvironment env = model->viewEnvironment();
        env.cacheManager = c.handedDown;
        view = std::make_unique<MacChatView>(env, MacChatView::Arguments{.conversationId = c.conversationId,
                                                                          .transcriptId = std::nullopt,
                                                                          .initialMessage = std::nullopt,
                                                                          .tabId = tabId,
                                                                          .owningItemId = *tab(tabId)->itemId,
                                                                          .session = app().tabSession(tabId)});
        view->show();
        ASSERT_TRUE(configured(*view));
        // The first case expects no cache, which a screen that never configured could also show,
        // so the setup is confirmed before the comparison.
        ASSERT_TRUE(view->tab().didConfigure());
        EXPECT_EQ(view->tab().viewModel().cacheManager(), c.expected);
    }
    EXPECT_EQ(provider.manager(), handed) << "the one handed down for a known chat became the account's";
    // The screen goes before the account's manager is put back, so it is not there while the
    // shared provider changes.
    view.reset();
    provider.manager(account);
}

// The list, the slash menu and the compose bar all sit on the page background, in a new chat and
// in a conversation.
TEST_F(MacChatViewTest, TheWholeScreenSitsOnThePageBackground)
{
    MacChatView& screen = showScreen(openChatTab(QStringLiteral("new-chat-12")));
    ChatViewModel& chat = screen.tab().viewModel();
    const Timestamp date = timestamp::fromQDateTime(QDateTime(QDate(2025, 1, 10), QTime(9, 30)));
    const struct {
        bool dark;
        const char* page;
    } looks[] = {{false, "#ffffff"}, {true, "#1c1917"}};
    // The new chat must come first: once the section is set, the chat stays a conversation for the
    // rest of the test.
    for (const bool conversation : {false, true}) {
        if (conversation)
            chat.setSections({DisplaySection::UserQuery{QStringLiteral("m1"), QStringLiteral("hello there"), date}});
        for (const auto& look : looks) {
            SCOPED_TRACE(std::string(conversation ? "conversation " : "new chat ") + (look.dark ? "dark" : "light"));
            Appearance::shared().setOverride(look.dark);
            QApplication::processEvents();
            const QImage shot = takeScreenshot(screen, QStringLiteral("chat-page-%1-%2").arg(int(conversation)).arg(int(look.dark)));
            // The list's bottom is read for each screenshot, after events are processed, because
            // its height can differ between a new chat and a conversation.
            const int listBottom = screen.messageList()->geometry().bottom();
            // Inside the list's side margin, from its top to its end, and below the compose bar.
            for (const QPoint at : {QPoint(4, 4), QPoint(4, listBottom / 2), QPoint(4, listBottom - 2),
                                    QPoint(shot.width() - 20, listBottom / 2), QPoint(4, shot.height() - 2)})
                EXPECT_EQ(test::hex(shot.pixelColor(at)), look.page) << at.x() << "," << at.y();
        }
    }
}

// The user's scroll of the conversation takes the focus off the compose field; the list following
// new content to its end leaves it there.
TEST_F(MacChatViewTest, ScrollingTheConversationTakesTheFocusOffTheComposeField)
{
    const QString tabId = openChatTab(QStringLiteral("new-chat-10"));
    MacChatView& screen = showScreen(tabId);
    ChatViewModel& chat = screen.tab().viewModel();
    chat.setSections(manyQuestions());
    // A widget has the keyboard focus only while its window is active, so the window is activated
    // and waited for before the compose field is focused.
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    screen.setComposeFocused(true);
    QWidget* compose = screen.island()->textView();
    ASSERT_TRUE(compose->hasFocus());
    MacChatMessageList& list = *screen.messageList();
    QScrollBar* bar = list.scrollArea()->verticalScrollBar();
    // The list needs a scroll range and must rest at its end, or the wheel below would have
    // nothing to move.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0 && list.isAtBottom(); }));

    // The count is taken before the revision is raised, and one more scroll is waited for. The
    // focus is therefore checked after the list has really moved itself, not before.
    const int scrolls = list.scrollsToBottom();
    chat.raiseScrollRevision();
    ASSERT_TRUE(waitUntil([&] { return list.scrollsToBottom() == scrolls + 1; }));
    EXPECT_TRUE(compose->hasFocus());
    EXPECT_TRUE(screen.isComposeFocused());

    const int bottom = bar->value();
    QWidget* viewport = list.scrollArea()->viewport();
    wheelThrough(*viewport, viewport->rect().center(), 2);
    // The wheel must move the conversation up from its end. Without this check, a focus lost for
    // some other reason could pass as the effect of scrolling.
    EXPECT_LT(bar->value(), bottom);
    EXPECT_FALSE(compose->hasFocus());
    // The screen's own record of the focus must follow the widget's, as the two are asked
    // separately.
    EXPECT_FALSE(screen.isComposeFocused());
}

} // namespace
} // namespace keldra::test
