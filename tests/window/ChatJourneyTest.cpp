#include "support/MainWindowFixture.h"
#include "support/ManualSleep.h"
#include "support/Screenshot.h"

#include "app/AppState.h"
#include "app/MacWindowDefaults.h"
#include "app/KeldraMacApp.h"
#include "app/views/MacAppScenes.h"
#include "launcher/LauncherController.h"
#include "search/MacSearchModel.h"
#include "app/MacTabSession.h"
#include "chat/ChatTabState.h"
#include "chat/ChatViewModel.h"
#include "chat/views/MacAssetCard.h"
#include "chat/views/MacAssistantResponseView.h"
#include "chat/views/MacChatMessageList.h"
#include "chat/views/MacChatMessageRow.h"
#include "chat/views/MacChatView.h"
#include "chat/views/MacDateDivider.h"
#include "chat/views/MacUserQueryBubble.h"
#include "chat/views/MacInteractiveIslandView.h"
#include "ui/MacComposeTextView.h"
#include "devserver/ChatSeed.h"
#include "home/views/MacHomeEmptyView.h"
#include "home/views/MacHomeLandingView.h"
#include "window/views/MacDetailPaneView.h"
#include "window/views/MacDetailToolbarView.h"
#include "window/views/MacMainView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace keldra::test {
namespace {

// A signed-in user opening a chat that sync brought down, reading its older pages, asking questions
// whose answers the stand-in writes into synced rows, stopping one, meeting a failed one, and
// finding the conversation again in a new window.
class ChatJourneyTest : public MainWindowFixture {
protected:
    MacChatView* chatScreen() const
    {
        return qobject_cast<MacChatView*>(mainView()->detailPane()->content());
    }

    void openChat(const QString& conversationId)
    {
        app().open(MacSection::home, conversationId, std::nullopt, MacViewHint::default_);
        QApplication::processEvents();
    }

    static const DisplaySection::AssistantResponse* lastAnswer(const ChatViewModel& chat)
    {
        return chat.sections().empty() ? nullptr : chat.sections().back().as<DisplaySection::AssistantResponse>();
    }

    static QString answerText(const DisplaySection::AssistantResponse& answer)
    {
        QString text;
        for (const DisplayRow& row : answer.rows)
            if (const auto* part = row.as<DisplayRow::Text>())
                text += part->content;
        return text;
    }

    static std::vector<QString> questions(const ChatViewModel& chat)
    {
        std::vector<QString> shown;
        for (const DisplaySection& section : chat.sections())
            if (const auto* query = section.as<DisplaySection::UserQuery>())
                shown.push_back(query->content);
        return shown;
    }

