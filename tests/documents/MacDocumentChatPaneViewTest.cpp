// The chat beside a document: its greeting for a document made for a task, the sections it shows,
// and its messages to the stand-in tied to the document.

#include "DocumentScreenFixture.h"
#include "support/MouseEvents.h"
#include "app/MacWindowDefaults.h"
#include "chat/ChatViewModel.h"
#include "chat/MacComposeAttachmentsViewModel.h"
#include "chat/views/ChatNotesPopover.h"
#include "chat/views/MacChatMessageList.h"
#include "chat/views/MacInteractiveIslandView.h"
#include "chat/views/MacSlashMenu.h"
#include "chat/views/SlashCommandMenu.h"
#include "ui/MacComposeTextView.h"
#include "core/JsonCoder.h"
#include "api/models/AssetKindDefinition.h"
#include "documents/views/MacDocumentChatPaneView.h"
#include "ui/Appearance.h"
#include "ui/MotionPreference.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Pane = MacDocumentChatPaneView;

Timestamp at(int day, int hour, int second = 0)
{
    using namespace std::chrono;
    return sys_days(year(2025) / 1 / day) + hours(hour) + seconds(second);
}

DisplaySection question(const char* id, Timestamp date)
{
    return DisplaySection::UserQuery{QString::fromLatin1(id), QStringLiteral("Shorter, please"), date};
}

QString queryText(const DisplaySection& section)
{
    const auto* query = section.as<DisplaySection::UserQuery>();
    return query ? query->content : QString();
}

QString replyText(const DisplaySection& section)
{
    const auto* response = section.as<DisplaySection::AssistantResponse>();
    if (!response || response->rows.empty())
        return {};
    const auto* text = std::get_if<DisplayRow::Text>(&response->rows.front().value);
    return text ? text->content : QString();
}

TEST(MacDocumentChatSectionsTest, ADocumentMadeForATaskIsGreetedBeforeItsConversation)
{
    ActionDraft row;
    row.id = QStringLiteral("asset-1");
    row.assetType = QStringLiteral("no-such-kind");
    row.title = QStringLiteral("  Launch plan \n");
    row.updatedAt = at(9, 10);
    EXPECT_EQ(Pane::makeOpeningExchange(row), std::nullopt) << "not made for a task";
    EXPECT_EQ(Pane::makeOpeningExchange(std::nullopt), std::nullopt);
    row.taskId = QStringLiteral("task-1");
    const std::optional<Pane::OpeningExchange> opening = Pane::makeOpeningExchange(row);
    ASSERT_TRUE(opening);
    EXPECT_EQ(*opening, (Pane::OpeningExchange{QStringLiteral("asset-1"), QStringLiteral("Document"),
                                               QStringLiteral("Launch plan"), at(9, 10)}));

    // Alone, the greeting keeps the draft's date.
    std::vector<DisplaySection> shown = Pane::displayedSections({}, 80, opening);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].id(), "asset-1-opening-query");
    EXPECT_EQ(queryText(shown[0]), "Generate Document: Launch plan");
    EXPECT_EQ(replyText(shown[1]), "I've generated the document for you. Ask me for any changes.");
    EXPECT_EQ(shown[1].date(), at(9, 10));

    // A conversation that began before the draft's last change puts the greeting a second earlier,
    // on the same day, so one divider stands above both.
    shown = Pane::displayedSections({question("q1", at(9, 8))}, 80, opening);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].date(), at(9, 8) - std::chrono::seconds(1));
    const auto rendered = renderedSections(shown, QTimeZone::utc());
    EXPECT_TRUE(rendered[0].showDateDivider);
    EXPECT_FALSE(rendered[1].showDateDivider);
    EXPECT_FALSE(rendered[2].showDateDivider);

    // A blank title leaves the colon out; more sections than are shown leave the greeting out.
    Pane::OpeningExchange untitled = *opening;
    untitled.title.clear();
    EXPECT_EQ(queryText(Pane::displayedSections({}, 80, untitled)[0]), "Generate Document");
    shown = Pane::displayedSections({question("q1", at(9, 11)), question("q2", at(9, 12))}, 1, opening);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].id(), "q2");
}

