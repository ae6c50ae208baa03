#include "support/MainWindowFixture.h"
#include "support/Screenshot.h"

#include "actions/PotentialActionsModel.h"
#include "app/AccountState.h"
#include "app/AppModel.h"
#include "app/MacTabSession.h"
#include "app/views/MacAppRoot.h"
#include "memories/MemoriesViewModel.h"
#include "memories/MemoryDetailViewModel.h"
#include "memories/MemoryTabState.h"
#include "memories/views/MacMemoriesEmptyView.h"
#include "memories/views/MacMemoriesListView.h"
#include "memories/views/MacMemoryDetailHeader.h"
#include "memories/views/MacMemoryDetailView.h"
#include "memories/views/MacMemoryScreenState.h"
#include "memories/views/MacMemoryTranscriptTab.h"
#include "ui/Appearance.h"
#include "ui/EditableTitlePopover.h"
#include "ui/MacPillTabBarBase.h"
#include "window/views/MacDetailPaneView.h"
#include "window/views/MacListPaneView.h"
#include "window/views/MacMainView.h"
#include "window/views/MacRootView.h"
#include "window/views/MacSidebarItem.h"
#include "window/views/MacSidebarView.h"

#include <QAbstractButton>
#include <QTest>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace keldra::test {
namespace {

// A signed-in user opening the seeded memories from the list in the main window over the stand-in,
// going through a memory's tabs, renaming it (the name comes back over sync) and writing a note.
class MemoryScreenJourneyTest : public MainWindowFixture {
protected:
    void TearDown() override
    {
        Appearance::shared().setOverride(std::nullopt);
        MainWindowFixture::TearDown();
    }

    MacMemoryDetailView* memoryScreen() const
    {
        return qobject_cast<MacMemoryDetailView*>(mainView()->detailPane()->content());
    }

    bool listed(const QString& id) const
    {
        const auto& all = MemoriesViewModel::shared(app()).memories();
        return std::any_of(all.begin(), all.end(), [&](const MemoryItem& item) { return item.id == id; });
    }

    // Light and dark pictures of the screen as it is now, which must show something.
    void screenshots(const QString& name)
    {
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            QWidget& screen = *memoryScreen();
            EXPECT_FALSE(isBlank(takeScreenshot(screen, name + (dark ? "-dark" : "-light")))) << name.toStdString();
        }
        Appearance::shared().setOverride(std::nullopt);
    }

};