    // Types the question into the compose bar, sends it with the send button and waits until the
    // stand-in has started its answer and the chat follows it, so that the test can move it on.
    void ask(MacChatView& screen, const QString& question)
    {
        screen.tab().setComposeDraft(question);
        auto* send = screen.island()->findChild<QAbstractButton*>(QStringLiteral("send-button"));
        ASSERT_NE(send, nullptr);
        send->click();
        ASSERT_TRUE(waitUntil([&] { return server->advanceChat(std::chrono::milliseconds(0)) > 0; }));
        // The reply names the answer's row, which the chat then follows.
        ASSERT_TRUE(waitUntil([&] {
            return screen.chat().streamingMessageId().value_or(QString()).startsWith(QLatin1String("msg-"));
        }));
    }
};

TEST_F(ChatJourneyTest, ASyncedChatAnswersStopsFailsPagesAndKeepsItsHistory)
{
    server->seedDemoShapes();
    const QString seeded = QString::fromLatin1(devserver::seededLongChatId);
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    showRoot({1400, 900});
    ASSERT_NE(mainView(), nullptr);

    openChat(seeded);
    MacChatView* screen = chatScreen();
    ASSERT_NE(screen, nullptr);
    ChatViewModel& chat = screen->chat();
    // Forty-eight seeded exchanges: a question and an answer each.
    ASSERT_TRUE(waitUntil([&] { return questions(chat).size() == 48 && chat.sections().size() >= 96; },
                          std::chrono::seconds(30)));
    const std::size_t history = chat.sections().size();
    const std::size_t seededQuestions = questions(chat).size();
    MacChatMessageList& list = *screen->messageList();
    ASSERT_TRUE(waitUntil([&] { return list.shownSectionIds().size() == 80; }));
    EXPECT_TRUE(list.loadOlderButton()->isVisible());
    EXPECT_EQ(list.shownSectionIds().front(), chat.sections()[history - 80].id());
    list.loadOlderButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(list.shownSectionIds().size(), history);
    EXPECT_FALSE(list.loadOlderButton()->isVisible());
    EXPECT_TRUE(list.isAtBottom());

    // An answer grows through its rewrites and ends as a kept answer.
    ask(*screen, QStringLiteral("What changed this week?"));
    ASSERT_TRUE(waitUntil([&] { return chat.isStreaming() && questions(chat).back() == "What changed this week?"; }));
    // Each rewrite reaches the row through sync; the answer is seen growing a few times, then the
    // stand-in writes the rest.
    int growth = 0;
    QString seen;
    const auto grown = [&] {
        const auto* answer = lastAnswer(chat);
        return answer && answerText(*answer).size() > seen.size();
    };
    while (growth < 3 && server->advanceChatFrame() > 0) {
        if (waitUntil(grown, std::chrono::seconds(2))) {
            seen = answerText(*lastAnswer(chat));
            ++growth;
        }
    }
    server->finishChat();
    EXPECT_EQ(growth, 3);
    ASSERT_TRUE(waitUntil([&] { return !chat.isStreaming(); }, std::chrono::seconds(60)));
    ASSERT_TRUE(waitUntil([&] {
        const auto* answer = lastAnswer(chat);
        return answer && !answer->isStreaming && !answerText(*answer).isEmpty();
    }));
    EXPECT_FALSE(chat.error());
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EXPECT_FALSE(isBlank(takeScreenshot(*screen, dark ? "chat-journey-dark" : "chat-journey-light")));
    }
    Appearance::shared().setOverride(std::nullopt);

    // Stopping from the screen ends the answer here without asking the server.
    ask(*screen, QStringLiteral("Tell me a long story"));
    ASSERT_TRUE(waitUntil([&] { return chat.isStreaming(); }));
    server->advanceChatFrame();
    server->clearRequests();
    auto* stop = screen->island()->findChild<QAbstractButton*>(QStringLiteral("stop-button"));
    ASSERT_NE(stop, nullptr);
    stop->click();
    EXPECT_FALSE(chat.isStreaming());
    EXPECT_TRUE(server->requests("POST", "/api/private/mobile/chat/" + seeded.toStdString() + "/stop").empty());
    server->finishChat();

    // A failed answer shows the backend's error in the banner.
    ASSERT_TRUE(waitUntil([&] { return !chat.isStreaming(); }));
    server->failNextChatAnswer("The model is busy");
    ask(*screen, QStringLiteral("Is this going to fail?"));
    ASSERT_TRUE(waitUntil([&] { return chat.isStreaming(); }));
    server->finishChat();
    ASSERT_TRUE(waitUntil([&] { return chat.error().has_value(); }, std::chrono::seconds(60)));
    QApplication::processEvents();
    EXPECT_TRUE(list.errorBanner()->isVisible());
    EXPECT_EQ(list.errorText(), chat.error().value_or(QString()));

    // A new window on the same account finds the conversation in the local rows.
    const std::vector<QString> asked{"What changed this week?", "Tell me a long story", "Is this going to fail?"};
    root.reset();
    // The chat's tab goes; the new window opens the conversation afresh from the local rows.
    openChat(QStringLiteral("conv-elsewhere"));
    for (const MacTab& tab : QList<MacTab>(app().tabs()))
        if (tab.itemId == seeded)
            app().closeTab(tab.id);
    ASSERT_TRUE(std::none_of(app().tabs().begin(), app().tabs().end(),
                             [&](const MacTab& tab) { return tab.itemId == seeded; }));
    showRoot({1400, 900});
    openChat(seeded);
    MacChatView* again = chatScreen();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(waitUntil([&] { return questions(again->chat()).size() == seededQuestions + asked.size(); }, std::chrono::seconds(30)));
    const std::vector<QString> kept = questions(again->chat());
    EXPECT_EQ(std::vector<QString>(kept.end() - 3, kept.end()), asked);
}

