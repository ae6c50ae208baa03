/*
 * Checks which screen the detail pane builds for the active tab, when it keeps or replaces that
 * screen, and when the toolbar shows above it. The first test calls the pane's static rules on
 * plain tab values; the others show a real pane, change the application state and read the pane's
 * content straight after. Tabs, the selected section and the recording state all feed the same
 * pane, and a recording has a screen of its own beside the normal content. QPointer is used where
 * a test has to see that a widget was destroyed.
 */
#include "support/MainWindowFixture.h"

#include "app/AccountState.h"
#include "app/AppModel.h"
#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "app/Navigation.h"
#include "chat/views/MacChatView.h"
#include "documents/views/MacDocumentsEmptyView.h"
#include "home/views/MacDigestDetailView.h"
#include "home/views/MacHomeLandingView.h"
#include "home/views/MacHomeEmptyView.h"
#include "recording/views/MacRecordingView.h"
#include "support/Screenshot.h"
#include "tasks/views/MacTaskDetailView.h"
#include "tasks/views/MacTaskFlowNavigation.h"
#include "threads/views/MacThreadDetailView.h"
#include "ui/Appearance.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "window/views/MacDetailPaneView.h"
#include "window/views/MacDetailPlaceholderView.h"
#include "window/views/MacDetailToolbarView.h"

