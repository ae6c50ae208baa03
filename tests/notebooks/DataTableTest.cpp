/*
 * Builds small datasets in code, puts them in the table widget and reads the outcome back, mostly
 * through the Qt model behind it. The first two tests never show the widget: they check how many
 * rows are kept, the fixed height and the text of single cells. The last one renders a larger
 * table in both appearances and compares a pixel of its outline with the palette. Appearance is
 * shared state, so that test clears its override when it is done.
 */
#include "notebooks/views/DataTable.h"

#include "notebooks/ScreenshotPage.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/EqualDigits.h"
#include "ui/Palette.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace keldra {
namespace {

// Appends the values in the order given and adds nothing for columns left out, so a row can lack a
// column of its dataset or carry one the dataset does not list.
DataRow dataRowOf(std::initializer_list<std::pair<const char*, DataValue>> values)
{
    DataRow row;
    for (const auto& [column, value] : values)
        row.append(QString::fromUtf8(column), value);
    return row;
}

// The sales figures rise by 1.5 a row from 0; a count of zero gives a dataset with its columns and
// no rows.
ScientificDataset datasetOf(int rowCount)
{
    ScientificDataset dataset{{QStringLiteral("city"), QStringLiteral("sales")}, {}};
    for (int i = 0; i < rowCount; ++i)
        dataset.rows.push_back(dataRowOf({{"city", DataValue::string(QStringLiteral("Lyon"))},
                                          {"sales", DataValue::number(i * 1.5)}}));
    return dataset;
}

TEST(DataTableTest, ShowsUpToTheLimitAndTenRowsOfHeight)
{
    // Rows shown are the smaller of the row count and the limit, with a negative limit counting as
    // zero. The height is 32 plus 24 for each shown row, up to ten: 3 rows give 32 + 72 = 104,
    // while 10 and 200 rows both give 272.
    const struct {
        int rows;
        int limit;
        int shown;
        int height;
    } cases[] = {{0, 5, 0, 32}, {5, 0, 0, 32}, {5, -3, 0, 32}, {3, 200, 3, 104}, {10, 200, 10, 272},
                 {250, 200, 200, 272}, {12, 4, 4, 128}};
    for (const auto& row : cases) {
        const DataTable table(datasetOf(row.rows), row.limit);
        EXPECT_EQ(static_cast<int>(table.rows().size()), row.shown) << row.rows << " " << row.limit;
        EXPECT_EQ(table.table()->model()->rowCount(), row.shown);
        EXPECT_EQ(table.height(), row.height) << row.rows << " " << row.limit;
    }
    // Equal rows stay two rows, named by their positions.
    const DataTable twins(datasetOf(2), 2);
    EXPECT_EQ(twins.rows()[0].id, 0);
    EXPECT_EQ(twins.rows()[1].id, 1);
}

TEST(DataTableTest, CellsShowTheirColumnsValuesAsText)
{
    // No row has a value for "missing", and the first has one for "hidden", which is not a column
    // here. The table must follow this list, leaving the first blank and the second out.
    ScientificDataset dataset{{QStringLiteral("a&b"), QStringLiteral("n"), QStringLiteral("missing")}, {}};
    dataset.rows.push_back(dataRowOf({{"a&b", DataValue::string(QStringLiteral("<b>x</b>"))},
                                      {"n", DataValue::number(42.0)},
                                      {"hidden", DataValue::string(QStringLiteral("never shown"))}}));
    dataset.rows.push_back(dataRowOf({{"a&b", DataValue::boolean(false)}, {"n", DataValue::number(-3.0)}}));
    // A double holds this number exactly, so the check on its text below concerns the formatting
    // and not lost precision.
    dataset.rows.push_back(dataRowOf({{"a&b", DataValue::null()}, {"n", DataValue::number(1e15 + 2)}}));
    dataset.rows.push_back(dataRowOf({{"a&b", DataValue::boolean(true)}, {"n", DataValue::number(2.5)}}));
    const DataTable table(dataset, 200);

    const QAbstractItemModel& model = *table.table()->model();
    EXPECT_TRUE(qobject_cast<EqualDigitsDelegate*>(table.table()->itemDelegate())) << "digits of equal width";
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("a&b"));
    // Reads the display role, the text a view would draw for the cell.
    const auto text = [&model](int row, int column) { return model.index(row, column).data().toString(); };
    EXPECT_EQ(text(0, 0), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(text(0, 1), QStringLiteral("42"));
    EXPECT_EQ(text(0, 2), QString());
    EXPECT_EQ(text(1, 0), QStringLiteral("false"));
    EXPECT_EQ(text(1, 1), QStringLiteral("-3"));
    // A null shows as empty text, just like a value the row does not have at all.
    EXPECT_EQ(text(2, 0), QString());
    // From 10^15 on, significant digits rather than every digit.
    EXPECT_NE(text(2, 1), QStringLiteral("1000000000000002"));
    EXPECT_EQ(text(3, 0), QStringLiteral("true"));
    for (int column = 0; column < model.columnCount(); ++column)
        EXPECT_NE(text(0, column), QStringLiteral("never shown"));
}

TEST(DataTableTest, Screenshots)
{
    ScientificDataset dataset{{QStringLiteral("region"), QStringLiteral("month"), QStringLiteral("revenue"),
                               QStringLiteral("target met")}, {}};
    const char* regions[] = {"North", "South", "East", "West"};
    // Fourteen rows are more than the ten that add height, so the table is captured at its full
    // 272 pixels. The month wraps after twelve, back to "01" for i = 12.
    for (int i = 0; i < 14; ++i)
        dataset.rows.push_back(dataRowOf({{"region", DataValue::string(QString::fromUtf8(regions[i % 4]))},
                                          {"month", DataValue::string(QStringLiteral("2026-%1").arg(i % 12 + 1, 2, 10, QChar(u'0')))},
                                          {"revenue", DataValue::number(1200 + i * 317.25)},
                                          {"target met", DataValue::boolean(i % 3 != 0)}}));
    for (const bool dark : {false, true}) {
        // Set before the widgets are built, so that they are created and painted in the appearance
        // being captured.
        Appearance::shared().setOverride(dark);
        QWidget page;
        QVBoxLayout* layout = test::screenshotColumn(page);
        auto* table = new DataTable(dataset, 200, &page);
        layout->addWidget(table);
        // Takes up the spare height of the page below the table.
        layout->addStretch();
        page.resize(560, 340);
        page.show();
        QApplication::processEvents();
        const QImage image = test::takeScreenshot(page, dark ? "data-table-dark" : "data-table-light");
        EXPECT_FALSE(test::isBlank(image));
        // The outline runs along the table's straight left edge in the palette's border colour.
        const QPoint edge = table->mapTo(&page, QPoint(0, table->height() / 2));
        // Halfway down the edge keeps the sample away from the corners. The palette is read while
        // the override is still in force, so both colours belong to the same appearance.
        EXPECT_EQ(test::hex(image.pixelColor(edge).toRgb()), test::hex(Palette::tableBorder()));
    }
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