class MacDocumentChatPaneViewTest : public DocumentScreenFixture {
protected:
    // Rows appear at once, for the screenshots.
    MacDocumentChatPaneViewTest() { MotionPreference::shared().setOverride(true); }
    ~MacDocumentChatPaneViewTest() override { MotionPreference::shared().setOverride(std::nullopt); }

    Pane& openChat(const char* assetId)
    {
        MacDocumentDetailView& view = open(assetId);
        EXPECT_TRUE(waitUntil([&] { return tab().asset() && !tab().isLoading(); }, syncWait));
        view.setChatPaneOpen(true);
        Pane& pane = *view.chatPane();
        EXPECT_TRUE(pane.isVisible());
        EXPECT_TRUE(waitUntil([&] { return tab().chatDidConfigure() && !pane.isPreparing(); }, syncWait));
        return pane;
    }

    std::vector<json::Json> chatRequests() const
    {
        std::vector<json::Json> bodies;
        for (const auto& request : server->requests("POST", "/api/private/chat"))
            bodies.push_back(json::Json::parse(request.body));
        return bodies;
    }
};

TEST_F(MacDocumentChatPaneViewTest, ATaskDraftIsGreetedAndEveryMessageNamesTheDocument)
{
    Pane& pane = openChat("asset-demo-brief");
    ChatViewModel& chat = tab().chatViewModel();
    EXPECT_EQ(chat.draftAssetId(), "asset-demo-brief");
    EXPECT_EQ(chat.apiClient(), client);
    const QString label = AssetKindDefinition::labelFor(QStringLiteral("brief"));
    ASSERT_TRUE(pane.openingExchange());
    const std::vector<QString> greeting{"asset-demo-brief-opening-query", "asset-demo-brief-opening-response"};
    EXPECT_EQ(pane.messageList()->shownSectionIds(), greeting);
    EXPECT_EQ(queryText(pane.displayedSections().front()), "Generate " + label + ": Quarterly budget brief");
    EXPECT_NE(pane.messageList()->dateDivider(greeting.front()), nullptr);
    EXPECT_EQ(pane.messageList()->dateDivider(greeting.back()), nullptr);
    EXPECT_FALSE(pane.messageList()->emptyState()->isVisible());
    screenshots(QStringLiteral("document-chat"));
    // The greeting's question wraps in the narrow pane and keeps every line.
    const QWidget* question = pane.messageList()->findChild<QWidget*>(QStringLiteral("chat-user-text"));
    ASSERT_NE(question, nullptr);
    EXPECT_GT(question->heightForWidth(question->width()), question->fontMetrics().height() * 3 / 2);
    EXPECT_EQ(question->height(), question->heightForWidth(question->width()));

    // A blank draft with nothing attached sends nothing; with a note it sends the note's text alone.
    mac_window_defaults::selectedChatModel.write(defaults, QStringLiteral("retired-model"));
    EXPECT_EQ(pane.selectedModel().id, "gpt-6-sol");
    tab().setChatComposeDraft(QStringLiteral("   "));
    pane.send();
    EXPECT_TRUE(chat.sections().empty());
    tab().chatAttachmentsViewModel().addNote({QStringLiteral("m1"), QStringLiteral("Plan"), QStringLiteral("note")});
    pane.send();
    ASSERT_TRUE(waitUntil([&] { return !chatRequests().empty(); }, syncWait));
    const json::Json sent = chatRequests().front();
    EXPECT_EQ(sent["message"], "[Referenced memory: Plan (id: m1)]\n\n---\n\n");
    EXPECT_TRUE(tab().chatAttachmentsViewModel().notes().empty());
    EXPECT_EQ(sent["draftAssetId"], "asset-demo-brief");
    EXPECT_EQ(sent["model"], "retired-model") << "messages carry the stored id unchanged";
    EXPECT_EQ(tab().chatComposeDraft(), "");
    // The greeting stays above the conversation.
    chat.stopStreaming(false);
    EXPECT_EQ(pane.messageList()->shownSectionIds().size(), greeting.size() + chat.sections().size());
    EXPECT_EQ(pane.messageList()->shownSectionIds().front(), greeting.front());

    // Hiding and showing the pane reloads the conversation; it keeps its id.
    const std::optional<QString> conversation = chat.conversationId();
    pane.hide();
    pane.show();
    ASSERT_TRUE(waitUntil([&] { return !pane.isPreparing(); }, syncWait));
    EXPECT_EQ(chat.conversationId(), conversation);
}