namespace keldra::test {
namespace {

// Builds a bare value and does not register it with the application, so a test can hand the static
// rules or setTabs() a tab that openTab() never saw.
MacTab tab(QString id, MacSection section, std::optional<QString> item, MacViewHint hint = MacViewHint::default_)
{
    return MacTab{.id = std::move(id), .section = section, .itemId = std::move(item), .title = {}, .viewHint = hint};
}

TEST(MacDetailPaneRules, TheToolbarShowsForItemTabsOfFiveSectionsShownByDefaultOrAsPlans)
{
    struct Case {
        MacSection section;
        MacViewHint hint;
        bool shown;
    };
    // The section alone does not decide. Tasks pass as a plan but not as a detail, and home passes
    // by default but not as a recommendation, while memories, write, read and debug fail even with
    // the default hint.
    const Case cases[] = {
        {MacSection::home, MacViewHint::default_, true},   {MacSection::work, MacViewHint::default_, true},
        {MacSection::tasks, MacViewHint::plan, true},      {MacSection::email, MacViewHint::default_, true},
        {MacSection::person, MacViewHint::default_, true}, {MacSection::tasks, MacViewHint::detail, false},
        {MacSection::home, MacViewHint::recommendation, false},
        {MacSection::memories, MacViewHint::default_, false}, {MacSection::write, MacViewHint::default_, false},
        {MacSection::read, MacViewHint::default_, false},  {MacSection::debug, MacViewHint::default_, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(mac_section::toRaw(c.section).toStdString() + " " + mac_view_hint::toRaw(c.hint).toStdString());
        EXPECT_EQ(MacDetailPaneView::showsToolbar(tab("T1", c.section, QStringLiteral("a7"), c.hint), false), c.shown);
    }
    // Home with an item shows the bar in the table above. Each of these lines spoils one
    // condition: the item is missing, the second argument is true, or there is no tab at all.
    EXPECT_FALSE(MacDetailPaneView::showsToolbar(tab("T1", MacSection::home, std::nullopt), false));
    EXPECT_FALSE(MacDetailPaneView::showsToolbar(tab("T1", MacSection::home, QStringLiteral("a7")), true));
    EXPECT_FALSE(MacDetailPaneView::showsToolbar(std::nullopt, false));

    // A write tab's identity joins tab, item and hint, so changing any of them means another
    // screen. A home tab's identity is the tab id alone, which lets its chat survive a change of
    // item.
    EXPECT_EQ(MacDetailPaneView::screenIdentity(tab("T1", MacSection::write, QStringLiteral("a7"), MacViewHint::detail)),
              "T1-a7-detail");
    EXPECT_EQ(MacDetailPaneView::screenIdentity(tab("T1", MacSection::home, QStringLiteral("a7"))), "T1");
    // A new chat's item is an item like any other: the tab's chat keeps its screen.
    EXPECT_EQ(MacDetailPaneView::screenIdentity(tab("T1", MacSection::home, QStringLiteral("new-1"))), "T1");
}

class MacDetailPaneViewTest : public MainWindowFixture {
protected:
    MacDetailPaneView& show()
    {
        // The qualified name is needed because this show() hides the fixture's template of the
        // same name.
        pane = &MainWindowFixture::show<MacDetailPaneView>(QSize(900, 700));
        return *pane;
    }

    // Opens the item in a tab of its own and makes it the active one.
    QString open(MacSection section, std::optional<QString> item, QString title = {},
                 MacViewHint hint = MacViewHint::default_)
    {
        return app().openTab(section, std::move(item), std::move(title), hint);
    }

    // Asks whether the toolbar would show if the pane did, so the answer does not depend on the
    // window being on screen.
    bool toolbarShown() const { return pane->toolbar()->isVisibleTo(pane); }

    // Null until show() has run. toolbarShown() and the tests use it without a check, so show()
    // has to come first.
    MacDetailPaneView* pane = nullptr;
};

TEST_F(MacDetailPaneViewTest, WithoutAnItemTheSectionsEmptyStateShows)
{
    show();
    // With no active tab the pane follows the section selected in the navigation, which the loop
    // below changes.
    app().setActiveTabId(std::nullopt);
    struct Case {
        MacSection section;
        QString symbol;
        QString text;
    };
    const Case cases[] = {{MacSection::read, "book", "Select a thread"},
                          {MacSection::tasks, "checkmark.square", "Select a task"},
                          {MacSection::email, "mail.stack", "Select an email"},
                          {MacSection::person, "person.crop.circle", "Select a person"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        app().navigation().setSelectedSection(c.section);
        auto* placeholder = qobject_cast<MacDetailPlaceholderView*>(pane->content());
        ASSERT_NE(placeholder, nullptr);
        EXPECT_EQ(placeholder->symbol(), c.symbol);
        EXPECT_EQ(placeholder->text(), c.text);
        EXPECT_FALSE(toolbarShown());
    }
    app().navigation().setSelectedSection(MacSection::work);
    EXPECT_NE(qobject_cast<MacDocumentsEmptyView*>(pane->content()), nullptr);
    app().navigation().setSelectedSection(MacSection::home);
    // Nothing to land on without an account: the empty home with its capture cards and chat bar.
    auto* landing = qobject_cast<MacHomeLandingView*>(pane->content());
    ASSERT_NE(landing, nullptr);
    // The landing view is there at once, but its empty view comes later, so this part has to wait.
    ASSERT_TRUE(waitUntil([&] { return landing->emptyView() != nullptr; }));
    saveScreenshot(*pane, QStringLiteral("detail-pane-home-empty"));
}

TEST_F(MacDetailPaneViewTest, ATabWithoutASessionShowsTheEmptyStateAndKeepsItsToolbar)
{
    show();
    QList<MacTab> tabs = app().tabs();
    // The tab goes straight into the list and not through openTab(), so it has no session behind
    // it. The content falls back to the section's empty state, while the toolbar, which depends on
    // the tab itself, still shows.
    tabs.append(tab("T9", MacSection::tasks, QStringLiteral("task-1")));
    app().setTabs(tabs);
    app().setActiveTabId(QStringLiteral("T9"));
    auto* placeholder = qobject_cast<MacDetailPlaceholderView*>(pane->content());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->text(), "Select a task");
    EXPECT_TRUE(toolbarShown());
}

TEST_F(MacDetailPaneViewTest, TheDividersUnderTheTabBarAndToolbarAreSeparators)
{
    show();
    open(MacSection::home, QStringLiteral("chat-1"));
    ASSERT_TRUE(toolbarShown());
    // Only direct children count, so a divider of the same name deeper inside a screen cannot
    // change the expected two.
    const auto dividers = pane->findChildren<QWidget*>(QStringLiteral("detail-divider"), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(dividers.size(), 2);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Appearance::shared().setOverride(dark);
        for (const QWidget* divider : dividers) {
            EXPECT_EQ(divider->height(), 1);
            // The expected colour is read after the override is set, so each pass compares against
            // the separator of that appearance.
            EXPECT_EQ(divider->palette().color(QPalette::Window), Palette::separator());
        }
    }
    // The override is shared by the whole process. The loop above uses EXPECT only, as a failed
    // ASSERT there would return before this reset.
    Appearance::shared().setOverride(std::nullopt);
}

TEST_F(MacDetailPaneViewTest, EachSectionBuildsItsScreenWithTheTabsItem)
{
    show();
    open(MacSection::work, QStringLiteral("doc-1"));
    EXPECT_EQ(pane->content(), nullptr) << "a work item leaves the content empty";
    EXPECT_TRUE(toolbarShown());

    const QString home = open(MacSection::home, QStringLiteral("conv-1"));
    app().replaceTabItem(home, QStringLiteral("conv-2"), QStringLiteral("Chat"), QStringLiteral("hello"));
    // Leaving the tab and coming back forces a new screen. A home tab keeps its chat when its item
    // is replaced, so without this the arguments below would still be those built for conv-1.
    app().selectTab(MacTab::defaultId);
    app().selectTab(home);
    auto* chat = qobject_cast<MacChatView*>(pane->content());
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->arguments().conversationId, std::nullopt) << "a first message starts a new chat";
    EXPECT_EQ(chat->arguments().owningItemId, "conv-2");
    EXPECT_EQ(chat->arguments().initialMessage, "hello");

    // The prefix with nothing after it is treated as an ordinary thread id; only with a date
    // behind it, as in the next open, does the digest screen appear.
    open(MacSection::read, QStringLiteral("digest:"));
    auto* thread = qobject_cast<MacThreadDetailView*>(pane->content());
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->threadId(), "digest:");
    EXPECT_FALSE(toolbarShown());
    open(MacSection::read, QStringLiteral("digest:2026-01-05"));
    auto* digest = qobject_cast<MacDigestDetailView*>(pane->content());
    ASSERT_NE(digest, nullptr);
    EXPECT_EQ(digest->date(), "2026-01-05");

