/*
 * Follows maths in Markdown from its delimiters to the drawn picture. The first tests call the
 * extraction and the document builder directly; the later ones build a MarkdownText view. A
 * formula that has not been typeset before is not ready when the view is built, so these tests
 * wait until an object replacement character stands in the document, or a tooltip gives the reason
 * for a failure, before they look at layout, pixels or copied text. Finished pictures are kept in
 * a store shared by all views, and the last test checks that the engine behind it is loaded on
 * first need.
 */
#include "support/RunTask.h"
#include "ui/Appearance.h"
#include "ui/MarkdownDocumentBuilder.h"
#include "ui/MarkdownMaths.h"
#include "ui/MarkdownText.h"
#include "ui/MathsPictures.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

namespace keldra {
namespace {

using test::waitUntil;

// What a case expects of one formula: its TeX without the delimiters, and whether it is display or
// inline maths.
struct Found {
    QString tex;
    bool display;
};

std::vector<Found> formulasIn(const char* markdown)
{
    // extract() works on the byte array it is given, so it gets a copy of the literal.
    QByteArray text(markdown);
    const MarkdownMaths maths = MarkdownMaths::extract(text);
    std::vector<Found> found;
    // The extracted list can hold entries that are no formulas, so they are filtered out before
    // counting.
    for (const MarkdownFormula& formula : maths.formulas())
        if (formula.isFormula())
            found.push_back({formula.tex, formula.display});
    return found;
}

TEST(MarkdownMathsTest, DelimitersTellMathsFromPricesEscapesAndCode)
{
    struct Case {
        const char* markdown;
        std::vector<Found> formulas;
    };
    // The dollar cases fix the rules for telling maths from money: no space just inside either
    // dollar, no digit right after the closing one, and no blank line between them. In "$5 and
    // $10" the second dollar has a space before it and a digit after it, so it closes nothing.
    const Case cases[] = {
        {"Area $\\pi r^2$ here", {{"\\pi r^2", false}}},
        {"Area \\(\\pi r^2\\) here", {{"\\pi r^2", false}}},
        {"$$\\sum_i x_i$$", {{"\\sum_i x_i", true}}},
        {"\\[\\int_0^1 f\\]", {{"\\int_0^1 f", true}}},
        {"$$\n\\begin{aligned} a &= b \\\\ c &= d \\end{aligned}\n$$", {{"\\begin{aligned} a &= b \\\\ c &= d \\end{aligned}", true}}},
        {"$a_1$ and $b_2$", {{"a_1", false}, {"b_2", false}}},
        {"a $\\$5 + x$ b", {{"\\$5 + x", false}}},
        // Prices and their kin stay text.
        {"$5 and $10", {}},
        {"from $5-$10 a month", {}},
        {"$5, $10, and $15", {}},
        {"$ x$", {}},
        {"$x $", {}},
        {"$x$5", {}},
        {"\\$x$ and \\$y$", {}},
        {"\\\\(x\\\\)", {}},
        {"$a\n\nb$", {}},
        {"$$ $$", {}},
        // Code is never maths.
        {"`$x$` and ``$y$``", {}},
        {"From $5 to `$x$` and $y", {}},
        {"```\n$x$\n```\nthen $z$", {{"z", false}}},
        {"~~~\n\\[x\\]\n~~~", {}},
    };
    for (const Case& c : cases) {
        const std::vector<Found> found = formulasIn(c.markdown);
        // Asserted, not just expected, because the loop below indexes the expected list by the
        // found one.
        ASSERT_EQ(found.size(), c.formulas.size()) << c.markdown;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].tex, c.formulas[i].tex) << c.markdown;
            EXPECT_EQ(found[i].display, c.formulas[i].display) << c.markdown;
        }
    }
}

// A paragraph of openers without closers is read in one pass: read once per opener, this one would
// take minutes.
TEST(MarkdownMathsTest, ParagraphOfPricesIsReadOnce)
{
    QByteArray prices;
    // Each round adds three openers that never close, 600,000 in a text of 2.2 million bytes.
    for (int i = 0; i < 200000; ++i)
        prices += "$a \\(b \\[d ";
    QByteArray text = prices;
    EXPECT_TRUE(MarkdownMaths::extract(text).isEmpty());
    // With no formula found the text must come back byte for byte, free of placeholders.
    EXPECT_EQ(text, prices);
}

