/*
 * Checks where the keyboard focus goes when the control holding it is disabled. Qt by itself would
 * move it to the next control, which here is a destructive button. With the behaviour installed,
 * the focus must land on the surrounding scroll area, or on the parent when there is none, and the
 * page must not scroll.
 */
#include "ui/DisabledFocus.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// A page in a short scroll area: a busy control at its top, a destructive one far below.
class DisabledFocusTest : public ::testing::Test {
protected:
    DisabledFocusTest()
    {
        disabled_focus::install();
        auto* column = new QVBoxLayout(page);
        row->setLayout(new QVBoxLayout);
        row->layout()->addWidget(busy);
        column->addWidget(row);
        // Pushes Delete far below the 200 points of visible height, so that bringing it into view
        // would move the scroll bar from 0.
        column->addSpacing(900);
        column->addWidget(destroy);
        scroll.setWidgetResizable(true);
        scroll.setWidget(page);
        scroll.resize(240, 200);
        scroll.show();
        QApplication::setActiveWindow(&scroll);
        // Lets the showing and layout settle before a test sets the focus.
        QCoreApplication::processEvents();
    }

    QScrollArea scroll;
    // The scroll area takes ownership of the page in setWidget(), and the row and buttons belong
    // to the page.
    QWidget* page = new QWidget;
    QWidget* row = new QWidget(page);
    QPushButton* busy = new QPushButton(QStringLiteral("Add"), row);
    QPushButton* destroy = new QPushButton(QStringLiteral("Delete"), page);
};

TEST_F(DisabledFocusTest, AFocusedControlDisabledLeavesTheFocusOnItsPage)
{
    busy->setFocus();
    // Without the focus to begin with, disabling the button would prove nothing.
    ASSERT_EQ(QApplication::focusWidget(), busy);
    busy->setEnabled(false);
    EXPECT_EQ(QApplication::focusWidget(), &scroll) << "the page's scroll area keeps the keys";
    EXPECT_EQ(scroll.verticalScrollBar()->value(), 0) << "the page stays where it was";
}

TEST_F(DisabledFocusTest, OutsideAScrollAreaTheControlsParentKeepsTheFocus)
{
    EXPECT_EQ(disabled_focus::holder(*busy), &scroll);
    EXPECT_EQ(disabled_focus::holder(*scroll.verticalScrollBar()), scroll.verticalScrollBar()->parentWidget())
        << "a bar of the scroll area is not on its page";

    QWidget window;
    auto* line = new QVBoxLayout(&window);
    auto* start = new QPushButton(QStringLiteral("Start"), &window);
    // Enabled and next in the focus order, so it would receive the focus by Qt's own rule.
    auto* remove = new QPushButton(QStringLiteral("Remove"), &window);
    line->addWidget(start);
    line->addWidget(remove);
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    start->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), start);
    start->setEnabled(false);
    EXPECT_EQ(QApplication::focusWidget(), &window);
}

} // namespace
} // namespace keldra
