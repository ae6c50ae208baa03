/*
 * Checks the scope menu from three sides: its label and entries, the binding it writes when an
 * entry is triggered, and what accessibility and the drawn popup show for the chosen entry. A menu
 * reads its scope through a binding to a local variable, so that variable is declared first and
 * outlives the menu. Counts are handed in separately as a map, and a scope without an entry counts
 * as 0.
 */
#include "threads/views/MacThreadScopeMenu.h"

#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/MacScopeChoiceLabel.h"

#include <QAccessible>
#include <QAction>
#include <QImage>
#include <QMenu>

#include <gtest/gtest.h>

using namespace keldra;

namespace {

using S = MacThreadScope;

// The label of "All" leaves its count out even when there is one, here 9. Large counts are written
// without a group separator.
TEST(MacThreadScopeMenuTest, LabelNamesTheScopeWithItsCountButForAll)
{
    const std::map<S, int> counts{{S::all, 9}, {S::action, 3}, {S::archived, 3}};
    const struct {
        S scope;
        std::map<S, int> counts;
        QString label;
    } cases[] = {
        {S::all, counts, "All"},
        {S::action, counts, "Action owed · 3"},
        {S::archived, counts, "Archived · 3"},
        {S::archived, {}, "Archived · 0"},
        {S::other, counts, "Unclear / other · 0"},
        {S::resolved, {{S::resolved, 1200}}, "Resolved · 1200"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MacThreadScopeMenu::labelText(c.scope, c.counts), c.label);
}

TEST(MacThreadScopeMenuTest, ItemsListEveryScopeMarkTheChosenOneAndWriteTheBinding)
{
    S scope = S::action;
    int writes = 0;
    // The callback runs on each write through the binding, which lets the test count writes as
    // well as see the value.
    MacThreadScopeMenu menu(Binding<S>::to(scope, [&writes] { ++writes; }), {{S::all, 5}, {S::action, 2}});
    EXPECT_EQ(menu.objectName(), "home-thread-scope");

    QMenu items;
    menu.buildMenu(items);
    const QList<QAction*> actions = items.actions();
    // An ASSERT, because the loop and the triggers below index into this list.
    ASSERT_EQ(actions.size(), 5);
    const QStringList names{"all", "action", "other", "resolved", "archived"};
    const QStringList texts{"All  5", "Action owed  2", "Unclear / other  0", "Resolved  0", "Archived  0"};
    // Icons are compared by cache key, so this relies on menuIcon giving the same key again for
    // the same arguments. Only the chosen scope's entry may match it.
    const qint64 selectedIcon = MacScopeChoiceLabel::menuIcon(true, std::nullopt, false).cacheKey();
    for (int i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i]->objectName(), names[i]);
        EXPECT_EQ(actions[i]->text(), texts[i]);
        EXPECT_EQ(actions[i]->icon().cacheKey() == selectedIcon, names[i] == "action") << names[i].toStdString();
    }

    // The entry writes the scope, and label and accessible name follow without the counts being
    // set again.
    actions[4]->trigger();
    EXPECT_EQ(scope, S::archived);
    EXPECT_EQ(menu.labelText(), "Archived · 0");
    EXPECT_EQ(menu.accessibleName(), "Archived · 0");
    actions[4]->trigger(); // the same choice again is written again
    EXPECT_EQ(writes, 2);

    menu.setCounts({{S::archived, 7}});
    EXPECT_EQ(menu.labelText(), "Archived · 7");
}

// Assistive tools read the current scope as the one checked entry; the menu still draws only its dot,
// where a plain checked entry would get a check box beside it.
TEST(MacThreadScopeMenuTest, TheChosenScopeReadsCheckedWithItsDotAsTheOnlyMark)
{
    S scope = S::resolved;
    MacThreadScopeMenu menu(Binding<S>::to(scope), {{S::resolved, 4}});
    QMenu* popup = menu.menu();
    ASSERT_NE(popup, nullptr);
    // popup returns at once, while exec would block the test until the menu closed.
    popup->popup(QPoint(0, 0));
    // Waits for the entries as well as for visibility, since everything below reads them by
    // position.
    ASSERT_TRUE(test::waitUntil([popup] { return popup->isVisible() && popup->actions().size() == 5; }));

    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(popup);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->childCount(), 5);
    for (int i = 0; i < read->childCount(); ++i) {
        QAccessibleInterface* entry = read->child(i);
        const bool chosen = popup->actions()[i]->objectName() == "resolved";
        EXPECT_EQ(entry->role(), QAccessible::MenuItem) << i;
        EXPECT_EQ(entry->state().checked, chosen) << i;
        // The other entries are not even checkable, so a screen reader does not announce them as
        // unchecked boxes.
        EXPECT_EQ(entry->state().checkable, chosen) << i;
    }

    QAction* chosen = popup->actions()[3];
    // Grabs the popup as it is drawn now, so two calls around a change show whether the change is
    // visible.
    const auto picture = [popup] {
        popup->update();
        return popup->grab().toImage();
    };
    const QImage shown = picture();
    // If being checkable added a box or a column, taking it away would alter the picture.
    chosen->setCheckable(false);
    EXPECT_EQ(picture(), shown) << "no check box and no column for one";
    chosen->setCheckable(true);
    chosen->setChecked(true);
    // An invalid QVariant removes the dynamic property. With it gone the entry is drawn like any
    // checked one, which shows that the equality above is not just two blind pictures.
    chosen->setProperty("marksItsOwnChoice", QVariant());
    EXPECT_NE(picture(), shown) << "a plain checked entry is drawn with a check box";
    popup->hide();
}

TEST(MacThreadScopeMenuTest, Screenshots)
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        S scope = S::action;
        MacThreadScopeMenu menu(Binding<S>::to(scope), {{S::action, 3}});
        // The menu button sits in no layout here, so it has to be given its size by hand.
        menu.resize(menu.sizeHint());
        EXPECT_FALSE(test::isBlank(test::takeScreenshot(menu, dark ? "thread-scope-menu-dark" : "thread-scope-menu-light")));
    }
    // These tests have no fixture to clear the override, so it is done here, after the loop.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