// Without typesetting every formula and every character of the placeholders' range reads as written:
// Markdown never reads the TeX as its own.
TEST(MarkdownMathsTest, UntypesetMathsAndPrivateCharactersShowAsWritten)
{
    // U+E000 is in the private range the placeholders use, so one that the author typed must
    // survive. The asterisks inside the formula would become emphasis if Markdown read them.
    QTextDocument document;
    MarkdownDocumentBuilder(MarkdownStyle::standard(), false)
        .build(QStringLiteral("Let $a_1 *b* c_2$ be, at \uE000 and `$x$`:\n\n    $y$\n\n$$\nz\n$$"), document);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Let $a_1 *b* c_2$ be, at \uE000 and $x$:\n$y$\n$$ z $$"));
}

// Returns the format of the first fragment that contains the text. The text must lie within one
// fragment, as pieces with different formats are not joined. A miss records a failure at once,
// even inside a polling loop, so the text has to be there from the first look.
QTextCharFormat formatAtText(const QTextDocument& document, const QString& text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat();
    ADD_FAILURE() << "no fragment with " << text.toStdString();
    return {};
}

// Qt puts U+FFFC in a document's text for each embedded object. This is true from the first
// picture on, so tests with several formulas count the characters instead.
bool drawsFormula(const MarkdownText& view)
{
    return view.document()->toPlainText().contains(QChar::ObjectReplacementCharacter);
}

// The view is sized but not shown; asking for its height at that width lays the document out.
std::unique_ptr<MarkdownText> typesetView(const QString& markdown)
{
    auto view = std::make_unique<MarkdownText>(MarkdownText::Inputs{markdown});
    view->resize(480, view->heightForWidth(480));
    return view;
}

// DrawChildren without DrawWindowBackground leaves the widget's own background out, so the given
// colour is what lies behind the text.
QImage rendered(MarkdownText& view, const QColor& background)
{
    view.resize(480, view.heightForWidth(480));
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    view.render(&painter, {}, {}, QWidget::DrawChildren);
    return image;
}

// Counts pixels whose differences in red, green and blue add up to less than 24: 7 off in each
// channel counts, 8 off in each does not.
int pixelsNear(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                    + std::abs(pixel.blue() - colour.blue()) < 24)
                ++count;
        }
    return count;
}

class MarkdownMathsViewTest : public ::testing::Test {
protected:
    // TearDown also runs when an ASSERT leaves the test early, so no override leaks into the next
    // test.
    void TearDown() override { Appearance::shared().setOverride(std::nullopt); }
};

TEST_F(MarkdownMathsViewTest, FormulaIsDrawnInTheTextColourOfEitherAppearance)
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        // The two solid squares give plenty of fully covered pixels; thin strokes alone are mostly
        // blended at their edges.
        const auto view = typesetView(QStringLiteral("$\\int_0^1 x^2\\,dx = \\blacksquare\\blacksquare$"));
        ASSERT_TRUE(waitUntil([&] { return drawsFormula(*view); })) << view->toPlainText().toStdString();
        const QColor ink = view->palette().color(QPalette::Text);
        const QColor background = dark ? QColor(Qt::black) : QColor(Qt::white);
        const QImage image = rendered(*view, background);
        // Fully covered pixels take the ink over the background; a picture in any other colour has none.
        const qreal a = ink.alphaF();
        // The usual blend of ink over background. Black ink at alpha 0.85 on white, for example,
        // comes out at 0.15, about 38 of 255.
        const QColor over = QColor::fromRgbF(ink.redF() * a + background.redF() * (1 - a),
            ink.greenF() * a + background.greenF() * (1 - a), ink.blueF() * a + background.blueF() * (1 - a));
        EXPECT_GT(pixelsNear(image, over), 40) << "dark " << dark << " ink " << ink.name(QColor::HexArgb).toStdString();
    }
}

TEST_F(MarkdownMathsViewTest, InlineSitsInTheLineAndDisplayCentresOnALineOfItsOwn)
{
    const auto view = typesetView(QStringLiteral("Before $x^2$ and $$\\sum_{i=1}^n i$$ after."));
    // The two formulas may become ready at different times, so the wait is for both.
    ASSERT_TRUE(waitUntil([&] { return view->document()->toPlainText().count(QChar::ObjectReplacementCharacter) == 2; }));
    const QTextDocument& document = *view->document();
    // Display maths in the middle of a paragraph splits it in three: the text before, the formula
    // centred in its own block, and the text after without its leading space.
    ASSERT_EQ(document.blockCount(), 3) << document.toPlainText().toStdString();
    const QTextBlock first = document.begin();
    EXPECT_EQ(first.text(), QStringLiteral("Before \uFFFC and "));
    EXPECT_EQ(first.next().text(), QString(QChar::ObjectReplacementCharacter));
    // The alignment value can carry vertical flags as well; the mask leaves the horizontal part to
    // compare.
    EXPECT_EQ(first.next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(first.next().next().text(), QStringLiteral("after."));
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);

}

