#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "chat/ChatTabState.h"
#include "chat/ChatViewModel.h"
#include "chat/views/MacAssetCard.h"
#include "chat/views/MacAssistantResponseView.h"
#include "chat/views/MacChatMessageList.h"
#include "chat/views/MacChatMessageRow.h"
#include "chat/views/MacDateDivider.h"
#include "support/RunTask.h"
#include "ui/MotionPreference.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace keldra {
namespace {


// Noon local time on a day in January, so that neighbouring hours stay on the same local day.
Timestamp localDay(int day, int hour = 12)
{
    return timestamp::fromQDateTime(QDateTime(QDate(2025, 1, day), QTime(hour, 0)));
}

DisplaySection question(const QString& id, Timestamp date = localDay(10))
{
    return DisplaySection::UserQuery{id, QStringLiteral("Question ") + id, date};
}

DisplaySection answer(const QString& id, const QString& text, bool streaming = false, Timestamp date = localDay(10))
{
    return DisplaySection::AssistantResponse{
        id, {DisplayRow::Text{id + QStringLiteral("-response"), QStringLiteral("Response"), text}}, date, streaming};
}

std::vector<DisplaySection> questions(int count)
{
    std::vector<DisplaySection> sections;
    for (int i = 0; i < count; ++i)
        sections.push_back(question(QStringLiteral("q%1").arg(i)));
    return sections;
}

// The list of a tab's chat over its own window state; the test drives the tab's model directly.
class MacChatMessageListTest : public ::testing::Test {
protected:
    MacChatMessageListTest()
    {
        appState.openTab(MacSection::home, std::nullopt, QStringLiteral("Home"), MacViewHint::default_);
        MotionPreference::shared().setOverride(true);
    }

    ~MacChatMessageListTest() override { MotionPreference::shared().setOverride(std::nullopt); }

    ChatTabState& tab() { return session->state<ChatTabState>(); }
    ChatViewModel& chat() { return tab().viewModel(); }

    MacChatMessageList& list()
    {
        if (!list_) {
            list_ = std::make_unique<MacChatMessageList>(MacChatMessageList::Inputs{
                .chat = &chat(),
                .tab = &tab(),
                .openAsset = [this](const QString& id) {
                    appState.openTab(MacSection::write, id, QStringLiteral("Document"), MacViewHint::default_);
                }});
            list_->resize(800, 600);
            list_->show();
        }
        QApplication::processEvents();
        return *list_;
    }

    static bool shown(const QWidget* widget) { return widget && widget->isVisible(); }