    const QString taskTab = open(MacSection::tasks, QStringLiteral("task-1"), QString());
    auto* flow = qobject_cast<MacTaskFlowNavigation*>(pane->content());
    ASSERT_NE(flow, nullptr);
    // The tab was opened with an empty title, so the flow falls back to "Task".
    EXPECT_EQ(flow->taskTitle(), "Task");
    EXPECT_TRUE(toolbarShown());
    // Changes only the hint of the open tab: same tab and same item, yet the pane has to swap the
    // flow for the detail screen and drop the toolbar.
    app().setTabs([&] {
        QList<MacTab> tabs = app().tabs();
        for (MacTab& each : tabs) {
            if (each.id == taskTab)
                each.viewHint = MacViewHint::detail;
        }
        return tabs;
    }());
    EXPECT_NE(qobject_cast<MacTaskDetailView*>(pane->content()), nullptr);
    EXPECT_FALSE(toolbarShown());
}

TEST_F(MacDetailPaneViewTest, SwitchingTabsBuildsAFreshScreenButAHomeTabKeepsItsChat)
{
    show();
    const QString first = open(MacSection::write, QStringLiteral("doc-1"));
    QPointer<QWidget> firstScreen = pane->content();
    QList<MacTab> tabs = app().tabs();
    const QString second = app().openTab(MacSection::write, std::nullopt, QStringLiteral("Doc"), MacViewHint::default_);
    // Both tabs now hold doc-1 with the same section and hint and differ only in their id, so a
    // new screen can come only from the tab id being part of the identity.
    app().retargetTab(second, MacSection::write, std::nullopt, MacSection::write, QStringLiteral("doc-1"),
                      QStringLiteral("Doc"), MacViewHint::default_);
    EXPECT_NE(pane->contentIdentity(), std::nullopt);
    EXPECT_TRUE(firstScreen.isNull()) << "only the active tab's screen exists";
    app().selectTab(first);
    // The screen identity gets a "screen:" prefix and the default hint is spelled "default".
    EXPECT_EQ(pane->contentIdentity(), "screen:" + first + "-doc-1-default");

    const QString home = open(MacSection::home, QStringLiteral("conv-1"));
    QPointer<QWidget> chat = pane->content();
    app().replaceTabItem(home, QStringLiteral("conv-2"), QStringLiteral("Chat"), std::nullopt);
    EXPECT_EQ(pane->content(), chat.data()) << "a home tab's identity is the tab alone";
}

TEST_F(MacDetailPaneViewTest, TheRecordingScreenLivesUnderneathForTheWholeRecording)
{
    show();
    const QString other = open(MacSection::write, QStringLiteral("doc-1"));
    // The recording names a tab that does not exist, so no tab can show its screen. The view must
    // be built all the same, and the write tab's content must stay.
    app().account().setRecordingTabId(QStringLiteral("not-a-tab"));
    app().account().setIsRecording(true);
    app().account().setRecordingSessionId(QUuid::createUuid());
    QPointer<MacRecordingView> recording = pane->recordingView();
    ASSERT_FALSE(recording.isNull()) << "a recording without its tab still has its screen";
    EXPECT_FALSE(recording->isVisible());
    EXPECT_NE(pane->content(), nullptr);

    const QString recordingTab = open(MacSection::memories, QStringLiteral("mem-1"));
    // Once the recording points at the active tab, the widget built earlier comes to the front.
    // The pane then has no other content and no toolbar, as the recording takes their place.
    app().account().setRecordingTabId(recordingTab);
    EXPECT_EQ(pane->recordingView(), recording.data());
    EXPECT_TRUE(recording->isVisible());
    EXPECT_TRUE(recording->isActive());
    EXPECT_EQ(pane->content(), nullptr);
    EXPECT_FALSE(toolbarShown());

    app().selectTab(other);
    EXPECT_EQ(pane->recordingView(), recording.data()) << "kept, hidden, across a tab switch";
    EXPECT_FALSE(recording->isVisible());
    EXPECT_FALSE(recording->isActive());

    app().account().setRecordingSessionId(QUuid::createUuid());
    // The old widget may outlive the change of session for a moment, so its end is waited for; the
    // QPointer turns null when it is destroyed.
    EXPECT_TRUE(waitUntil([&] { return recording.isNull(); })) << "a new session gets a fresh screen";
    EXPECT_NE(pane->recordingView(), nullptr);

    app().account().setIsRecording(false);
    EXPECT_EQ(pane->recordingView(), nullptr);
}

} // namespace
} // namespace keldra::test
