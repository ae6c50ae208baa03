#include "ui/Fonts.h"
#include "ui/LineLimitedLabel.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace keldra {
namespace {

const QString longTitle = QStringLiteral(
    "Draft the launch announcement for the customer newsletter and share it with marketing before Friday");

// What the label shows and how tall it is, measured afresh from the font alone.
int freshHeight(const QString& text, const QFont& font, int width, int lines)
{
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX), Qt::TextWordWrap,
                                           LineLimitedLabel::fitted(text, font, width, lines)).height();
}

// Labels share what a text measures, so each case gets a label made after others measured the same
// text in another font, line limit or width: a measure kept under too narrow a key would show.
TEST(LineLimitedLabelTest, EveryLabelMeasuresItsOwnFontLinesAndWidth)
{
    struct Case {
        int pointSize;
        int lines;
        int width;
    };
    const std::vector<Case> cases{{13, 2, 200}, {20, 2, 200}, {13, 1, 200}, {13, 3, 200}, {13, 2, 120}, {13, 2, 600}};
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            LineLimitedLabel label(c.lines);
            const QFont font = Fonts::system(c.pointSize, QFont::Medium);
            label.setFont(font);
            label.setFullText(longTitle);
            label.resize(c.width, label.heightForWidth(c.width));
            label.show();
            SCOPED_TRACE(testing::Message() << c.pointSize << " pt, " << c.lines << " lines, " << c.width << " px");
            EXPECT_EQ(label.heightForWidth(c.width), freshHeight(longTitle, font, c.width, c.lines));
            EXPECT_EQ(label.text(), LineLimitedLabel::fitted(longTitle, font, c.width, c.lines));
        }
    }
}

TEST(LineLimitedLabelTest, ANewFontOrTextIsMeasuredAgain)
{
    LineLimitedLabel label(2);
    label.setFont(Fonts::system(13));
    label.setFullText(longTitle);
    const int small = label.heightForWidth(200);
    const QFont large = Fonts::system(24);
    label.setFont(large);
    EXPECT_GT(label.heightForWidth(200), small);
    EXPECT_EQ(label.heightForWidth(200), freshHeight(longTitle, large, 200, 2));
    label.setFullText(QStringLiteral("Short"));
    EXPECT_EQ(label.heightForWidth(200), freshHeight(QStringLiteral("Short"), large, 200, 2));
}

// A line break ends a drawn line as the width does, so a text of short lines shows no more than
// the limit either.
TEST(LineLimitedLabelTest, LineBreaksCountAsDrawnLines)
{
    struct Case {
        QString text;
        QString firstLine;
    };
    const std::vector<Case> cases{
        {QStringLiteral("Short"), QStringLiteral("Short")},
        {QStringLiteral("a\nb\nc"), QStringLiteral("a")},
        {QStringLiteral("a\n\nb"), QStringLiteral("a")},
        {QStringLiteral("Friday works.\n\n> Can we move the pricing review to Friday?"), QStringLiteral("Friday works.")},
        {QStringLiteral("one\ntwo\nthree\nfour\nfive"), QStringLiteral("one")},
        {longTitle, {}},
        {longTitle + QStringLiteral("\n") + longTitle, {}},
    };
    const QFont font = Fonts::system(13);
    const QFontMetrics metrics(font);
    const int twoLines = metrics.boundingRect(QRect(0, 0, 200, QWIDGETSIZE_MAX), Qt::TextWordWrap, QStringLiteral("x\nx")).height();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString shown = LineLimitedLabel::fitted(c.text, font, 200, 2);
        const QStringList lines = shown.split(u'\n');
        EXPECT_LE(lines.size(), 2);
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), 200) << line.toStdString();
        if (!c.firstLine.isEmpty())
            EXPECT_EQ(lines.front(), c.firstLine);

        LineLimitedLabel label(2);
        label.setFont(font);
        label.setFullText(c.text);
        EXPECT_LE(label.heightForWidth(200), twoLines);
    }
}

} // namespace
} // namespace keldra
