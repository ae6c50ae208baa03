#include "ui/EqualDigits.h"

#include "support/EqualDigitsChecks.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace keldra {
namespace {

struct Pair {
    QString ones;
    QString zeros;
};

// Texts whose digits alone differ, "1" against the wider "0".
const Pair pairs[] = {
    {QStringLiteral("1111"), QStringLiteral("0000")},
    {QStringLiteral("11:11"), QStringLiteral("00:00")},
    {QStringLiteral("1:11:11"), QStringLiteral("0:00:00")},
    {QStringLiteral("1.1 s"), QStringLiteral("0.0 s")},
    {QStringLiteral("[11] 1 m 11 s"), QStringLiteral("[00] 0 m 00 s")},
};

// The x just past the last inked column of a picture drawn in black on white.
int inkedRight(const QImage& image)
{
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 250)
                return x + 1;
    return 0;
}

QImage blank(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// What the face itself gives, so that the cases below do test something.
TEST(EqualDigitsTest, TheTestFacesDigitsDifferInWidth)
{
    const QFontMetricsF metrics(test::proportionalDigitsFont(20));
    for (const Pair& pair : pairs)
        EXPECT_GT(metrics.horizontalAdvance(pair.zeros) - metrics.horizontalAdvance(pair.ones), 2) << pair.ones.toStdString();
}

// Measured and drawn, digits take one width: a bar after the text ends at the same column, and a
// text drawn right-aligned starts at the same column.
TEST(EqualDigitsTest, DigitsTakeTheWidestDigitsWidthMeasuredAndDrawn)
{
    for (const int size : {11, 20}) {
        const QFont font = test::proportionalDigitsFont(size);
        for (const Pair& pair : pairs) {
            SCOPED_TRACE(pair.ones.toStdString() + " at " + std::to_string(size));
            EXPECT_EQ(EqualDigits::width(font, pair.ones), EqualDigits::width(font, pair.zeros));
            EXPECT_GE(EqualDigits::width(font, pair.zeros), QFontMetricsF(font).horizontalAdvance(pair.zeros) - 0.01);
            int ends[2] = {};
            int index = 0;
            for (const QString& text : {pair.ones, pair.zeros}) {
                QImage image = blank(QSize(300, 40));
                QPainter painter(&image);
                painter.setFont(font);
                painter.setPen(Qt::black);
                EqualDigits::draw(painter, QPointF(4, 30), text + u'|');
                painter.end();
                ends[index++] = inkedRight(image);
            }
            EXPECT_EQ(ends[0], ends[1]);
            EXPECT_GT(ends[0], 4);
        }
    }
}

// A digit sits in the middle of its cell: a lone "1" inks around the cell's centre.
TEST(EqualDigitsTest, ADigitIsCentredInItsCell)
{
    const QFont font = test::proportionalDigitsFont(40);
    const qreal cell = EqualDigits::width(font, QStringLiteral("0"));
    QImage image = blank(QSize(120, 60));
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    EqualDigits::draw(painter, QRectF(10, 0, cell, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("1"));
    painter.end();
    int left = image.width();
    for (int x = 0; x < image.width() && left == image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 250) {
                left = x;
                break;
            }
    const qreal middle = (left + inkedRight(image)) / 2.0;
    EXPECT_NEAR(middle, 10 + cell / 2, 2);
}

TEST(EqualDigitsTest, ElidedTextFitsItsWidth)
{
    const QFont font = test::proportionalDigitsFont(12);
    const QString text = QStringLiteral("12345678901234567890");
    EXPECT_EQ(EqualDigits::elided(font, text, 1000), text);
    const qreal width = EqualDigits::width(font, text) / 2;
    const QString cut = EqualDigits::elided(font, text, width);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
    EXPECT_LE(EqualDigits::width(font, cut), width);
    EXPECT_GT(EqualDigits::width(font, cut.chopped(1) + text[cut.size() - 1] + QChar(0x2026)), width);
}

TEST(EqualDigitsTest, LabelIsAsWideForAnyDigits)
{
    EqualDigitsLabel label(QStringLiteral("time"), QFont(), nullptr);
    test::expectEqualDigitsLabel(label);
}

// Cells of one column end at the same column for "11:11" and "00:00" when right-aligned texts of
// the same width are drawn; the standard delegate would start them apart.
TEST(EqualDigitsTest, DelegateDrawsCellsWithDigitsOfOneWidth)
{
    QStandardItemModel model(2, 1);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("11:11|")));
    model.setItem(1, 0, new QStandardItem(QStringLiteral("00:00|")));
    QTableView table;
    table.setModel(&model);
    table.setFont(test::proportionalDigitsFont(16));
    table.setItemDelegate(new EqualDigitsDelegate(&table));
    table.setShowGrid(false);
    table.resize(300, 200);
    table.setColumnWidth(0, 200);
    table.show();
    const QImage shot = table.viewport()->grab().toImage();
    int ends[2] = {};
    for (int row = 0; row < 2; ++row) {
        const QRect cell = table.visualRect(model.index(row, 0));
        ends[row] = inkedRight(shot.copy(cell.adjusted(0, 2, -20, -2)));
    }
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_GT(ends[0], 10);
    QStyleOptionViewItem option;
    option.font = table.font();
    EXPECT_EQ(table.itemDelegate()->sizeHint(option, model.index(0, 0)).width(),
              table.itemDelegate()->sizeHint(option, model.index(1, 0)).width());
}

} // namespace
} // namespace keldra
