/*
 * Checks which lists the list pane builds, keeps and shows as the selected section changes.
 * Navigation holds the selected section and the set of loaded sections; the pane follows both, and
 * the tests compare that set with the lists the pane returns. Several sections share the home
 * list, so a selected section need not have a list of its own.
 */
#include "support/MainWindowFixture.h"

#include "app/AppModel.h"
#include "app/AppState.h"
#include "app/Navigation.h"
#include "home/views/MacHomeListView.h"
#include "memories/views/MacMemoriesListView.h"
#include "window/views/MacListPaneView.h"
#include "work/views/MacWorkListView.h"

namespace keldra::test {
namespace {

// show() has to run before mounted() or any use of the pane. Navigation may be prepared before
// that, to fix what the pane finds when it is built.
class MacListPaneViewTest : public MainWindowFixture {
protected:
    MacListPaneView& show()
    {
        pane = &MainWindowFixture::show<MacListPaneView>(QSize(300, 700));
        return *pane;
    }

    // The lists the pane holds, by section, and which of them shows.
    std::set<MacSection> mounted() const
    {
        std::set<MacSection> sections;
        for (const MacSection section : mac_section::allCases()) {
            // The pane returns null for a section whose list was not built, and asking does not
            // build it.
            if (pane->list(section))
                sections.insert(section);
        }
        return sections;
    }

    MacListPaneView* pane = nullptr;
};

TEST_F(MacListPaneViewTest, AListIsBuiltOnTheFirstVisitOfItsSection)
{
    // The loaded set is emptied first, so the one list mounted after show() comes from the
    // selection alone.
    app().navigation().setLoadedMacSections({});
    app().navigation().setSelectedSection(MacSection::memories);
    show();
    EXPECT_EQ(app().navigation().loadedMacSections(), std::set<MacSection>{MacSection::memories});
    EXPECT_EQ(mounted(), std::set<MacSection>{MacSection::memories});
    EXPECT_NE(qobject_cast<MacMemoriesListView*>(pane->list(MacSection::memories)), nullptr);

    app().navigation().setSelectedSection(MacSection::tasks);
    // Selecting tasks loads home, not tasks, because tasks is shown by the home list.
    EXPECT_EQ(app().navigation().loadedMacSections(), (std::set<MacSection>{MacSection::home, MacSection::memories}));
    // The pointer is kept to prove below that later selections reuse this same widget and do not
    // build an equal one.
    QWidget* home = pane->list(MacSection::home);
    ASSERT_NE(qobject_cast<MacHomeListView*>(home), nullptr);
    EXPECT_TRUE(home->isVisible());
    EXPECT_FALSE(pane->list(MacSection::memories)->isVisible()) << "kept, hidden and inert";

    app().navigation().setSelectedSection(MacSection::work);
    EXPECT_NE(qobject_cast<MacWorkListView*>(pane->list(MacSection::work)), nullptr);
    for (const MacSection section : {MacSection::write, MacSection::read, MacSection::email, MacSection::person,
                                     MacSection::home}) {
        app().navigation().setSelectedSection(section);
        EXPECT_EQ(pane->list(MacSection::home), home) << "the home list is built once and shared";
        EXPECT_TRUE(home->isVisible());
    }
    // Write, read, email and person left no entries of their own, so five more selections after
    // work added no list.
    EXPECT_EQ(mounted(), (std::set<MacSection>{MacSection::home, MacSection::memories, MacSection::work}));
}

TEST_F(MacListPaneViewTest, TheDebugSectionLeavesAnEmptyArea)
{
    app().navigation().setSelectedSection(MacSection::debug);
    show();
    QWidget* debug = pane->list(MacSection::debug);
    ASSERT_NE(debug, nullptr);
    // The debug section does get a widget, but one without children that covers the pane, while
    // the home list is hidden.
    EXPECT_EQ(debug->children().size(), 0);
    EXPECT_FALSE(pane->list(MacSection::home)->isVisible());
    EXPECT_EQ(debug->geometry(), pane->rect());
}

TEST_F(MacListPaneViewTest, ASectionPutThereByOthersGetsAListThatNeverShows)
{
    show();
    int notices = 0;
    QObject::connect(&app().navigation(), &Navigation::loadedMacSectionsChanged, [&notices] { ++notices; });
    // Inserting directly bypasses the step that turns tasks into home, so a separate home list is
    // built under the tasks key.
    app().navigation().insertLoadedMacSection(MacSection::tasks);
    EXPECT_EQ(notices, 1);
    ASSERT_NE(qobject_cast<MacHomeListView*>(pane->list(MacSection::tasks)), nullptr);
    app().navigation().setSelectedSection(MacSection::tasks);
    // Selecting tasks still resolves to home, so the list stored under tasks stays hidden even
    // while its section is selected.
    EXPECT_FALSE(pane->list(MacSection::tasks)->isVisible());
    EXPECT_TRUE(pane->list(MacSection::home)->isVisible());

    notices = 0;
    app().navigation().setSelectedSection(MacSection::tasks);
    EXPECT_EQ(notices, 0) << "selecting the selected section inserts nothing";
}

} // namespace
} // namespace keldra::test