// The lowest row of ink in the columns.
int inkBottom(const QImage& image, int left, int right)
{
    // Searching from the bottom up makes the first dark pixel the lowest one. The right column is
    // exclusive, columns outside the image are skipped, and pixels lighter than mid grey do not
    // count. Without any ink the result is -1.
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = std::max(left, 0); x < std::min(right, image.width()); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return y;
    return -1;
}

TEST_F(MarkdownMathsViewTest, InlineFormulaSitsOnTheTextsBaseline)
{
    Appearance::shared().setOverride(false);
    // The letter x has no descender, so the bottom of its ink is the baseline, in the text and in
    // the formula alike.
    const auto view = typesetView(QStringLiteral("xx $x$ xx"));
    ASSERT_TRUE(waitUntil([&] { return drawsFormula(*view); }));
    const QImage image = rendered(*view, Qt::white);
    const QTextLine line = view->document()->begin().layout()->lineAt(0);
    // The document reads x, x, space, formula, space, so the first word ends at cursor position 2
    // and the formula lies between 3 and 4.
    const int text = inkBottom(image, 0, int(line.cursorToX(2)));
    const int formula = inkBottom(image, int(line.cursorToX(3)), int(line.cursorToX(4)));
    // Without this, two empty strips would both give -1 and pass as aligned.
    ASSERT_GE(text, 0);
    EXPECT_NEAR(formula, text, 1);
}

TEST_F(MarkdownMathsViewTest, WideFormulaIsDrawnSmallerToFitItsColumn)
{
    QString sum;
    // Builds x_{0} to x_{19}, which with the closing y makes 21 terms.
    for (int i = 0; i < 20; ++i)
        sum += QStringLiteral("x_{%1} + ").arg(i);
    const auto view = typesetView(QStringLiteral("$$") + sum + QStringLiteral("y$$"));
    ASSERT_TRUE(waitUntil([&] { return drawsFormula(*view); }));
    const int natural = view->naturalWidth();
    // Both widths are above the three-fifths limit, so the formula should shrink until it nearly
    // fills the column.
    for (const int width : {natural * 3 / 4, natural * 9 / 10}) {
        // Called for its effect, not its result: it lays the document out again at this width.
        view->heightForWidth(width);
        const QTextLine line = view->document()->begin().layout()->lineAt(0);
        EXPECT_LE(line.naturalTextWidth(), width);
        EXPECT_GT(line.naturalTextWidth(), width * 0.95);
    }
    // Past three fifths of its size it runs past the column rather than shrink out of reading.
    view->heightForWidth(natural / 4);
    // A formula 1000 wide in a column of 250 stops shrinking at 600 and runs over the edge.
    EXPECT_NEAR(view->document()->begin().layout()->lineAt(0).naturalTextWidth(), natural * 0.6, 2);
}

TEST_F(MarkdownMathsViewTest, CopyGivesTheTeXSource)
{
    const auto view = typesetView(QStringLiteral("Let $x^2$ be \\(y\\).\n\n$$\\frac{a}{b}$$"));
    ASSERT_TRUE(waitUntil([&] { return view->document()->toPlainText().count(QChar::ObjectReplacementCharacter) == 3; }));
    // Each formula comes back with the delimiters it was written with, while the blank line
    // between the paragraphs becomes a single line break.
    const QString source = QStringLiteral("Let $x^2$ be \\(y\\).\n$$\\frac{a}{b}$$");
    EXPECT_EQ(view->toPlainText(), source);
    view->selectAll();
    view->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), source);
    EXPECT_EQ(view->accessibleName(), source);
}

