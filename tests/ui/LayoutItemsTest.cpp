// Rows discarded under the focus: the focus stays with the list instead of running down the rows.

#include "ui/LayoutItems.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// A short scroll area over a column of buttons, scrolled to a focused one in the middle.
class LayoutItemsTest : public ::testing::Test {
protected:
    LayoutItemsTest()
    {
        for (int i = 0; i < 40; ++i)
            column->addWidget(new QPushButton(QString::number(i), list));
        scroll.setWidgetResizable(true);
        scroll.setWidget(list);
        scroll.resize(200, 160);
        scroll.show();
        QApplication::setActiveWindow(&scroll);
        QCoreApplication::processEvents();
        focused = qobject_cast<QPushButton*>(column->itemAt(20)->widget());
        scroll.ensureWidgetVisible(focused);
        focused->setFocus();
    }

    QScrollArea scroll;
    QWidget* list = new QWidget;
    QVBoxLayout* column = new QVBoxLayout(list);
    QPushButton* focused = nullptr;
};

TEST_F(LayoutItemsTest, TheFocusStaysWithTheParentOfWhatIsDiscarded)
{
    ASSERT_EQ(QApplication::focusWidget(), focused);
    const int scrolled = scroll.verticalScrollBar()->value();
    int scrolls = 0;
    QObject::connect(scroll.verticalScrollBar(), &QScrollBar::valueChanged, [&scrolls] { ++scrolls; });

    discardLayoutItems(*column);
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(scrolls, 0) << "the rows were scrolled to while they went";
    EXPECT_EQ(scroll.verticalScrollBar()->value(), scrolled);

    // One widget on its own: a focused child inside it counts too.
    auto* card = new QWidget(list);
    auto* field = new QPushButton(card);
    card->show();
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    discardWidget(card);
    EXPECT_EQ(QApplication::focusWidget(), list);
}

} // namespace
} // namespace keldra
