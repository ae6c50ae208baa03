#include "support/RunTask.h"
#include "ui/ApplicationAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QStringListModel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

QAccessibleInterface* accessible(QObject* object)
{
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
    auto* menu = new QMenu(&row);
    menu->addAction(QStringLiteral("Archive"));
    menu->addAction(QStringLiteral("Move to Trash"));
    EXPECT_TRUE(popupMenuItems().isEmpty());

    menu->popup(row.mapToGlobal(QPoint(0, 0)));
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
    ASSERT_EQ(showingRows(*view), 2);

    page.hide();
    EXPECT_TRUE(accessible(view)->state().invisible);
    EXPECT_EQ(showingRows(*view), 0);

    page.show();
    EXPECT_FALSE(accessible(view)->state().invisible);
    EXPECT_EQ(showingRows(*view), 2);
}

} // namespace
} // namespace keldra::test