    AppState appState;
    std::shared_ptr<MacTabSession> session =
        std::make_shared<MacTabSession>(QStringLiteral("tab-1"), MacSection::home, QStringLiteral("chat-1"), true);
    std::unique_ptr<MacChatMessageList> list_;
};

TEST_F(MacChatMessageListTest, LoadingShowsOnlyThePlaceholderAndAnEmptyChatTheSuggestions)
{
    const std::size_t tabs = appState.tabs().size();
    chat().setIsLoadingHistory(true);
    MacChatMessageList& view = list();
    EXPECT_TRUE(shown(view.skeleton()));
    EXPECT_FALSE(shown(view.emptyState()));

    chat().setIsLoadingHistory(false);
    QApplication::processEvents();
    EXPECT_FALSE(shown(view.skeleton()));
    ASSERT_TRUE(shown(view.emptyState()));
    QStringList titles;
    for (auto* tile : view.emptyState()->findChildren<QAbstractButton*>(QStringLiteral("chat-suggestion-tile")))
        titles << tile->text();
    EXPECT_EQ(titles, QStringList({"Quick capture", "Import file", "Connect app"}));
    // The tiles carry no action.
    view.emptyState()->findChildren<QAbstractButton*>(QStringLiteral("chat-suggestion-tile")).front()->click();
    EXPECT_TRUE(chat().sections().empty());
    EXPECT_EQ(appState.tabs().size(), tabs);

    chat().setSections({question(QStringLiteral("q"))});
    QApplication::processEvents();
    EXPECT_FALSE(shown(view.emptyState()));
    EXPECT_FALSE(shown(view.skeleton()));
}

TEST_F(MacChatMessageListTest, OlderSectionsPageInByEighty)
{
    struct Case {
        int sections;
        bool button;
        int hidden;
    };
    for (const Case& test : {Case{80, false, 0}, Case{81, true, 1}, Case{200, true, 120}}) {
        EXPECT_EQ(MacChatMessageList::hiddenSectionCount(test.sections, 80), test.hidden) << test.sections;
        EXPECT_EQ(MacChatMessageList::visibleSections(questions(test.sections), 80).size(),
                  std::min<std::size_t>(test.sections, 80));
    }

    chat().setSections(questions(81));
    MacChatMessageList& view = list();
    ASSERT_TRUE(shown(view.loadOlderButton()));
    EXPECT_EQ(view.shownSectionIds().size(), 80u);
    EXPECT_EQ(view.shownSectionIds().front(), "q1");
    EXPECT_EQ(view.messageRow(QStringLiteral("q0")), nullptr);

    view.loadOlderButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(tab().visibleSectionsCount(), 160);
    EXPECT_EQ(view.shownSectionIds().size(), 81u);
    EXPECT_EQ(view.shownSectionIds().front(), "q0");
    EXPECT_FALSE(shown(view.loadOlderButton()));

    // The window counts from the newest: new sections push the oldest out again.
    chat().setSections(questions(161));
    QApplication::processEvents();
    EXPECT_TRUE(shown(view.loadOlderButton()));
    EXPECT_EQ(view.shownSectionIds().front(), "q1");
}

TEST_F(MacChatMessageListTest, ADateDividerStartsEachLocalDay)
{
    const std::vector<DisplaySection> sections{
        question(QStringLiteral("a"), localDay(10, 9)), answer(QStringLiteral("b"), QStringLiteral("Hi"), false, localDay(10, 10)),
        question(QStringLiteral("c"), localDay(11, 9)), answer(QStringLiteral("d"), QStringLiteral("Yes"), false, localDay(11, 23))};
    std::vector<bool> dividers;
    for (const MacRenderedSection& rendered : MacChatMessageList::renderedSections(sections))
        dividers.push_back(rendered.showDateDivider);
    EXPECT_EQ(dividers, (std::vector<bool>{true, false, true, false}));

    chat().setSections(sections);
    MacChatMessageList& view = list();
    EXPECT_TRUE(shown(view.dateDivider(QStringLiteral("a"))));
    EXPECT_EQ(view.dateDivider(QStringLiteral("b")), nullptr);
    EXPECT_TRUE(shown(view.dateDivider(QStringLiteral("c"))));
    EXPECT_EQ(view.dateDivider(QStringLiteral("c"))->text(),
              MacDateDivider::dateDividerLabel(localDay(11, 9), timestamp::fromQDateTime(QDateTime::currentDateTimeUtc())));

    // Paging the first section out moves the first divider to the new first section.
    tab().setVisibleSectionsCount(3);
    QApplication::processEvents();
    EXPECT_TRUE(shown(view.dateDivider(QStringLiteral("b"))));
}

TEST_F(MacChatMessageListTest, OnlyAnAssetCardWithAnIdOpensItsDocument)
{
    chat().setSections({DisplaySection::AssetCard{QStringLiteral("m1-asset-tile"), std::nullopt, QStringLiteral("report"),
                                                  QStringLiteral("Q1 summary"), localDay(10)},
                        DisplaySection::AssetCard{QStringLiteral("m2-asset-tile"), QString(), QStringLiteral("report"),
                                                  QStringLiteral("Q2 summary"), localDay(10)},
                        DisplaySection::AssetCard{QStringLiteral("m3-asset-tile"), QStringLiteral("asset-9"),
                                                  QStringLiteral("report"), QStringLiteral("Q3 summary"), localDay(10)}});
    MacChatMessageList& view = list();
    const std::size_t tabs = appState.tabs().size();
    for (const char* id : {"m1-asset-tile", "m2-asset-tile"}) {
        MacAssetCard* card = view.assetCard(QString::fromLatin1(id));
        ASSERT_NE(card, nullptr) << id;
        EXPECT_FALSE(card->canOpen()) << id;
        EXPECT_EQ(card->openButton(), nullptr) << id;
    }
    EXPECT_EQ(appState.tabs().size(), tabs);

    ASSERT_NE(view.assetCard(QStringLiteral("m3-asset-tile"))->openButton(), nullptr);
    view.assetCard(QStringLiteral("m3-asset-tile"))->openButton()->click();
    ASSERT_TRUE(appState.activeTab());
    EXPECT_EQ(appState.activeTab()->section, MacSection::write);
    EXPECT_EQ(appState.activeTab()->itemId, "asset-9");
    EXPECT_EQ(appState.activeTab()->title, "Document");
}

TEST_F(MacChatMessageListTest, AStreamingAnswerIsRewrittenInItsRowAndTheListFollowsTheEnd)
{
    std::vector<DisplaySection> sections = questions(30);
    sections.push_back(answer(QStringLiteral("a1"), QStringLiteral("Par"), true));
    chat().setSections(sections);
    chat().setIsStreaming(true);
    MacChatMessageList& view = list();
    MacChatMessageRow* row = view.messageRow(QStringLiteral("a1"));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->assistantResponse(), nullptr);

