// The lazy column: rows built only near the visible part of its scroll area, kept rows updated in
// place, and a focused row kept however far it scrolls away.

#include "ui/LazyColumn.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace keldra {
namespace {

struct Rows {
    QStringList made;
    QStringList updated;

    LazyColumn::Delegate delegate()
    {
        return {[this](const QString& key, QWidget* parent) {
                    made << key;
                    auto* row = new QLineEdit(key, parent);
                    row->setFixedHeight(50);
                    return row;
                },
                [this](QWidget*, const QString& key) { updated << key; }};
    }
};

QStringList keysUpTo(int count)
{
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys << QString::number(i);
    return keys;
}

void settle()
{
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

TEST(LazyColumnTest, BuildsNearTheViewportAndKeepsRowsInPlace)
{
    Rows rows;
    QScrollArea area;
    auto* column = new LazyColumn(rows.delegate());
    column->setOverscan(0);
    column->setSpacing(10);
    area.setWidget(column);
    area.setWidgetResizable(true);
    area.resize(300, 200);
    column->setKeys(keysUpTo(100));
    area.show();
    settle();
    EXPECT_EQ(column->builtKeys(), (QStringList{"0", "1", "2", "3"})) << "the rows the 200-point viewport crosses";

    QWidget* first = column->row(QStringLiteral("0"));
    column->setKeys(QStringList{QStringLiteral("new")} + keysUpTo(100));
    settle();
    EXPECT_EQ(column->row(QStringLiteral("0")), first) << "a kept row is the same widget";
    EXPECT_TRUE(rows.updated.contains(QStringLiteral("0")));
    EXPECT_EQ(first->y(), 60) << "moved down by the new row and the spacing";

    QStringList removed;
    QObject::connect(column, &LazyColumn::rowRemoved, column, [&removed](const QString& key) { removed << key; });
    column->setKeys(keysUpTo(100));
    EXPECT_EQ(removed, QStringList{QStringLiteral("new")});
}

TEST(LazyColumnTest, AFocusedRowStaysBuiltWhenScrolledAway)
{
    Rows rows;
    QScrollArea area;
    auto* column = new LazyColumn(rows.delegate());
    column->setOverscan(0);
    area.setWidget(column);
    area.setWidgetResizable(true);
    area.resize(300, 200);
    column->setKeys(keysUpTo(100));
    area.show();
    area.activateWindow();
    settle();
    QWidget* focused = column->row(QStringLiteral("1"));
    focused->setFocus();
    settle();
    ASSERT_TRUE(focused->hasFocus());

    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    settle();
    EXPECT_EQ(column->row(QStringLiteral("1")), focused) << "what is typed in it survives";
    EXPECT_EQ(column->row(QStringLiteral("0")), nullptr);
    EXPECT_NE(column->row(QStringLiteral("99")), nullptr);
}

} // namespace
} // namespace keldra
