#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/InlineMarkdownText.h"
#include "ui/MarkdownStyle.h"
#include "ui/Palette.h"

#include <QTextBlock>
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
    for (QTextBlock block = view.styledText().begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            result.push_back({it.fragment().text(), it.fragment().charFormat()});
    return result;
}

// The format of the run that is exactly the text, else of the first run that contains it.
QTextCharFormat formatOf(const InlineMarkdownText& view, const QString& text)
{
    for (const bool exact : {true, false})
        for (const Run& run : runs(view))
            if (exact ? run.text == text : run.text.contains(text))
                return run.format;
    ADD_FAILURE() << "no run " << text.toStdString();
    return {};
}

InlineMarkdownText::Inputs inputs(const QString& text, bool charter, QFont::Weight weight = QFont::Normal)
{
    return {text, 15, weight, Palette::shared()[34], charter, std::nullopt, 0};
}

void expectFont(const QFont& actual, const QFont& expected)
{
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
    EXPECT_EQ(view.styledText().blockCount(), 1);
    EXPECT_EQ(formatOf(view, "b").fontWeight(), QFont::DemiBold);
}

TEST(InlineMarkdownTextTest, LinksKeepTheirTargetAndEmptyTextIsEmpty)
{
    const InlineMarkdownText linked(inputs("see [docs](https://example.com/d)", false));
    EXPECT_EQ(formatOf(linked, "docs").anchorHref(), "https://example.com/d");
    const InlineMarkdownText empty(inputs("", true));
    EXPECT_TRUE(empty.styledText().isEmpty());
}

TEST(InlineMarkdownTextTest, LineLimitCutsTheHeight)
{
    const QString text = "one\ntwo\nthree\nfour";
    InlineMarkdownText::Inputs limited = inputs(text, false);
    const InlineMarkdownText full(limited);
    limited.lineLimit = 2;
    const InlineMarkdownText cut(limited);
    EXPECT_LT(cut.heightForWidth(300), full.heightForWidth(300));
    EXPECT_GT(cut.heightForWidth(300), full.heightForWidth(300) / 4);
}

TEST(InlineMarkdownTextTest, Screenshots)
{
    test::LightAndDark shots;
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        QWidget page;
        page.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(new InlineMarkdownText(inputs("**Bold** and *soft* with `code`, ~~gone~~ and [a link](https://example.com)", true)));
        layout->addWidget(new InlineMarkdownText(inputs("System **strong** *soft* text\nsecond line kept", false)));
        page.resize(420, 120);
        shots.of(dark) = test::takeScreenshot(page, dark ? "inline-markdown-dark" : "inline-markdown-light");
    }
    EXPECT_TRUE(test::drawnInLightAndDark(shots));
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