// A user following a chat link to a conversation over three days: each day starts under its date,
// questions show as bubbles, the answers hold every row the stored messages make, and the card of
// the document the chat started opens it in a tab.
TEST_F(ChatJourneyTest, AChatLinkShowsDaysBubblesEveryRowKindAndADocumentCard)
{
    server->seedDemoShapes();
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    KeldraMacApp program(*model, KeldraMacApp::Options{.installProcessHandlers = false});
    showRoot({1400, 900});
    const QString seeded = QString::fromLatin1(devserver::seededRowsChatId);
    program.handleOpenURL(QStringLiteral("ai.keldraapp.mac://chat/") + seeded);
    QApplication::processEvents();
    MacChatView* screen = chatScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->chat().conversationId(), seeded);
    MacChatMessageList& list = *screen->messageList();
    // Three questions, five answers (one of them the tool calls that started the draft) and its card.
    ASSERT_TRUE(waitUntil([&] { return list.shownSectionIds().size() == 9; }, std::chrono::seconds(30)));
    QApplication::processEvents();

    std::vector<QString> questionIds;
    std::set<QString> rowKinds;
    std::set<QString> labels;
    QString cardId;
    for (const QString& id : list.shownSectionIds()) {
        if (list.assetCard(id)) {
            cardId = id;
            continue;
        }
        MacChatMessageRow* row = list.messageRow(id);
        ASSERT_NE(row, nullptr) << id.toStdString();
        EXPECT_TRUE(row->isVisible()) << id.toStdString();
        if (row->userQuery()) {
            questionIds.push_back(id);
            continue;
        }
        const MacAssistantResponseView* answer = row->assistantResponse();
        ASSERT_NE(answer, nullptr) << id.toStdString();
        // Every row of the answer is drawn.
        ASSERT_EQ(answer->shownRowIds().size(), answer->rows().size()) << id.toStdString();
        for (const DisplayRow& drawn : answer->rows()) {
            if (const auto* text = drawn.as<DisplayRow::Text>())
                labels.insert(text->label);
            rowKinds.insert(QString::fromLatin1(drawn.as<DisplayRow::Text>()               ? "text"
                                                : drawn.as<DisplayRow::BulletList>()       ? "bullets"
                                                : drawn.as<DisplayRow::NumberedList>()     ? "numbers"
                                                : drawn.as<DisplayRow::ToolUse>()          ? "tools"
                                                : drawn.as<DisplayRow::AgentProgressRow>() ? "progress"
                                                : drawn.as<DisplayRow::NotebookCardRow>()  ? "notebook"
                                                                                           : "other"));
        }
    }
    EXPECT_EQ(questionIds, (std::vector<QString>{"msg-rows-1", "msg-rows-3", "msg-rows-5"}));
    EXPECT_EQ(rowKinds, (std::set<QString>{"text", "bullets", "numbers", "tools", "progress", "notebook"}));
    EXPECT_EQ(labels, (std::set<QString>{"Reasoning", "Response", "Proposed", "Question"}));
    // Each day begins under its divider.
    for (const QString& id : questionIds) {
        const MacDateDivider* divider = list.dateDivider(id);
        ASSERT_NE(divider, nullptr) << id.toStdString();
        EXPECT_TRUE(divider->isVisible());
        EXPECT_FALSE(divider->text().isEmpty());
    }
    EXPECT_TRUE(list.dateDivider(questionIds.back())->text().startsWith(QLatin1String("Today")) ||
                list.dateDivider(questionIds.back())->text().startsWith(QLatin1String("Yesterday")));

    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EXPECT_FALSE(isBlank(takeScreenshot(*screen, dark ? "chat-rows-dark" : "chat-rows-light")));
    }
    Appearance::shared().setOverride(std::nullopt);

    ASSERT_EQ(cardId, "msg-rows-draft-asset-tile");
    MacAssetCard* card = list.assetCard(cardId);
    ASSERT_NE(card->openButton(), nullptr);
    // With the document's chat open, its compose bar is built and replaced while the screen comes
    // up: what the replaced one still had scheduled must not reach a compose bar that has gone.
    mac_window_defaults::docChatOpen.write(model->viewEnvironment().defaults, true);
    card->openButton()->click();
    QApplication::processEvents();
    ASSERT_TRUE(app().activeTab());
    EXPECT_EQ(app().activeTab()->section, MacSection::write);
    EXPECT_EQ(app().activeTab()->itemId, "asset-demo-brief");
    EXPECT_EQ(app().activeTab()->title, "Document");
}

} // namespace
} // namespace keldra::test

