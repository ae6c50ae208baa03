/*
 * Checks what a screen reader would find by walking Qt's accessibility tree when menus open, pages
 * hide and parts fade out. Each test installs the application's own accessible interface, builds a
 * small page of widgets, changes what is on screen and then reads roles, names, child counts and
 * the invisible state. Two helpers do the repeated walks, one over the application's popups and
 * one over a list's rows.
 */
#include "support/AccessibleTree.h"
#include "support/OutputCapture.h"
#include "support/RunTask.h"
#include "ui/AccessibilityHiding.h"
#include "ui/ApplicationAccessible.h"
#include "ui/Fade.h"

#include <QAccessible>
#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

QAccessibleInterface* accessible(QObject* object)
{
    // QAccessible owns the interface and keeps it in a cache, so callers must not delete it.
    return QAccessible::queryAccessibleInterface(object);
}

// The names of the menu items under the application's popups, as a tree walker finds them.
QStringList popupMenuItems()
{
    QStringList names;
    QAccessibleInterface* application = accessible(qApp);
    for (int index = 0; index < application->childCount(); ++index) {
        QAccessibleInterface* window = application->child(index);
        if (!window || window->role() != QAccessible::PopupMenu)
            continue;
        // The two lookups must agree, or a reader that goes from a menu back to its place among
        // its siblings would get lost.
        EXPECT_EQ(application->indexOfChild(window), index);
        for (int item = 0; item < window->childCount(); ++item)
            names << window->child(item)->text(QAccessible::Name);
    }
    return names;
}

TEST(AccessibleTreeTest, AnOpenMenusItemsAreChildrenOfTheApplication)
{
    ApplicationAccessible::install();
    QWidget row;
    row.show();
    // The menu is owned by row, yet its items are expected under the application, and just while
    // it is open.
    auto* menu = new QMenu(&row);
    menu->addAction(QStringLiteral("Archive"));
    menu->addAction(QStringLiteral("Move to Trash"));
    EXPECT_TRUE(popupMenuItems().isEmpty());

    menu->popup(row.mapToGlobal(QPoint(0, 0)));
    // popup() returns without waiting for the menu to close, so the test can go on to inspect it
    // while it is open.
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    EXPECT_EQ(popupMenuItems(), (QStringList{"Archive", "Move to Trash"}));

    menu->hide();
    EXPECT_TRUE(popupMenuItems().isEmpty());
}

// How many of the view's rows assistive technology reads as on screen.
int showingRows(QListView& view)
{
    QAccessibleInterface* list = accessible(&view);
    int showing = 0;
    for (int index = 0; index < list->childCount(); ++index) {
        QAccessibleInterface* child = list->child(index);
        // The role check keeps children that are not rows out of the count, and a null child is
        // passed over.
        if (child && child->role() == QAccessible::ListItem && !child->state().invisible)
            ++showing;
    }
    return showing;
}

TEST(AccessibleTreeTest, TheRowsOfAHiddenPagesListAreNotShowing)
{
    ApplicationAccessible::install();
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* view = new QListView(&page);
    QStringListModel rows({QStringLiteral("Planning sync"), QStringLiteral("Launch ideas")});
    view->setModel(&rows);
    column->addWidget(view);
    page.resize(300, 300);
    page.show();
    // Both rows must show first, on a page large enough for them; otherwise a zero after hiding
    // would prove nothing.
    ASSERT_EQ(showingRows(*view), 2);

    page.hide();
    EXPECT_TRUE(accessible(view)->state().invisible);
    EXPECT_EQ(showingRows(*view), 0);

    page.show();
    EXPECT_FALSE(accessible(view)->state().invisible);
    EXPECT_EQ(showingRows(*view), 2);
}