// In a pane too short for the conversation as well, the skills menu keeps its rows whole (two
// description lines, the status under them) and the conversation gives way; 16 at the sides, 4 below.
TEST_F(MacDocumentChatPaneViewTest, TheSkillsMenuKeepsItsRowsInAShortPane)
{
    Pane& pane = openChat("asset-demo-brief");
    tab().setChatComposeDraft(QStringLiteral("/"));
    auto* menu = pane.findChild<MacSlashMenu*>();
    ASSERT_NE(menu, nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(menu->isVisible());
    // Shorter than its column's minimum, as the program's window may make it.
    QWidget* window = pane.window();
    ASSERT_NE(window->layout(), nullptr);
    window->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    // The rows' heights follow their widths over a few layout passes, and the skills' states
    // arrive on their own and may add lines: the window is kept 10 above what leaves the
    // conversation nothing, each time, until each row has the height its width asks for.
    const auto shorten = [&] {
        window->resize(window->width(), window->height() - pane.messageList()->height() + 10);
    };
    const auto rowsSettled = [&] {
        shorten();
        for (int row = 0; QAbstractButton* button = menu->menu()->rowButton(row); ++row) {
            const auto* description = button->findChild<QLabel*>(QStringLiteral("slash-command-description"));
            if (button->height() < button->heightForWidth(button->width())
                || (description && description->height() < description->heightForWidth(description->width())))
                return false;
        }
        return menu->menu()->rowButton(0) != nullptr;
    };
    EXPECT_TRUE(waitUntil(rowsSettled));

    ASSERT_NE(menu->menu()->rowButton(0), nullptr);
    for (int row = 0; QAbstractButton* button = menu->menu()->rowButton(row); ++row) {
        const std::string name = button->objectName().toStdString();
        EXPECT_GE(button->height(), button->heightForWidth(button->width())) << name;
        auto* description = button->findChild<QLabel*>(QStringLiteral("slash-command-description"));
        EXPECT_GE(description->height(), description->heightForWidth(description->width())) << name;
        if (auto* status = button->findChild<QLabel*>(QStringLiteral("slash-command-status"))) {
            EXPECT_GT(status->geometry().top(), description->geometry().bottom()) << name;
            EXPECT_LE(status->geometry().bottom(), button->height() - 1 - 8) << name;
        }
    }
    EXPECT_LE(pane.messageList()->height(), 10);
    const QRect placed = menu->menu()->geometry();
    EXPECT_EQ(placed.left(), 16);
    EXPECT_EQ(menu->height() - 1 - placed.bottom(), 4);
}

TEST_F(MacDocumentChatPaneViewTest, ADocumentOfNoTaskStartsEmptyAndTakesNotesAndHeldMessages)
{
    Pane& pane = openChat("asset-demo-notes");
    EXPECT_FALSE(pane.openingExchange());
    EXPECT_TRUE(pane.messageList()->shownSectionIds().empty());
    EXPECT_TRUE(pane.messageList()->emptyState()->isVisible());
    EXPECT_EQ(pane.messageList()->emptyState()->objectName(), "document-chat-empty");

    // The notes button opens the picker; a choice attaches the note and closes it.
    const ChatNotesPopover::Maker before = ChatNotesPopover::maker();
    std::function<void(MacComposeAttachmentsViewModel::NoteReference)> choose;
    ChatNotesPopover::setMaker([&](QSet<QString>, auto onSelect, std::function<void()>, const AppDependencies*,
                                   QWidget* parent) {
        choose = std::move(onSelect);
        return new QWidget(parent);
    });
    pane.notes()->setOpen(true);
    ASSERT_NE(pane.notes()->panel(), nullptr);
    EXPECT_EQ(pane.notes()->panel()->objectName(), "document-chat-notes-picker");
    choose({QStringLiteral("m1"), QStringLiteral("Plan"), QStringLiteral("note")});
    EXPECT_FALSE(pane.notes()->isOpen());
    EXPECT_EQ(tab().chatAttachmentsViewModel().notes().size(), 1u);
    ChatNotesPopover::setMaker(before);

    // A message held for a codebase choice leaves what was typed since in the draft.
    tab().chatAttachmentsViewModel().clear();
    tab().setChatComposeDraft(QStringLiteral("typed since"));
    pane.sendNow(QStringLiteral("/code Tidy the brief"), QStringLiteral("/code"), true);
    ASSERT_TRUE(waitUntil([&] { return !chatRequests().empty(); }, syncWait));
    EXPECT_EQ(chatRequests().front()["message"], "/code Tidy the brief");
    EXPECT_EQ(tab().chatComposeDraft(), "typed since");
    tab().chatViewModel().stopStreaming(false);

}

// The empty conversation lies on the pane's own colour, its second line in the muted ink.
TEST_F(MacDocumentChatPaneViewTest, TheEmptyStateLooksTheSameInBothAppearances)
{
    struct Case {
        bool dark;
        QColor pane;
        QColor subtitle;
    };
    const std::vector<Case> cases{
        {false, QColor(0xFB, 0xF6, 0xF4), QColor(0x73, 0x73, 0x73)},
        {true, QColor(0x24, 0x20, 0x1D), QColor(0xA3, 0x9B, 0x95)},
    };
    Pane& pane = openChat("asset-demo-notes");
    QWidget* list = pane.messageList();
    auto* subtitle = pane.findChild<QLabel*>(QStringLiteral("document-chat-empty-subtitle"));
    ASSERT_TRUE(subtitle && subtitle->isVisible());
    for (const Case& c : cases) {
        Appearance::shared().setOverride(c.dark);
        SCOPED_TRACE(c.dark ? "dark" : "light");
        QApplication::processEvents();
        EXPECT_EQ(subtitle->palette().color(QPalette::WindowText), c.subtitle);
        // Below the empty state, where nothing of the list is drawn: what the window shows there.
        QWidget* window = pane.window();
        const QPoint spot = list->mapTo(window, QPoint(4, list->height() - 4));
        const QImage shown = window->grab().toImage();
        const qreal ratio = shown.devicePixelRatio();
        EXPECT_EQ(shown.pixelColor(QPoint(int(spot.x() * ratio), int(spot.y() * ratio))), c.pane);
    }
    Appearance::shared().setOverride(std::nullopt);
}

// The user's scroll of the conversation beside the document takes the focus off its compose field.
TEST_F(MacDocumentChatPaneViewTest, ScrollingTheConversationTakesTheFocusOffTheComposeField)
{
    Pane& pane = openChat("asset-demo-notes");
    std::vector<DisplaySection> sections;
    for (int i = 0; i < 30; ++i)
        sections.push_back(DisplaySection::UserQuery{QStringLiteral("q%1").arg(i), QStringLiteral("Shorter, please"), at(9, 10)});
    tab().chatViewModel().setSections(sections);
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    QWidget* compose = pane.island()->textView();
    compose->setFocus();
    ASSERT_TRUE(compose->hasFocus());
    QScrollArea* scroll = pane.messageList()->scrollArea();
    ASSERT_TRUE(waitUntil([&] { return scroll->verticalScrollBar()->maximum() > 0 && pane.messageList()->isAtBottom(); }));

    const int bottom = scroll->verticalScrollBar()->value();
    test::wheelThrough(*scroll->viewport(), scroll->viewport()->rect().center(), 2);
    EXPECT_LT(scroll->verticalScrollBar()->value(), bottom);
    EXPECT_FALSE(compose->hasFocus());
}

} // namespace
} // namespace keldra