namespace keldra::test {
namespace {

// A user starting chats of their own: the launcher's "New chat" opens a home tab with no item, the
// home landing; with no digest or Thread to land on, its chat bar takes the first question, and the
// tab becomes a chat that the stand-in answers under a new conversation id.
class NewChatJourneyTest : public ChatJourneyTest {
protected:
    static bool isNewChatId(const QString& itemId)
    {
        static const QRegularExpression form(
            QStringLiteral("^new-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
        return form.match(itemId).hasMatch();
    }

    void openNewChat()
    {
        search.setSelection(0);
        const std::optional<LauncherAction> action = search.open(*search.selectedRow());
        ASSERT_TRUE(action);
        model->launcher()->perform(*action);
        QApplication::processEvents();
    }

    // The empty home the landing shows with nothing to land on, once it shows it.
    MacHomeEmptyView* emptyHome() const
    {
        auto* landing = qobject_cast<MacHomeLandingView*>(mainView()->detailPane()->content());
        return landing ? landing->emptyView() : nullptr;
    }

    bool toolbarShown() const
    {
        MacDetailPaneView* pane = mainView()->detailPane();
        return pane->toolbar()->isVisibleTo(pane);
    }

    // Opens "New chat" and checks what it shows: a tab of its own with no item, the empty home and
    // no toolbar.
    void opensTheHomeLanding()
    {
        const qsizetype before = app().tabs().size();
        openNewChat();
        EXPECT_EQ(app().tabs().size(), before + 1);
        const std::optional<MacTab> tab = app().activeTab();
        ASSERT_TRUE(tab);
        EXPECT_EQ(tab->section, MacSection::home);
        EXPECT_EQ(tab->itemId, std::nullopt);
        EXPECT_EQ(tab->title, "New Chat");
        ASSERT_TRUE(waitUntil([&] { return emptyHome() != nullptr; }));
        EXPECT_FALSE(toolbarShown());
    }

    // Types the question into the empty home's chat bar and sends it.
    void askFromTheEmptyHome(const QString& question)
    {
        MacHomeEmptyView* home = emptyHome();
        ASSERT_NE(home, nullptr);
        auto* island = home->findChild<MacInteractiveIslandView*>();
        ASSERT_NE(island, nullptr);
        ASSERT_NE(island->textView(), nullptr);
        QTest::keyClicks(island->textView(), question);
        island->findChild<QAbstractButton*>(QStringLiteral("send-button"))->click();
        QApplication::processEvents();
    }

    MacSearchModel search;
    // Time for the tabs' chats to pause on between job polls; it outlives them.
    ManualSleep time;
    int pauses = 0;
};

TEST_F(NewChatJourneyTest, NewChatOpensTheHomeLandingWhoseChatBarStartsTheChat)
{
    server->scriptDigest({.missingReason = "no_digest_day"});
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    KeldraMacApp program(*model, KeldraMacApp::Options{.installProcessHandlers = false});
    MacAppScenes scenes(program);
    showRoot({1400, 900});
    root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));

    opensTheHomeLanding();
    const QString tabId = app().activeTabId().value_or(QString());
    askFromTheEmptyHome(QStringLiteral("Plan my week"));