// Qt's item views name their rows in selection and focus events whether they show or not; a view
// that is not on screen keeps every row those events name, each read as not showing.
TEST(AccessibleTreeTest, AViewOffScreenGivesEveryRowItsEventsName)
{
    ApplicationAccessible::install();
    struct Case {
        const char* name;
        bool table;
        bool markedHidden;
        // A list has one child per row. A table also counts its headers, so 3 rows and 2 columns
        // make (3 + 1) * (2 + 1) = 12.
        int children;
    };
    const Case cases[] = {
        {"hidden list", false, false, 3},
        {"list in a part hidden from assistive technology", false, true, 3},
        {"hidden table, with its header row and column", true, false, 4 * 3},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        QWidget page;
        if (each.markedHidden)
            accessibility::setHidden(&page, true);
        auto* column = new QVBoxLayout(&page);
        QStandardItemModel rows(3, each.table ? 2 : 1);
        rows.setData(rows.index(2, 0), QStringLiteral("Launch ideas"));
        QAbstractItemView* view = each.table ? static_cast<QAbstractItemView*>(new QTableView(&page)) : new QListView(&page);
        view->setModel(&rows);
        column->addWidget(view);
        page.show();
        // Each case has one cause: with a marked page the view itself stays shown, and with an
        // unmarked page the view is hidden.
        view->setHidden(!each.markedHidden);

        QAccessibleInterface* list = accessible(view);
        EXPECT_TRUE(list->state().invisible);
        const QStringList faults = accessibleTreeFaults(accessible(&page));
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        // The count is asserted because the lookups of child 2 and of the last child below depend
        // on it.
        ASSERT_EQ(list->childCount(), each.children);
        for (int index = 0; index < list->childCount(); ++index)
            EXPECT_TRUE(list->child(index)->state().invisible) << index;
        if (!each.table) {
            EXPECT_EQ(list->child(2)->text(QAccessible::Name), QStringLiteral("Launch ideas"));
        }

        // Capturing starts here so that the filter below sees what resolving the event prints.
        OutputCapture output;
        // The event carries an index, not an interface, and Qt resolves it through the view's
        // children: 2 for the lists, 11 for the table. If that child were null, Qt would print the
        // warning looked for below.
        QAccessibleEvent selected(view, QAccessible::SelectionAdd);
        selected.setChild(each.children - 1);
        EXPECT_EQ(selected.accessibleInterface(), list->child(each.children - 1));
        EXPECT_TRUE(output.lines().filter(QStringLiteral("Cannot create accessible child interface")).isEmpty());
    }
}

// What has faded out cannot be seen, though Qt still counts it as shown: it is not read as there
// until it fades in again.
TEST(AccessibleTreeTest, APartFadedOutIsNotReadUntilItFadesIn)
{
    ApplicationAccessible::install();
    struct Case {
        const char* name;
        // Applied in order to the same part, so {0, 1} fades it out and then back in.
        std::vector<qreal> opacities;
        bool read;
    };
    const Case cases[] = {
        {"faded out", {0}, false},
        {"faded out and in again", {0, 1}, true},
        {"half faded", {0.5}, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        auto* part = new QWidget(&page);
        column->addWidget(part);
        auto* row = new QVBoxLayout(part);
        auto* button = new QPushButton(QStringLiteral("Open in Gmail"), part);
        row->addWidget(button);
        page.show();
        // The states are read without running the event loop in between, so the fade must have
        // taken effect when this returns.
        for (const qreal opacity : each.opacities)
            fade::to(part, opacity, 0);

        // Qt still reports the button as visible, so an invisible state below can come from the
        // opacity alone.
        ASSERT_TRUE(button->isVisible());
        EXPECT_EQ(!accessible(part)->state().invisible, each.read);
        // A faded-out part also gives up its child, so a walk from the top does not reach the
        // button. The button is asked directly as well, since a reader may already hold its
        // interface.
        EXPECT_EQ(accessible(part)->childCount() == 1, each.read);
        EXPECT_EQ(!accessible(button)->state().invisible, each.read);
    }
}

} // namespace
} // namespace keldra::test
