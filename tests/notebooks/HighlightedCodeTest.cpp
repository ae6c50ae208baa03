/*
 * Checks code colouring in its two forms, highlightedCode() returning text with format ranges for
 * read-only boxes and CodeSyntaxHighlighter recolouring a live document, and then the view that
 * replaces a chart that cannot be shown. Expected colours are looked up in CodeTheme by name, so a
 * changed palette does not break the tests. The shared highlighter keeps its theme between calls,
 * and the remote log and appearance override are shared too; the tests that set those two reset
 * them at their end.
 */
#include "notebooks/views/ChartUnavailableView.h"
#include "notebooks/views/HighlightedCode.h"

#include "audio/RecorderEventLog.h"
#include "notebooks/ScreenshotPage.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/CodeSyntaxHighlighter.h"
#include "ui/CodeTheme.h"
#include "ui/MarkdownStyle.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QLabel>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace keldra {
namespace {

const QString pythonSample = QStringLiteral("def total(rows):\n    # add them up\n    return sum(r[\"n\"] for r in rows)\n");

// The colour the highlighted text gives the character at a position; invalid where none is set.
QColor colourAt(const HighlightedText& text, int position)
{
    // Ranges are half open: one that starts at 0 with length 3 covers positions 0 to 2. The first
    // range that covers the position decides.
    for (const QTextLayout::FormatRange& range : text.formats)
        if (position >= range.start && position < range.start + range.length)
            return range.format.foreground().color();
    return {};
}

TEST(HighlightedCodeTest, PlainForEmptyOrUnknownLanguages)
{
    // Case matters in a language's name: the capitalised spellings here count as unknown, while
    // "python" and "markdown" are coloured in the tests below.
    for (const char* language : {"", "Python", "cobol", "Markdown"}) {
        const HighlightedText text = highlightedCode(pythonSample, QString::fromLatin1(language), false);
        EXPECT_EQ(text.text, pythonSample) << language;
        EXPECT_TRUE(text.formats.isEmpty()) << language;
    }
}

TEST(HighlightedCodeTest, AppearanceChoosesTheThemeAndSetsItOnlyOnChange)
{
    CodeHighlighter& highlighter = CodeHighlighter::shared();
    // Puts the shared highlighter in the light theme whatever ran before, so the count taken next
    // starts from a known state.
    highlightedCode(pythonSample, QStringLiteral("python"), false);
    const int before = highlighter.themeChanges();
    const HighlightedText light = highlightedCode(pythonSample, QStringLiteral("python"), false);
    EXPECT_EQ(highlighter.themeChanges(), before);
    EXPECT_EQ(highlighter.theme().name, QStringLiteral("github"));

    const HighlightedText dark = highlightedCode(pythonSample, QStringLiteral("python"), true);
    highlightedCode(pythonSample, QStringLiteral("python"), true);
    // Two dark calls add one change, because the second finds its theme already set.
    EXPECT_EQ(highlighter.themeChanges(), before + 1);
    EXPECT_EQ(highlighter.theme().name, QStringLiteral("atom-one-dark"));
    highlightedCode(pythonSample, QStringLiteral("python"), false);
    EXPECT_EQ(highlighter.themeChanges(), before + 2);

    // "def" is a keyword in each theme's keyword colour; fonts and backgrounds are left to the box.
    EXPECT_EQ(colourAt(light, 0), CodeTheme::named(QStringLiteral("github"))->color(CodeTokenKind::keyword));
    // The dark result was made before the switch back to light and still holds its own colours.
    EXPECT_EQ(colourAt(dark, 0), CodeTheme::named(QStringLiteral("atom-one-dark"))->color(CodeTokenKind::keyword));
    for (const QTextLayout::FormatRange& range : dark.formats) {
        EXPECT_FALSE(range.format.hasProperty(QTextFormat::FontItalic));
        EXPECT_FALSE(range.format.hasProperty(QTextFormat::BackgroundBrush));
    }
    // Every character is coloured, the plain ones in the theme's text colour.
    EXPECT_EQ(colourAt(dark, 3), CodeTheme::named(QStringLiteral("atom-one-dark"))->foreground);
}

// An editor's text in the light theme. A document tells of its changes once it is laid out, as
// every editor's is.
struct HighlightedDocument {
    // The comma expression asks for the layout first, which creates it, and then yields the
    // document's address for the highlighter.
    HighlightedDocument(const QString& language, const QString& text)
        : highlighter((document.documentLayout(), &document), language, QStringLiteral("github"))
    {
        document.setPlainText(text);
    }

