#include "support/MainWindowFixture.h"
#include "support/Screenshot.h"

#include "app/AppModel.h"
#include "app/views/MacAppRoot.h"
#include "home/HomeViewModel.h"
#include "memories/MemoriesViewModel.h"
#include "memories/views/MacMemoriesListModel.h"
#include "memories/views/MacMemoriesListView.h"
#include "memories/views/MacMemoryCategoryMenu.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "ui/Appearance.h"
#include "window/views/MacListPaneView.h"
#include "window/views/MacMainView.h"
#include "window/views/MacRootView.h"
#include "window/views/MacSidebarItem.h"
#include "window/views/MacSidebarView.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace keldra::test {
namespace {

QAction* menuAction(const QMenu& menu, const QString& name)
{
    for (QAction* action : menu.actions())
        if (action->objectName() == name || action->text() == name)
            return action;
    return nullptr;
}

// A signed-in user working through the seeded memories in the main window over the stand-in:
// each change is written by the stand-in and comes back into the account's database over sync.
class MemoriesListJourneyTest : public MainWindowFixture {
protected:
    void TearDown() override
    {
        Appearance::shared().setOverride(std::nullopt);
        MainWindowFixture::TearDown();
    }

    MemoriesViewModel& memories() const { return MemoriesViewModel::shared(app()); }

    std::shared_ptr<AppDatabase> database() const { return model->deps()->shapeSyncManager()->database(); }

    // A column of the memory's local row as sync left it; none for NULL or no row.
    std::optional<QString> column(const char* name, const QString& id) const
    {
        return database()->dbQueue()->read([&](SQLite::Database& db) -> std::optional<QString> {
            SQLite::Statement select(db, std::string("SELECT \"") + name + "\" FROM transcript WHERE id = ?");
            select.bind(1, id.toStdString());
            if (!select.executeStep() || select.getColumn(0).isNull())
                return std::nullopt;
            return QString::fromStdString(select.getColumn(0).getString());
        });
    }

    // The row's name as the list shows it: the backend echoes a rename as the edited name and may
    // bring the former name back with it.
    std::optional<QString> shownName(const QString& id) const
    {
        const std::optional<QString> edited = column("editedName", id);
        return edited && !edited->isEmpty() ? edited : column("name", id);
    }

    bool listed(const QString& id) const
    {
        const auto& all = memories().memories();
        return std::any_of(all.begin(), all.end(), [&](const MemoryItem& item) { return item.id == id; });
    }

    QStringList shownIds(const MacMemoriesListView& list) const
    {
        QStringList ids;
        for (const MemoryItem& item : list.filteredMemories())
            ids << item.id;
        return ids;
    }

};

TEST_F(MemoriesListJourneyTest, SeededMemoriesAreListedFilteredAndChangedOverSync)
{
    server->seedDemoShapes();
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    showRoot();
    ASSERT_NE(mainView(), nullptr);
    mainView()->sidebar()->item(MacSection::memories)->click();
    auto* list = qobject_cast<MacMemoriesListView*>(mainView()->listPane()->list(MacSection::memories));
    ASSERT_NE(list, nullptr);

    // Every seeded memory but the trashed one arrives, in its recency section.
    ASSERT_TRUE(waitUntil([&] { return listed("mem-earlier-year") && listed("mem-linked") && listed("mem-undated"); }));
    EXPECT_FALSE(listed("mem-trashed"));
    QStringList sections;
    for (int row = 0; row < list->rows().rowCount(); ++row)
        if (list->rows().kind(list->rows().index(row)) == MacMemoriesListModel::Kind::section)
            sections << list->rows().index(row).data(MacMemoriesListModel::IdentifierRole).toString();
    EXPECT_EQ(sections.mid(0, 5), (QStringList{"memories-section-today", "memories-section-yesterday",
                                               "memories-section-previous-7-days", "memories-section-previous-30-days",
                                               sections.value(4)}));
    EXPECT_TRUE(sections.last().startsWith("memories-section-year-"));

    // The category menu filters this tab to stand-ups; the search finds one memory, case aside.
    QMenu categories;
    list->categoryMenu()->buildMenu(categories);
    ASSERT_NE(menuAction(categories, "standup"), nullptr);
    menuAction(categories, "standup")->trigger();
    EXPECT_TRUE(shownIds(*list).contains("mem-this-week"));
    EXPECT_FALSE(shownIds(*list).contains("mem-yesterday"));
    menuAction(categories, "all")->trigger();
    list->setSearchText(QStringLiteral("CUSTOMER CALL WITH ACME"));
    EXPECT_EQ(shownIds(*list), QStringList{"mem-yesterday"});
    list->setSearchText(QString());

    // Favourite.
    const std::optional<QString> before = column("updatedAt", "mem-yesterday");
    QMenu call;
    list->buildContextMenu("mem-yesterday", call);
    menuAction(call, "memory-favorite")->trigger();
    EXPECT_TRUE(waitUntil([&] {
        return column("isFavorite", "mem-yesterday") == "1" && column("updatedAt", "mem-yesterday") != before;
    }));

    // Share: the synced row's summary goes on the clipboard as Markdown.
    QAction* share = menuAction(call, "memory-share");
    ASSERT_NE(share, nullptr);
    ASSERT_NE(share->menu(), nullptr);
    QGuiApplication::clipboard()->clear();
    menuAction(*share->menu(), "memory-share-markdown")->trigger();
    EXPECT_TRUE(waitUntil([] { return QGuiApplication::clipboard()->text().startsWith("# Customer call with Acme\n"); }));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("Acme wants the pilot in May."));