TEST_F(MemoryScreenJourneyTest, ASeededMemoryOpensSwitchesTabsAndIsRenamedOverSync)
{
    server->seedDemoShapes();
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    showRoot({1400, 900});
    ASSERT_NE(mainView(), nullptr);
    mainView()->sidebar()->item(MacSection::memories)->click();

    // The landing's Text Note opens a new note at once, alone on its notes.
    auto* landing = qobject_cast<MacMemoriesEmptyView*>(mainView()->detailPane()->content());
    ASSERT_NE(landing, nullptr);
    landing->findChild<QPushButton*>("new-text-note")->click();
    ASSERT_NE(memoryScreen(), nullptr);
    EXPECT_TRUE(app().account().pendingTextNoteIds().contains(memoryScreen()->memoryId()));
    ASSERT_TRUE(waitUntil([&] { return memoryScreen()->shown() == MacMemoryDetailView::Shown::content; }));
    EXPECT_TRUE(memoryScreen()->isTextNote());
    // The note is to be made on the backend, not taken for one it already has.
    EXPECT_NE(memoryScreen()->boundViewModel()->creation().kind,
              MemoryDetailViewModel::NoteCreation::Kind::notNeeded);
    EXPECT_FALSE(memoryScreen()->header()->tabBar()->isVisible());
    EXPECT_EQ(memoryScreen()->askBar(), nullptr);
    // Ctrl+S in the note drops the waiting save for one at once.
    root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    auto* editor = memoryScreen()->findChild<QWidget*>("memory-notes-editor");
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    memoryScreen()->screen().notesSave.edited(std::chrono::seconds(1));
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(memoryScreen()->screen().notesSave.isWaiting());

    auto* list = qobject_cast<MacMemoriesListView*>(mainView()->listPane()->list(MacSection::memories));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitUntil([&] { return listed("mem-demo-1") && listed("mem-demo-2"); }));

    // The seeded meeting opens in the active tab with the list's title and then its detail.
    list->clickMemory("mem-demo-1");
    MacMemoryDetailView* screen = memoryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->memoryId(), "mem-demo-1");
    ASSERT_TRUE(waitUntil([&] { return screen->shown() == MacMemoryDetailView::Shown::content; },
                          std::chrono::seconds(30)));
    ASSERT_TRUE(screen->boundViewModel()->detail());
    EXPECT_EQ(screen->header()->titleText(), "Planning sync");
    // The tab moved here from the note: what the meeting suggests is read once, into the model kept.
    ASSERT_TRUE(waitUntil([&] { return screen->boundViewModel()->potentialActions()->loaded().has_value(); }));
    EXPECT_EQ(server->requests("GET", "/api/private/mobile/memories/mem-demo-1/potential-actions").size(), 1u);
    EXPECT_NE(screen->askBar(), nullptr);

    const auto& tabs = *static_cast<MacPillTabBarBase*>(screen->header()->tabBar());
    ASSERT_EQ(tabs.pillCount(), 3u);
    struct Step {
        std::size_t pill;
        MacMemoryTab tab;
        const char* name;
    };
    for (const Step& step : {Step{1, MacMemoryTab::transcript, "memory-transcript"},
                             Step{2, MacMemoryTab::notes, "memory-notes"},
                             Step{0, MacMemoryTab::summary, "memory-summary"}}) {
        tabs.pillButton(step.pill)->click();
        EXPECT_EQ(screen->tabState().selectedTab(), step.tab);
        EXPECT_EQ(tabs.selectedIndex(), step.pill);
        EXPECT_EQ(qobject_cast<MacMemoryTranscriptTab*>(screen->tabContent()) != nullptr,
                  step.tab == MacMemoryTab::transcript);
        EXPECT_EQ(screen->askBar() != nullptr, step.tab != MacMemoryTab::notes);
        screenshots(QString::fromLatin1(step.name));
    }

    // Rename in place: the tab takes the title once stored, and the header once it is back.
    EditableTitlePopover& title = screen->header()->title();
    title.beginEditing();
    title.field()->setText(QStringLiteral("  Budget planning  "));
    title.commit();
    EXPECT_TRUE(waitUntil([&] { return app().activeTab()->title == "Budget planning"; }));
    EXPECT_EQ(server->requests("PUT", "/api/private/mobile/memories/mem-demo-1/title").size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return screen->header()->titleText() == "Budget planning"; },
                          std::chrono::seconds(30)));

    // Back from another tab, the memory's tab shows the same model again, already loaded.
    const QString memoryTab = *app().activeTabId();
    const std::shared_ptr<MemoryDetailViewModel> kept = screen->boundViewModel();
    app().openTab(MacSection::home, std::nullopt, QStringLiteral("Home"), MacViewHint::default_);
    ASSERT_NE(*app().activeTabId(), memoryTab);
    app().selectTab(memoryTab);
    screen = memoryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(waitUntil([&] { return screen->boundViewModel() != nullptr; }));
    EXPECT_EQ(screen->boundViewModel(), kept);
    EXPECT_EQ(screen->shown(), MacMemoryDetailView::Shown::content);

    // A rebuild queued from elsewhere runs once, on the transcript; the stand-in asks first, since
    // the transcript was edited, and Cancel only closes the question.
    app().openMemory(QStringLiteral("mem-demo-1"), MacMemoryActionKind::retranscribe, QStringLiteral("Planning sync"));
    EXPECT_TRUE(waitUntil([&] { return screen->retranscribeConfirmation() != nullptr; }));
    EXPECT_EQ(screen->tabState().selectedTab(), MacMemoryTab::transcript);
    EXPECT_TRUE(app().account().pendingMemoryActions().empty());
    EXPECT_EQ(server->requests("POST", "/api/private/mobile/memories/mem-demo-1/retranscribe").size(), 1u);
    ASSERT_NE(screen->retranscribeConfirmation(), nullptr);
    screen->retranscribeConfirmation()->findChild<QAbstractButton*>("memory-retranscribe-cancel")->click();
    EXPECT_FALSE(screen->boundViewModel()->retranscribeNeedsConfirmation());
    EXPECT_EQ(server->requests("POST", "/api/private/mobile/memories/mem-demo-1/retranscribe").size(), 1u);

    // The seeded text note shows its notes alone.
    list->clickMemory("mem-demo-2");
    ASSERT_NE(memoryScreen(), nullptr);
    EXPECT_EQ(memoryScreen()->memoryId(), "mem-demo-2");
    ASSERT_TRUE(waitUntil([&] { return memoryScreen()->shown() == MacMemoryDetailView::Shown::content; },
                          std::chrono::seconds(30)));
    EXPECT_TRUE(memoryScreen()->isTextNote());
    EXPECT_EQ(memoryScreen()->header()->titleText(), "Launch ideas");
    // Its notes come with its row and reach the editor through the tab.
    EXPECT_TRUE(waitUntil([&] {
        return memoryScreen()->tabState().localNotesText() == "Three options for the announcement post.";
    }));
    screenshots(QStringLiteral("memory-text-note"));
}

} // namespace
} // namespace keldra::test