    // Must stay above the highlighter: it is then constructed before its address is handed over,
    // and destroyed after the highlighter.
    QTextDocument document;
    CodeSyntaxHighlighter highlighter;
};

TEST(CodeSyntaxHighlighterTest, ColoursLinesInsideAnOpenString)
{
    HighlightedDocument edited(QStringLiteral("python"), QStringLiteral("x = \"\"\"\nif inside\n\"\"\"\nif outside:"));
    QTextDocument& document = edited.document;
    CodeSyntaxHighlighter& highlighter = edited.highlighter;
    const CodeTheme& github = *CodeTheme::named(QStringLiteral("github"));
    const auto colourOfLine = [&document](int line) {
        // The colours sit in the block layout's additional formats, not in the document's own
        // character formats. The first range is enough here because the word of interest starts
        // the line.
        const QList<QTextLayout::FormatRange> formats = document.findBlockByNumber(line).layout()->formats();
        return formats.isEmpty() ? QColor() : formats.first().format.foreground().color();
    };
    EXPECT_EQ(colourOfLine(1), github.color(CodeTokenKind::string));
    EXPECT_EQ(colourOfLine(3), github.color(CodeTokenKind::keyword));

    // Closing the string above recolours the lines below it.
    QTextCursor cursor(document.findBlockByNumber(0));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral("\"\"\""));
    EXPECT_EQ(colourOfLine(1), github.color(CodeTokenKind::keyword));

    // A new theme or language takes effect on the existing text without an edit; an unknown
    // language removes the old colours.
    highlighter.setTheme(QStringLiteral("atom-one-dark"));
    EXPECT_EQ(colourOfLine(1), CodeTheme::named(QStringLiteral("atom-one-dark"))->color(CodeTokenKind::keyword));
    highlighter.setLanguage(QStringLiteral("unknown"));
    EXPECT_TRUE(document.findBlockByNumber(1).layout()->formats().isEmpty());
}

// A Markdown cell's editor: a fence's lines are code until it closes, and strong and emphasis are
// set in bold and italics.
TEST(CodeSyntaxHighlighterTest, ColoursMarkdownFencesHeadingsAndEmphasis)
{
    HighlightedDocument edited(QStringLiteral("markdown"), QStringLiteral("# Results\n```\nif x\n```\n**total** and *share*"));
    const QTextDocument& document = edited.document;
    const CodeTheme& github = *CodeTheme::named(QStringLiteral("github"));
    const auto formatAt = [&document](int line, int column) {
        for (const QTextLayout::FormatRange& range : document.findBlockByNumber(line).layout()->formats())
            if (column >= range.start && column < range.start + range.length)
                return range.format;
        // An empty format for a column that no range covers, so it has neither colour nor weight
        // set.
        return QTextCharFormat();
    };
    EXPECT_EQ(formatAt(0, 2).foreground().color(), github.color(CodeTokenKind::title));
    // Code in a fence that names no language takes the string colour as a whole, so "if" is not a
    // keyword here.
    EXPECT_EQ(formatAt(2, 0).foreground().color(), github.color(CodeTokenKind::string));
    EXPECT_EQ(formatAt(4, 2).fontWeight(), QFont::Bold);
    EXPECT_FALSE(formatAt(4, 2).fontItalic());
    EXPECT_TRUE(formatAt(4, 16).fontItalic());
    EXPECT_FALSE(formatAt(4, 11).hasProperty(QTextFormat::ForegroundBrush));

    // The read-only boxes colour Markdown too, in the box's own font.
    const HighlightedText boxed = highlightedCode(QStringLiteral("# Results"), QStringLiteral("markdown"), false);
    EXPECT_EQ(colourAt(boxed, 0), github.color(CodeTokenKind::title));
}