TEST_F(MarkdownMathsViewTest, FormulaThatCannotBeTypesetShowsItsSourceInCodeWithTheReason)
{
    struct Case {
        QString tex;
        QString reason;
    };
    // The first two reasons come from TeX that cannot be read. The third case is 20,001 characters
    // of valid TeX, turned down for its length alone.
    const Case cases[] = {
        {QStringLiteral("\\frac{a"), QStringLiteral("Missing close brace")},
        {QStringLiteral("\\nosuchmacro x"), QStringLiteral("Undefined control sequence \\nosuchmacro")},
        {QStringLiteral("x+").repeated(10000) + u'x', QStringLiteral("Too long to typeset")},
    };
    for (const Case& c : cases) {
        const QString source = u'$' + c.tex + u'$';
        const auto view = typesetView(QStringLiteral("See ") + source + QStringLiteral(" here"));
        // The source is in the document from the start, and the tooltip arrives when typesetting
        // has failed, so its appearance is the signal to go on.
        ASSERT_TRUE(waitUntil([&] { return !formatAtText(*view->document(), c.tex.left(40)).toolTip().isEmpty(); }))
            << c.reason.toStdString();
        const QTextCharFormat shown = formatAtText(*view->document(), c.tex.left(40));
        EXPECT_TRUE(shown.toolTip().contains(c.reason)) << shown.toolTip().toStdString();
        EXPECT_TRUE(shown.fontFixedPitch());
        EXPECT_EQ(view->toPlainText(), QStringLiteral("See ") + source + QStringLiteral(" here"));

        view->show();
        const QTextBlock block = view->document()->begin();
        // "See " takes positions 0 to 3 and the dollar 4, so position 5 is the first character of
        // the TeX.
        const QTextLine line = block.layout()->lineForTextPosition(5);
        const QPoint inside(int(line.cursorToX(5)) + 2, int(line.y() + line.height() / 2));
        EXPECT_TRUE(view->toolTipAt(inside).contains(c.reason)) << c.reason.toStdString() << " at " << inside.x() << "," << inside.y();
        // Sends the event Qt itself would send for a resting pointer, to test the whole way to the
        // tooltip and not just the lookup.
        QHelpEvent help(QEvent::ToolTip, inside, view->mapToGlobal(inside));
        QApplication::sendEvent(view.get(), &help);
        EXPECT_TRUE(QToolTip::text().contains(c.reason)) << QToolTip::text().toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // Clears the text, so the next case cannot pass on this one's tooltip.
        QToolTip::hideText();
    }
}

TEST_F(MarkdownMathsViewTest, TypesetFormulaIsKeptForTheNextView)
{
    // No other test in this suite uses this formula, so the first view really has to wait for it.
    const QString answer = QStringLiteral("Kept $e^{i\\pi} + 1 = 0$ here");
    const auto first = typesetView(answer);
    ASSERT_TRUE(waitUntil([&] { return drawsFormula(*first); }));
    // Made from the kept picture while it is built: nothing waits for the typesetter.
    const auto second = typesetView(answer);
    EXPECT_TRUE(drawsFormula(*second));
    // In the other appearance's colour, from the kept SVG at once.
    Appearance::shared().setOverride(!Appearance::shared().isDark());
    EXPECT_TRUE(drawsFormula(*first));

    // Another size and colour of the same TeX too; the same key twice gives the same picture.
    const MathsKey other{QStringLiteral("e^{i\\pi} + 1 = 0"), false, 10, qRgb(1, 2, 3)};
    const MathsLookup ready = MathsPictures::shared().find(other);
    ASSERT_EQ(ready.state, MathsLookup::State::ready);
    EXPECT_EQ(MathsPictures::shared().find(other).picture, ready.picture);
    // TeX not seen before waits for the typesetter.
    const MathsKey unseen{QStringLiteral("e^{i\\pi} = -1"), false, 10, qRgb(1, 2, 3)};
    // Looking up unknown TeX also starts its typesetting, as nothing else here asks for it; the
    // wait below sees that work through.
    EXPECT_EQ(MathsPictures::shared().find(unseen).state, MathsLookup::State::pending);
    EXPECT_TRUE(waitUntil([&] { return !MathsPictures::shared().isPending(unseen); }));
}

// Searches the process's own memory map, which Linux offers as a file, for the library's name. If
// the file cannot be opened the answer is false.
bool mapped(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// Its own suite, so that under CTest it runs in a process of its own, before any formula.
TEST(MathsEngineLoading, TheEngineLoadsWithTheFirstFormulaOnly)
{
    // Once a formula has been typeset the engine is already loaded, and its absence can no longer
    // be tested in this process.
    if (MathsPictures::started())
        GTEST_SKIP() << "a formula was typeset earlier in this process";
    ASSERT_FALSE(mapped("libQt6Qml.so"));
    // Full of dollar signs but without a formula: a price pair, a code span and escaped dollars
    // must not start the engine.
    const auto prices = typesetView(QStringLiteral("From $5 to $10, `$x$` and \\$y$"));
    EXPECT_FALSE(MathsPictures::started());
    EXPECT_FALSE(mapped("libQt6Qml.so"));
    EXPECT_FALSE(mapped("libkeldra_maths.so"));

    const auto formula = typesetView(QStringLiteral("First $x$"));
    ASSERT_TRUE(waitUntil([&] { return drawsFormula(*formula); }));
    // These also vouch for the checks above: a map that could not be read would make mapped()
    // false here too and fail the test.
    EXPECT_TRUE(mapped("libQt6Qml.so"));
    EXPECT_TRUE(mapped("libkeldra_maths.so"));
}

} // namespace
} // namespace keldra