    // Rename.
    QMenu standup;
    list->buildContextMenu("mem-this-week", standup);
    menuAction(standup, "memory-rename")->trigger();
    ASSERT_NE(list->renameDialog(), nullptr);
    list->renameDialog()->findChild<QLineEdit*>("memory-rename-title")->setText(QStringLiteral("Standup, Thursday"));
    list->renameDialog()->findChild<QPushButton*>("memory-rename")->click();
    EXPECT_TRUE(waitUntil([&] {
        return server->requests("PUT", "/api/private/mobile/memories/mem-this-week/title").size() == 1
            && shownName("mem-this-week") == "Standup, Thursday";
    }));
    EXPECT_TRUE(list->filteredMemories().size() > 0);

    // Move to the seeded workspace: the move shows once sync brings it.
    ASSERT_TRUE(waitUntil([&] { return !HomeViewModel::shared(app()).workspaces().empty(); }));
    QMenu interview;
    list->buildContextMenu("mem-this-month", interview);
    QAction* setWorkspace = menuAction(interview, "Set Workspace");
    ASSERT_NE(setWorkspace, nullptr);
    ASSERT_NE(setWorkspace->menu(), nullptr);
    menuAction(*setWorkspace->menu(), "Product launch")->trigger();
    EXPECT_TRUE(waitUntil([&] { return column("workspaceId", "mem-this-month") == "ws-seed-1"; }));

    // Trash: the trashing comes back over sync, and the memory stays out of the list.
    QMenu kickoff;
    list->buildContextMenu("mem-earlier-month", kickoff);
    menuAction(kickoff, "memory-trash")->trigger();
    ASSERT_NE(list->trashDialog(), nullptr);
    list->trashDialog()->findChild<QPushButton*>("memory-trash-confirm-trash")->click();
    EXPECT_TRUE(waitUntil([&] { return column("deletedAt", "mem-earlier-month").has_value(); }));
    EXPECT_TRUE(waitUntil([&] { return !listed("mem-earlier-month"); }));

    // A click opens the memory in the active tab.
    list->clickMemory("mem-linked");
    ASSERT_TRUE(app().activeTab());
    EXPECT_EQ(app().activeTab()->section, MacSection::memories);
    EXPECT_EQ(app().activeTab()->itemId, "mem-linked");

    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EXPECT_FALSE(isBlank(takeScreenshot(*root, dark ? "memories-window-dark" : "memories-window-light")));
    }
}

} // namespace
} // namespace keldra::test