TEST(ChartUnavailableViewTest, EachAppearanceRecordsOneWarning)
{
    auto log = std::make_shared<test::RecorderEventLog>();
    // Installed before the view exists, so a warning logged during construction would be counted
    // as well.
    RemoteLog::install(log);
    ChartUnavailableView view(QStringLiteral("{\"mark\": \"bar\"}"), QStringLiteral("The chart has no data."));
    view.show();
    QApplication::processEvents();
    view.hide();
    view.show();
    QApplication::processEvents();
    const auto warnings = log->named(QStringLiteral("Chart could not be shown"));
    // Hiding and showing again makes a second appearance of the same view, hence two warnings from
    // one object.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].level, RemoteLog::Level::warning);
    EXPECT_EQ(warnings[0].category, QStringLiteral("Scientific"));
    EXPECT_EQ(warnings[0].fields, (QMap<QString, QString>{{QStringLiteral("reason"), QStringLiteral("The chart has no data.")}}));
    RemoteLog::install(nullptr);

    // The definition starts folded, opens on the disclosure, and outside text stays plain.
    EXPECT_FALSE(view.specText()->isVisible());
    view.specToggle()->click();
    EXPECT_TRUE(view.specText()->isVisible());
    // A QLabel left on automatic detection would render text that looks like markup; the
    // definition and the reason both come from outside the view.
    EXPECT_EQ(view.specText()->textFormat(), Qt::PlainText);
    const auto* reason = view.findChild<QLabel*>(QStringLiteral("chartUnavailableReason"));
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->textFormat(), Qt::PlainText);
}

// A read-only code box as the cell views draw one: the highlighted text in the monospaced face on
// the source background.
QTextBrowser* codeBox(const QString& code, const QString& language, bool dark, QWidget* parent)
{
    auto* box = new QTextBrowser(parent);
    box->setFrameShape(QFrame::NoFrame);
    // The font is set on the box because the highlighted formats bring colours and leave the
    // typeface to it.
    box->setFont(monospacedFont(12));
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, Palette::sourceBackground());
    box->setPalette(palette);
    QTextCursor cursor(box->document());
    // Writes into the box's own document through the cursor. The box belongs to its parent, so
    // callers do not delete it.
    highlightedCode(code, language, dark).write(cursor);
    return box;
}

TEST(HighlightedCodeTest, Screenshots)
{
    const QString sql = QStringLiteral("-- monthly totals\nSELECT region, sum(revenue) AS total\nFROM sales\n"
                                       "WHERE year = 2026 AND note <> 'test'\nGROUP BY region;");
    for (const bool dark : {false, true}) {
        // Has to precede the widgets: codeBox() reads the source background once, while building
        // its palette.
        Appearance::shared().setOverride(dark);
        QWidget page;
        QVBoxLayout* layout = test::screenshotColumn(page);
        layout->setSpacing(12);
        const QString python = QStringLiteral("import pandas as pd\n\n@cache\ndef load(path):\n    \"\"\"Read the sales.\"\"\"\n"
                                              "    frame = pd.read_csv(path)  # every row\n    return frame[frame.total > 1.5e3]\n");
        layout->addWidget(codeBox(python, QStringLiteral("python"), dark, &page));
        layout->addWidget(codeBox(sql, QStringLiteral("sql"), dark, &page));
        auto* fallback = new ChartUnavailableView(QStringLiteral("{\n  \"mark\": \"arc\",\n  \"data\": {\"name\": \"#sales\"}\n}"),
                                                  QStringLiteral("The chart is not in the supported form."), &page);
        layout->addWidget(fallback);
        page.resize(620, 560);
        page.show();
        fallback->specToggle()->click();
        QApplication::processEvents();
        const QImage image = test::takeScreenshot(page, dark ? "highlighted-code-dark" : "highlighted-code-light");
        EXPECT_FALSE(test::isBlank(image));
        // A point 6 pixels in from the right edge at half height, meant to hit the panel's own
        // background and not its text. It is mapped to the page because the image shows the whole
        // page.
        const QPoint panel = fallback->mapTo(&page, QPoint(fallback->width() - 6, fallback->height() / 2));
        EXPECT_EQ(test::hex(image.pixelColor(panel)), test::hex(Palette::warmPanelBackground()));
    }
    // The override is shared by the whole process and would otherwise carry over into later tests.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