    // The user scrolls up; a rewrite raises the revision and the list goes back to the end.
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    sections.back() = answer(QStringLiteral("a1"), QStringLiteral("Partial answer"), true);
    chat().setSections(sections);
    chat().raiseScrollRevision();
    QApplication::processEvents();
    EXPECT_EQ(view.messageRow(QStringLiteral("a1")), row);
    EXPECT_EQ(row->assistantResponse()->rows(), std::get<DisplaySection::AssistantResponse>(sections.back().value).rows);
    EXPECT_TRUE(view.isAtBottom());
    EXPECT_TRUE(view.lastScrollAnimated());

    // The end of an answer scrolls too.
    bar->setValue(0);
    const int before = view.scrollsToBottom();
    chat().setIsStreaming(false);
    QApplication::processEvents();
    EXPECT_EQ(view.scrollsToBottom(), before + 1);
    EXPECT_TRUE(view.isAtBottom());
    EXPECT_EQ(view.bottomAnchor()->objectName(), "mac-chat-bottom");
}

TEST_F(MacChatMessageListTest, TheErrorBannerAndCodexIdsFollowTheModel)
{
    MacChatMessageList& view = list();
    EXPECT_FALSE(shown(view.errorBanner()));
    chat().setError(QStringLiteral("Unable to connect. Check your internet connection and try again."));
    QApplication::processEvents();
    EXPECT_TRUE(shown(view.errorBanner()));
    EXPECT_EQ(view.errorText(), "Unable to connect. Check your internet connection and try again.");
    chat().setError(std::nullopt);
    QApplication::processEvents();
    EXPECT_FALSE(shown(view.errorBanner()));

    struct Case {
        std::optional<QString> conversation;
        std::optional<QString> pending;
        std::vector<QString> ids;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, {}},
        {QStringLiteral("c1"), std::nullopt, {"c1"}},
        {std::nullopt, QStringLiteral("p1"), {"p1"}},
        {QStringLiteral("c1"), QStringLiteral("p1"), {"c1", "p1"}},
    };
    for (const Case& test : cases) {
        chat().setConversationId(test.conversation);
        chat().setPendingConversationId(test.pending);
        EXPECT_EQ(MacChatMessageList::codexSessionIDs(chat()), test.ids);
    }
}

} // namespace
} // namespace keldra
