#include "ui/LazyColumn.h"

#include "support/RunTask.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <utility>

namespace keldra {
namespace {

// Rows are made ahead of the visible part, but told as coming into view only once they show, and
// told again each time they return after leaving it.
TEST(LazyColumnTest, ARowIsToldEachTimeItComesIntoView)
{
    LazyColumn column([](const QString&, QWidget* parent) {
        auto* row = new QWidget(parent);
        row->setFixedHeight(50);
        return row;
    });
    QStringList keys;
    for (int i = 0; i < 30; ++i)
        keys.append(QStringLiteral("row %1").arg(i));
    column.setKeys(keys);
    QStringList arrived;
    QObject::connect(&column, &LazyColumn::rowCameIntoView, [&arrived](const QString& key) { arrived.append(key); });
    column.resize(300, 200 + 2 * column.frameWidth());
    column.show();
    const auto told = [&arrived] { return std::exchange(arrived, {}); };
    ASSERT_TRUE(test::waitUntil([&] { return !arrived.isEmpty(); }));
    EXPECT_EQ(told(), (QStringList{"row 0", "row 1", "row 2", "row 3"}));
    QScrollBar* bar = column.verticalScrollBar();
    bar->setValue(25);
    EXPECT_EQ(told(), QStringList{"row 4"}) << "the rows still showing are not told again";
    // Rows made on the way down may change the end: go there until it stays.
    for (int end = -1; end != bar->maximum();) {
        end = bar->maximum();
        bar->setValue(end);
    }
    const QStringList atTheEnd = told();
    EXPECT_TRUE(atTheEnd.contains("row 29")) << atTheEnd.join(", ").toStdString();
    EXPECT_FALSE(atTheEnd.contains("row 4")) << atTheEnd.join(", ").toStdString();
    bar->setValue(0);
    EXPECT_EQ(told(), (QStringList{"row 0", "row 1", "row 2", "row 3"}));
}

} // namespace
} // namespace keldra