    // The tab becomes a new chat that sends the question once, under a fresh upper-case id.
    ASSERT_TRUE(waitUntil([&] { return !server->requests("POST", "/api/private/chat").empty(); }));
    const auto sent = server->requests("POST", "/api/private/chat");
    ASSERT_EQ(sent.size(), 1u);
    const auto body = nlohmann::json::parse(sent[0].body);
    EXPECT_EQ(body.at("message"), "Plan my week");
    EXPECT_FALSE(body.contains("command"));
    const QString conversationId = QString::fromStdString(body.at("conversationId").get<std::string>());
    EXPECT_TRUE(isNewChatId(QStringLiteral("new-") + conversationId)) << conversationId.toStdString();
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<MacTab> tab = app().activeTab();
        return tab && tab->id == tabId && tab->itemId && !tab->itemId->startsWith(QLatin1String("new-")) &&
               tab->title == "Chat";
    }));
    MacChatView* chat = chatScreen();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(questions(chat->chat()), std::vector<QString>{"Plan my week"});
    ASSERT_TRUE(waitUntil([&] { return chat->chat().streamingMessageId().value_or(QString()).startsWith("msg-"); }));
    server->finishChat();
    ASSERT_TRUE(waitUntil([&] { return !chat->chat().isStreaming(); }, std::chrono::seconds(60)));

    // Each "New chat" opens a tab of its own.
    opensTheHomeLanding();
    opensTheHomeLanding();
    // The sidebar's compose button is Create New, in the launcher.
    root->findChild<QAbstractButton*>(QStringLiteral("sidebar-compose"))->click();
    EXPECT_EQ(model->launcher()->mode(), LauncherMode::create);
    model->launcher()->dismiss(LauncherDismissReason::cancel);
}

// A new chat's first message goes out as typed, without a command; a skill asked for after it goes
// with its command, and the background job its answer starts is followed until the document is ready.
TEST_F(NewChatJourneyTest, ANewChatsFirstMessageGoesAsTypedAndALaterSkillsJobIsFollowed)
{
    server->scriptDigest({.missingReason = "no_digest_day"});
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    KeldraMacApp program(*model, KeldraMacApp::Options{.installProcessHandlers = false});
    MacAppScenes scenes(program);
    showRoot({1400, 900});
    opensTheHomeLanding();
    askFromTheEmptyHome(QStringLiteral("/draft a proposal for Acme"));

    ASSERT_TRUE(waitUntil([&] { return !server->requests("POST", "/api/private/chat").empty(); }));
    const auto first = nlohmann::json::parse(server->requests("POST", "/api/private/chat").front().body);
    EXPECT_EQ(first.at("message"), "/draft a proposal for Acme");
    EXPECT_FALSE(first.contains("command"));
    MacChatView* chat = chatScreen();
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(waitUntil([&] { return chat->chat().streamingMessageId().value_or(QString()).startsWith("msg-"); }));
    server->finishChat();
    ASSERT_TRUE(waitUntil([&] { return !chat->chat().isStreaming(); }, std::chrono::seconds(60)));

    // The chat pauses on the test's time between job polls.
    chat->chat().setPollPause([&](std::chrono::milliseconds duration, std::stop_token) {
        ++pauses;
        return time.sleeper()(duration);
    });
    ask(*chat, QStringLiteral("/draft a proposal for Acme"));
    const auto second = nlohmann::json::parse(server->requests("POST", "/api/private/chat").back().body);
    EXPECT_EQ(second.value("command", ""), "draft");
    server->finishChat();

    ASSERT_TRUE(waitUntil([&] { return chat->chat().pendingJobId() && pauses == 1; }));
    const std::string jobPath = "/api/private/mobile/chat/job/" + chat->chat().pendingJobId()->toStdString();
    // The stand-in's document is ready at the third poll.
    for (int poll = 1; poll <= 3; ++poll) {
        ASSERT_TRUE(waitUntil([&] { return pauses == poll; }));
        time.advance(ChatViewModel::jobPollInterval);
        ASSERT_TRUE(waitUntil([&] { return server->requests("GET", jobPath).size() == std::size_t(poll); }));
    }
    ASSERT_TRUE(waitUntil([&] { return !chat->chat().pendingJobId() && !chat->chat().pollingTask(); }));
    EXPECT_TRUE(waitUntil([&] {
        const std::vector<DisplaySection>& sections = chat->chat().sections();
        return std::any_of(sections.begin(), sections.end(), [](const DisplaySection& section) {
            const auto* answer = section.as<DisplaySection::AssistantResponse>();
            return answer && answerText(*answer).contains(QStringLiteral("is ready"));
        });
    }));
}

} // namespace
} // namespace keldra::test
