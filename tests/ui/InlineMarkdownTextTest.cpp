/*
 * Builds InlineMarkdownText widgets from short Markdown strings and checks the fonts, strike-out
 * and link targets of their runs, the syntax that stays literal, and how a line limit shortens
 * them. The settings come from inputs(), runs() flattens the styled document into text and format
 * pairs, and formatOf() picks one of these for expectFont() to compare. The cutting checks depend
 * on layout, so they fix a width before they read any line. The screenshot test changes the shared
 * Appearance and has to clear its override again.
 */
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/InlineMarkdownText.h"
#include "ui/MarkdownStyle.h"
#include "ui/Palette.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace keldra {
namespace {

struct Run {
    QString text;
    QTextCharFormat format;
};

std::vector<Run> runs(const InlineMarkdownText& view)
{
    std::vector<Run> result;
    // A fragment is a stretch of characters with one format, so "**strong** plain" gives the runs
    // "strong" and " plain", the space staying with the second.
    for (QTextBlock block = view.styledText().begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            result.push_back({it.fragment().text(), it.fragment().charFormat()});
    return result;
}

// The format of the run that is exactly the text, else of the first run that contains it.
QTextCharFormat formatOf(const InlineMarkdownText& view, const QString& text)
{
    // The exact pass comes first because a short text can also occur inside an earlier run: "b" is
    // in "numbered" as well as being the bold run. The second pass finds texts such as "plain",
    // whose run starts with a space.
    for (const bool exact : {true, false})
        for (const Run& run : runs(view))
            if (exact ? run.text == text : run.text.contains(text))
                return run.format;
    // The failure is not fatal: the caller goes on with a default format, so further mismatches
    // may follow from this one.
    ADD_FAILURE() << "no run " << text.toStdString();
    return {};
}

InlineMarkdownText::Inputs inputs(const QString& text, bool charter, QFont::Weight weight = QFont::Normal)
{
    // The fields are filled by position, so a change to their order in Inputs has to be followed
    // here.
    return {text, 15, weight, Palette::shared()[34], charter, std::nullopt, 0};
}

void expectFont(const QFont& actual, const QFont& expected)
{
    // Four properties are compared instead of whole fonts, because QFont's equality also covers
    // strike-out. That lets the struck "old" run match plain Charter-Roman while its strike-out is
    // checked separately.
    EXPECT_EQ(actual.family(), expected.family());
    EXPECT_DOUBLE_EQ(actual.pointSizeF(), expected.pointSizeF());
    EXPECT_EQ(actual.weight(), expected.weight());
    EXPECT_EQ(actual.italic(), expected.italic());
}

TEST(InlineMarkdownTextTest, CharterRunsTakeTheirFaces)
{
    const InlineMarkdownText view(inputs("**strong** *soft* `code` ~~old~~ plain", true));
    expectFont(formatOf(view, "strong").font(), Fonts::named("Charter-Bold", 15));
    expectFont(formatOf(view, "soft").font(), Fonts::named("Charter-Italic", 15));
    // Code is expected smaller than the text around it: 13.8 is 0.92 of 15.
    expectFont(formatOf(view, "code").font(), monospacedFont(13.8));
    expectFont(formatOf(view, "old").font(), Fonts::named("Charter-Roman", 15));
    EXPECT_TRUE(formatOf(view, "old").fontStrikeOut());
    EXPECT_FALSE(formatOf(view, "plain").fontStrikeOut());
}

TEST(InlineMarkdownTextTest, OrdinaryRunsFollowTheWeight)
{
    struct Case {
        QFont::Weight weight;
        const char* face;
    };
    // The bold face is expected for Medium and DemiBold but not for Black, so a plain "Medium or
    // heavier" comparison would not pass these cases.
    for (const Case c : {Case{QFont::Black, "Charter-Roman"}, Case{QFont::Medium, "Charter-Bold"},
             Case{QFont::DemiBold, "Charter-Bold"}, Case{QFont::Light, "Charter-Roman"}}) {
        SCOPED_TRACE(c.face);
        const InlineMarkdownText view(inputs("plain", true, c.weight));
        expectFont(formatOf(view, "plain").font(), Fonts::named(c.face, 15));
    }
}

TEST(InlineMarkdownTextTest, SystemRunsUseSemiboldAndPlainItalic)
{
    const InlineMarkdownText view(inputs("***both*** **strong** plain", false, QFont::Light));
    // No weight is passed for the italic face: a run that is both strong and soft is expected to
    // take it as it is, with neither the Light of the inputs nor the DemiBold of strong text.
    QFont italic = Fonts::system(15);
    italic.setItalic(true);
    expectFont(formatOf(view, "both").font(), italic);
    expectFont(formatOf(view, "strong").font(), Fonts::system(15, QFont::DemiBold));
    expectFont(formatOf(view, "plain").font(), Fonts::system(15, QFont::Light));
}

TEST(InlineMarkdownTextTest, OnlyInlineSyntaxIsReadAndWhitespaceStays)
{
    const InlineMarkdownText view(inputs("# not a heading\n- not a list\n1. not numbered\n  two  spaces **b**", false));
    EXPECT_EQ(view.styledText().toPlainText(), "# not a heading\n- not a list\n1. not numbered\n  two  spaces b");
    // toPlainText() writes "\n" for a line separator and for a block end alike, so only the block
    // count shows that the line breaks stay inside one paragraph.
    EXPECT_EQ(view.styledText().blockCount(), 1);
    EXPECT_EQ(formatOf(view, "b").fontWeight(), QFont::DemiBold);
}

TEST(InlineMarkdownTextTest, LinksKeepTheirTargetAndEmptyTextIsEmpty)
{
    const InlineMarkdownText linked(inputs("see [docs](https://example.com/d)", false));
    EXPECT_EQ(formatOf(linked, "docs").anchorHref(), "https://example.com/d");
    const InlineMarkdownText empty(inputs("", true));
    // A QTextDocument without text still has one block, so emptiness is not a matter of the block
    // count.
    EXPECT_TRUE(empty.styledText().isEmpty());
}

TEST(InlineMarkdownTextTest, LineLimitCutsTheHeight)
{
    const QString text = "one\ntwo\nthree\nfour";
    InlineMarkdownText::Inputs limited = inputs(text, false);
    const InlineMarkdownText full(limited);
    // The limit is set after the full view was built, so the two views differ in nothing else.
    limited.lineLimit = 2;
    const InlineMarkdownText cut(limited);
    EXPECT_LT(cut.heightForWidth(300), full.heightForWidth(300));
    // The text has four lines, so a quarter of the full height is about one line. Two lines have
    // to come out above that and below the whole.
    EXPECT_GT(cut.heightForWidth(300), full.heightForWidth(300) / 4);
}

// Past its line limit the last line takes the rest of the text, cut where it no longer fits and
// closed with an ellipsis in its reading direction; a text within its lines shows as it is.
TEST(InlineMarkdownTextTest, ALastLineCutShortEndsWithAnEllipsis)
{
    struct Case {
        const char* name;
        QString text;
        bool rightToLeft;
    };
    const Case cases[] = {
        {"left to right", "Draft the **launch** announcement for the\ncustomer newsletter and share it with *marketing* before Friday", false},
        {"right to left", QString::fromUtf8("כתבו את **הודעת** ההשקה עבור\nהניוזלטר של הלקוחות ושתפו אותה עם *השיווק* לפני יום שישי"), true},
    };
    constexpr int width = 170;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InlineMarkdownText::Inputs limited = inputs(c.text, false);
        limited.lineLimit = 2;
        InlineMarkdownText view(limited);
        // The place of the cut depends on the width, so the view gets its size before shownText()
        // is read.
        view.resize(width, view.heightForWidth(width));
        const QTextDocument& shown = view.shownText();
        // Addresses are compared: a cut text is a document of its own, and styledText() keeps the
        // whole text.
        ASSERT_NE(&shown, &view.styledText());
        // Qt lays documents out lazily. Asking for the size finishes the layout; without it the
        // block might have no lines to count.
        shown.documentLayout()->documentSize();
        const QTextLayout* layout = shown.firstBlock().layout();
        ASSERT_EQ(layout->lineCount(), 2);
        const QString text = shown.firstBlock().text();
        // The ellipsis is the last character in logical order for both directions; where it
        // appears on the line is checked further down.
        ASSERT_TRUE(text.endsWith(QChar(0x2026))) << text.toStdString();
        const QTextLine first = layout->lineAt(0);
        const QTextLine last = layout->lineAt(1);
        EXPECT_EQ(text.left(last.textStart()), view.styledText().firstBlock().text().left(last.textStart()))
            << "the lines before the last stay as they were";
        // The source's newline lies beyond the first wrapped line, in the part that goes to the
        // last line. Left there as a separator, it would force a third line.
        EXPECT_FALSE(text.contains(QChar::LineSeparator)) << "the rest is drawn on the last line";
        for (const QTextLine& line : {first, last})
            EXPECT_LE(line.naturalTextWidth(), width);
        // In right to left text x falls as the position grows, so the end of the text lies left of
        // the line's start and the comparison turns round.
        const qreal mark = last.cursorToX(text.size() - 1);
        const qreal start = last.cursorToX(last.textStart());
        if (c.rightToLeft)
            EXPECT_LT(mark, start) << "the ellipsis is at the line's left";
        else
            EXPECT_GT(mark, start) << "the ellipsis is at the line's right";
        EXPECT_EQ(view.heightForWidth(width), view.height()) << "the cut keeps the height of its lines";

        // Twelve lines are more than the text needs at this width, so the view is expected to show
        // styledText() itself, not a copy.
        limited.lineLimit = 12;
        InlineMarkdownText roomy(limited);
        roomy.resize(width, roomy.heightForWidth(width));
        EXPECT_EQ(&roomy.shownText(), &roomy.styledText()) << "a text within its lines is not cut";
        EXPECT_FALSE(roomy.shownText().toPlainText().contains(QChar(0x2026)));

        // A line that does not wrap (a list row's title) is cut at the width the same way.
        QTextDocument title;
        InlineMarkdownText::build(limited, false, title);
        QTextOption option = title.defaultTextOption();
        option.setWrapMode(QTextOption::NoWrap);
        title.setDefaultTextOption(option);
        // The wrap mode and the width have to be in place before fitToLines(), which cuts against
        // them. Even without wrapping, the newline alone would give two lines.
        title.setTextWidth(width);
        InlineMarkdownText::fitToLines(title, 1);
        title.documentLayout()->documentSize();
        ASSERT_EQ(title.firstBlock().layout()->lineCount(), 1);
        EXPECT_TRUE(title.toPlainText().endsWith(QChar(0x2026)));
        EXPECT_LE(title.firstBlock().layout()->lineAt(0).naturalTextWidth(), width);
    }
}

TEST(InlineMarkdownTextTest, Screenshots)
{
    test::LightAndDark shots;
    for (const bool dark : {false, true}) {
        // The override comes before the widgets because inputs() reads its colour from the shared
        // palette while they are built.
        Appearance::shared().setOverride(dark);
        // The page is made anew in each round and owns its layout and views, so nothing built for
        // light is reused for dark.
        QWidget page;
        page.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(new InlineMarkdownText(inputs("**Bold** and *soft* with `code`, ~~gone~~ and [a link](https://example.com)", true)));
        layout->addWidget(new InlineMarkdownText(inputs("System **strong** *soft* text\nsecond line kept", false)));
        InlineMarkdownText::Inputs cut = inputs("A long line that runs past its **one** allowed line\nand more", false);
        cut.lineLimit = 1;
        layout->addWidget(new InlineMarkdownText(cut));
        page.resize(420, 150);
        shots.of(dark) = test::takeScreenshot(page, dark ? "inline-markdown-dark" : "inline-markdown-light");
    }
    EXPECT_TRUE(test::drawnInLightAndDark(shots));
    // The check above is an EXPECT, which does not leave the test, so the override is cleared even
    // when the pictures are wrong.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
