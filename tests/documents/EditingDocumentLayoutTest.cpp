// The editing layout against Qt's own on the same text: every paragraph and line in the same place,
// after each kind of edit, at two resolutions, for a text laid out in steps, with the same hits and
// the same pixels.

#include "documents/MarkdownRichText.h"
#include "documents/RichTextFormats.h"
#include "documents/views/EditingDocumentLayout.h"
#include "documents/views/HRTextObject.h"
#include "documents/views/MacRichTextEditor.h"
#include "support/RunTask.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <functional>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Compares the editing layout with Qt's own by keeping the same text in two documents and making
// each change in both. LayoutPair owns the documents, edits() lists changes that are replayed in
// order on the text the earlier ones left, and expectSameGeometry compares the result paragraph by
// paragraph. Long texts are laid out in steps by the editing layout, so those tests wait until its
// document size matches before comparing everything. Other tests compare hits and drawn images,
// and the last one checks which layout the editor uses as it becomes editable or read-only.
const QString sampleMarkdown = QStringLiteral(
    "# A heading of the first level\n"
    "A body paragraph long enough to wrap over several lines at the width these tests lay it out "
    "in, with **bold**, *italic* and `code` words.\n"
    "\n"
    "## A second-level heading\n"
    "- A list item that is long enough to wrap onto a second line under its own marker\n"
    "- A short item\n"
    "1. A numbered item\n"
    "> A quotation that also runs long enough to take more than one line of the page\n"
    "```\n"
    "code\twith a tab\n"
    "```\n"
    "---\n"
    "| Name | Value |\n"
    "| --- | --- |\n"
    "Averyveryverylongwordwithoutanyspacewhatsoeverthatcannotfitonasinglelineofthepageatall\n"
    "### A third-level heading\n"
    "\n"
    "The last paragraph.");

// An image answering a resolution: Qt's layout scales margins, indents and line distances by the
// device's resolution against the screen's.
QImage deviceAt(int dpi)
{
    // One pixel is enough, since only the resolution is read from this image.
    QImage image(1, 1, QImage::Format_ARGB32);
    // An image stores whole dots per metre: 96 dpi is 3779.5 and becomes 3780, 144 dpi is 5669.3
    // and becomes 5669.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

// The same text twice: once laid out by Qt's layout, once by the editing layout.
class LayoutPair {
public:
    // The device is kept by pointer in both layouts, so it has to outlive the pair. Null leaves
    // the layouts without a device of their own to take a resolution from.
    LayoutPair(const QString& markdown, QPaintDevice* device, qreal width = 320)
    {
        // Has to come before the loop, which sets device and handler on whatever layout the
        // document has by then. The document owns the layout from here on.
        ours_.setDocumentLayout(new EditingDocumentLayout(&ours_, device));
        for (QTextDocument* document : {&qt_, &ours_}) {
            // Device, rule handler and width are in place before the text is written, so the text
            // is laid out with them from the start.
            document->documentLayout()->setPaintDevice(device);
            document->documentLayout()->registerHandler(
                RichTextFormats::ruleObjectType, new HRTextObject(document));
            document->setTextWidth(width);
            MarkdownRichText::write(*document, markdown, false);
        }
    }

    QTextDocument& qt() { return qt_; }
    QTextDocument& ours() { return ours_; }

    // A new width lays the whole text out again: the editing layout a step at a time.
    void setWidth(qreal width)
    {
        qt_.setTextWidth(width);
        ours_.setTextWidth(width);
    }

    // Runs the change once per document, each time with a new cursor at position 0. The change
    // must take the document and its positions from that cursor, never from captured ones.
    void edit(const std::function<void(QTextCursor&)>& change)
    {
        for (QTextDocument* document : {&qt_, &ours_}) {
            QTextCursor cursor(document);
            change(cursor);
        }
    }

private:
    // Is never given a layout, so Qt creates its default one when it is first asked for.
    QTextDocument qt_;
    QTextDocument ours_;
};

// Compares the lines as the layouts left them in the paragraph. The counts are asserted first
// because the loop reads both sides by one index; a mismatch ends this paragraph only, and the
// caller goes on with the next.
void expectSameLines(const QTextLayout& qt, const QTextLayout& ours, int blockNumber)
{
    ASSERT_EQ(qt.lineCount(), ours.lineCount()) << "paragraph " << blockNumber;
    for (int i = 0; i < qt.lineCount(); ++i) {
        const QTextLine a = qt.lineAt(i);
        const QTextLine b = ours.lineAt(i);
        EXPECT_EQ(a.position(), b.position()) << "paragraph " << blockNumber << " line " << i;
        EXPECT_EQ(a.textStart(), b.textStart()) << "paragraph " << blockNumber << " line " << i;
        EXPECT_EQ(a.textLength(), b.textLength()) << "paragraph " << blockNumber << " line " << i;
        EXPECT_EQ(a.width(), b.width()) << "paragraph " << blockNumber << " line " << i;
    }
}

// Walks both documents in step, which needs equal paragraph counts, as only the first iterator is
// tested for its end.
void expectSameGeometry(LayoutPair& pair)
{
    QTextDocument& qt = pair.qt();
    QTextDocument& ours = pair.ours();
    ASSERT_EQ(qt.blockCount(), ours.blockCount());
    QTextBlock b = ours.begin();
    for (QTextBlock a = qt.begin(); a.isValid(); a = a.next(), b = b.next()) {
        // Qt's layout finishes its work up to a paragraph when asked for its rectangle, so this
        // comes before the position and lines are read from the paragraph directly.
        const QRectF expected = qt.documentLayout()->blockBoundingRect(a);
        EXPECT_EQ(expected, ours.documentLayout()->blockBoundingRect(b)) << "paragraph " << a.blockNumber();
        EXPECT_EQ(a.layout()->position(), b.layout()->position()) << "paragraph " << a.blockNumber();
        expectSameLines(*a.layout(), *b.layout(), a.blockNumber());
    }
    // The totals are compared as well, since they take in the document's margins and the space
    // after the last paragraph.
    EXPECT_EQ(qt.documentLayout()->documentSize(), ours.documentLayout()->documentSize());
    EXPECT_EQ(qt.documentLayout()->frameBoundingRect(qt.rootFrame()),
        ours.documentLayout()->frameBoundingRect(ours.rootFrame()));
}

// Looks the paragraph up in the document as it is now, so the same number can mean another
// paragraph after an edit. A number past the end gives an invalid block at position 0, and with it
// a place in the first paragraph.
int positionOf(QTextDocument& document, int blockNumber, int offset)
{
    return document.findBlockByNumber(blockNumber).position() + offset;
}

struct Edit {
    const char* name;
    std::function<void(QTextCursor&)> change;
};

// Built once and shared. The order matters twice: paragraph numbers count on the edits before, and
// the undo at the end takes back whatever came last. The hit test also picks the right-to-left
// edit by its index, 6.
const std::vector<Edit>& edits()
{
    static const std::vector<Edit> list {
        {"a letter typed mid-paragraph",
            [](QTextCursor& c) {
                c.setPosition(positionOf(*c.document(), 1, 20));
                c.insertText(QStringLiteral("x"));
            }},
        {"words that wrap onto a new line",
            [](QTextCursor& c) {
                c.setPosition(positionOf(*c.document(), 5, 5));
                c.insertText(QStringLiteral(" and some more words that surely need another line"));
            }},
        {"a paragraph split in two",
            [](QTextCursor& c) {
                c.setPosition(positionOf(*c.document(), 1, 30));
                c.insertBlock();
            }},
        {"two paragraphs joined",
            [](QTextCursor& c) {
                // The selection runs from paragraph 3 into paragraph 5, so paragraph 4 disappears
                // whole and the rests of the other two become one: two paragraphs fewer.
                c.setPosition(positionOf(*c.document(), 3, 4));
                c.setPosition(positionOf(*c.document(), 5, 2), QTextCursor::KeepAnchor);
                c.removeSelectedText();
            }},
        {"several paragraphs pasted",
            [](QTextCursor& c) {
                c.setPosition(positionOf(*c.document(), 6, 0));
                // A line feed in inserted text starts a new paragraph. The three here add three
                // paragraphs, and the old one follows after the last.
                c.insertText(QStringLiteral("one\ntwo, which is a longer line that wraps at the width\nthree\n"));
            }},
        {"a paragraph's margins and indent changed",
            [](QTextCursor& c) {
                c.setPosition(positionOf(*c.document(), 8, 0));
                QTextBlockFormat format;
                format.setTopMargin(30);
                format.setBottomMargin(3);
                format.setIndent(2);
                format.setTextIndent(12);
                // Merging changes just the properties set above and leaves the paragraph's others
                // as they were.
                c.mergeBlockFormat(format);
            }},
        {"a paragraph turned right to left",
            [](QTextCursor& c) {
                c.setPosition(positionOf(*c.document(), 2, 0));
                // Long enough to wrap, so that lines after the first are placed from the right as
                // well.
                c.insertText(QString::fromUtf8("שלום עולם, זו פסקה שנכתבת מימין לשמאל וארוכה דיה כדי לשבור שורה"));
                QTextBlockFormat format;
                format.setLayoutDirection(Qt::RightToLeft);
                c.mergeBlockFormat(format);
            }},
        {"the last paragraph emptied",
            [](QTextCursor& c) {
                c.movePosition(QTextCursor::End);
                // Selects back to the start of the paragraph without its separator, so the
                // paragraph stays and is empty, and an empty paragraph still has a height.
                c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
                c.removeSelectedText();
            }},
        {"the first paragraph's text replaced",
            [](QTextCursor& c) {
                // The new cursor stands at position 0, so this selects the first paragraph's text
                // and nothing else.
                c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                c.insertText(QStringLiteral("New start"));
            }},
        {"the last edit undone", [](QTextCursor& c) { c.document()->undo(); }},
    };
    return list;
}

TEST(EditingDocumentLayoutTest, PlacesEveryLineAsQtsLayoutDoesBeforeAndAfterEachEdit)
{
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        // Declared before the pair, which holds a pointer to it.
        QImage device = deviceAt(dpi);
        LayoutPair pair(sampleMarkdown, &device);
        expectSameGeometry(pair);
        for (const Edit& edit : edits()) {
            SCOPED_TRACE(edit.name);
            pair.edit(edit.change);
            expectSameGeometry(pair);
        }
        // After all the edits a narrower page breaks the lines anew, which shows that nothing from
        // the old width is left behind.
        pair.setWidth(250);
        expectSameGeometry(pair);
    }
}

TEST(EditingDocumentLayoutTest, ALongTextIsLaidOutInStepsAndAnyParagraphAnswersAtOnce)
{
    QStringList lines;
    // Each seventh line is a heading, so paragraph heights differ and a position cannot come out
    // right by multiplying.
    for (int i = 0; i < 3000; ++i)
        lines.append(i % 7 == 0 ? QStringLiteral("## Section %1").arg(i)
                                : QStringLiteral("Paragraph %1 with enough words to wrap at the width.").arg(i));
    LayoutPair pair(lines.join(u'\n'), nullptr);
    // Different from the 320 the pair starts with, as an unchanged width would not start a new
    // layout.
    pair.setWidth(300);
    QTextDocument& ours = pair.ours();
    const QSizeF whole = pair.qt().documentLayout()->documentSize();
    // Just after the change only part of the text has been laid out, so the height is still short
    // of the whole.
    EXPECT_LT(ours.documentLayout()->documentSize().height(), whole.height());

    const QTextBlock last = ours.lastBlock();
    // No events have been handled since the width changed, so the later steps cannot have run: the
    // answer has to come from laying out on request.
    EXPECT_EQ(pair.qt().documentLayout()->blockBoundingRect(pair.qt().lastBlock()),
        ours.documentLayout()->blockBoundingRect(last));
    // Handles events until the remaining steps have brought the size to its final value.
    EXPECT_TRUE(test::waitUntil([&] { return ours.documentLayout()->documentSize() == whole; }));
    expectSameGeometry(pair);

    // With the steps done, an edit in the middle is compared straight away, without another wait.
    pair.edit([](QTextCursor& c) {
        c.setPosition(positionOf(*c.document(), 1500, 3));
        c.insertBlock();
        c.insertText(QStringLiteral("A new paragraph in the middle"));
    });
    expectSameGeometry(pair);
}

TEST(EditingDocumentLayoutTest, AnEditBeforeTheStepsReachItsParagraphIsLaidOutWithThem)
{
    QStringList lines;
    for (int i = 0; i < 2000; ++i)
        lines.append(QStringLiteral("Paragraph %1 of a long text.").arg(i));
    LayoutPair pair(lines.join(u'\n'), nullptr);
    pair.setWidth(300);
    // Far beyond the first step, and again straddling the steps' progress.
    pair.edit([](QTextCursor& c) {
        // Paragraph 1900 of 2000 is edited while the steps are still at the beginning, and the
        // line feed adds a paragraph there.
        c.setPosition(positionOf(*c.document(), 1900, 2));
        c.insertText(QStringLiteral("typed\nwith a new paragraph"));
    });
    pair.edit([](QTextCursor& c) {
        // Removes everything from paragraph 10 into paragraph 1200, so the text the steps were
        // working through largely vanishes under them.
        c.setPosition(positionOf(*c.document(), 10, 0));
        c.setPosition(positionOf(*c.document(), 1200, 4), QTextCursor::KeepAnchor);
        c.removeSelectedText();
    });
    // Qt's own layout leaves some paragraphs of such an edit without lines (and undrawn) until
    // the text is laid out again: the reference is the text laid out afresh.
    pair.qt().setTextWidth(301);
    // Setting the width it already has would do nothing, hence the way through 301 to have the
    // text laid out afresh at 300.
    pair.qt().setTextWidth(300);
    const QSizeF whole = pair.qt().documentLayout()->documentSize();
    // The size settles only when the steps are through; comparing paragraphs comes after that.
    EXPECT_TRUE(test::waitUntil([&] { return pair.ours().documentLayout()->documentSize() == whole; }));
    expectSameGeometry(pair);
}

TEST(EditingDocumentLayoutTest, PointsHitTheSamePositions)
{
    LayoutPair pair(sampleMarkdown, nullptr);
    // The right-to-left edit, so that hits are also tried where text runs from the other side.
    pair.edit(edits()[6].change);
    const QSizeF size = pair.qt().documentLayout()->documentSize();
    // Starts 10 outside the document and ends up to 20 beyond it, as points off the text need the
    // same answer too.
    for (qreal y = -10; y < size.height() + 20; y += 3.5) {
        for (qreal x = -10; x < size.width() + 20; x += 17) {
            // An exact hit gives -1 where there is no text, a fuzzy one gives the nearest
            // position, so the two take different ways through the layout.
            for (const Qt::HitTestAccuracy accuracy : {Qt::FuzzyHit, Qt::ExactHit}) {
                EXPECT_EQ(pair.qt().documentLayout()->hitTest({x, y}, accuracy),
                    pair.ours().documentLayout()->hitTest({x, y}, accuracy))
                    << "at " << x << ", " << y << (accuracy == Qt::ExactHit ? " exact" : " fuzzy");
            }
        }
    }
}

// Draws the whole document at its own size. The white fill is needed because a new image's pixels
// are undefined and the layout paints no page behind the text.
QImage drawn(QTextDocument& document, const QAbstractTextDocumentLayout::PaintContext& context)
{
    const QSize size = document.documentLayout()->documentSize().toSize();
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    document.documentLayout()->draw(&painter, context);
    return image;
}

TEST(EditingDocumentLayoutTest, DrawsTheSamePixelsWithSelectionsAndTheCursor)
{
    LayoutPair pair(sampleMarkdown, nullptr);
    for (const bool clipped : {false, true}) {
        SCOPED_TRACE(clipped);
        QList<QImage> images;
        // Each document gets a context of its own, because a selection's cursor belongs to one
        // document.
        for (QTextDocument* document : {&pair.qt(), &pair.ours()}) {
            QAbstractTextDocumentLayout::PaintContext context;
            context.cursorPosition = positionOf(*document, 4, 6);
            QAbstractTextDocumentLayout::Selection selection;
            selection.cursor = QTextCursor(document);
            selection.cursor.setPosition(positionOf(*document, 1, 10));
            // Spans paragraphs 1 to 5, so that the selection covers a partial start, whole
            // paragraphs and a partial end.
            selection.cursor.setPosition(positionOf(*document, 5, 3), QTextCursor::KeepAnchor);
            selection.format.setBackground(Qt::blue);
            selection.format.setForeground(Qt::white);
            QAbstractTextDocumentLayout::Selection line;
            line.cursor = QTextCursor(document);
            line.cursor.setPosition(positionOf(*document, 7, 2));
            line.format.setBackground(Qt::yellow);
            // This cursor selects no characters; the property makes the colour fill the full width
            // of the line it stands in.
            line.format.setProperty(QTextFormat::FullWidthSelection, true);
            context.selections = {selection, line};
            // Without a clip everything is drawn. The clipped round starts at 60 and ends at 210,
            // so paragraphs outside that band can be skipped but those at its edges cannot.
            if (clipped)
                context.clip = QRectF(0, 60, 300, 150);
            images.append(drawn(*document, context));
        }
        // Image equality covers the size as well as the pixels.
        EXPECT_EQ(images[0], images[1]);
    }
}

// An input method's text being composed is laid out in its paragraph and the cursor drawn in it.
TEST(EditingDocumentLayoutTest, ComposedTextTakesItsPlaceAndCursorAsInQtsLayout)
{
    LayoutPair pair(sampleMarkdown, nullptr);
    for (QTextDocument* document : {&pair.qt(), &pair.ours()}) {
        const QTextBlock block = document->findBlockByNumber(1);
        block.layout()->setPreeditArea(12, QStringLiteral("composed words long enough to wrap onto another line"));
        // Composed text is held by the paragraph's layout and not by the document, so the document
        // sees no change by itself and has to be told to lay the paragraph out again.
        document->markContentsDirty(block.position(), block.length());
    }
    expectSameGeometry(pair);
    QList<QImage> images;
    for (QTextDocument* document : {&pair.qt(), &pair.ours()}) {
        QAbstractTextDocumentLayout::PaintContext context;
        // The text control's way of placing the cursor 3 characters into the composed text.
        context.cursorPosition = -(3 + 2);
        images.append(drawn(*document, context));
    }
    EXPECT_EQ(images[0], images[1]);
    EXPECT_EQ(pair.qt().documentLayout()->hitTest({200, 40}, Qt::FuzzyHit),
        pair.ours().documentLayout()->hitTest({200, 40}, Qt::FuzzyHit));
}

TEST(EditingDocumentLayoutTest, TheEditorEditsWithItAndReadsGridsWithQtsLayout)
{
    MacRichTextEditor::Options options;
    options.isEditable = true;
    MacRichTextEditor editor(QStringLiteral("Intro\n| A | B |\n| --- | --- |\n| 1 | 2 |"), options);
    editor.resize(500, 300);
    editor.show();
    // Asks the document anew on each call, because switching between editing and reading replaces
    // the layout. The cast gives null for any other layout.
    const auto editing = [&] { return qobject_cast<EditingDocumentLayout*>(editor.document()->documentLayout()); };
    EXPECT_NE(editing(), nullptr);
    // While editing, the grid stays plain paragraphs. A table in a document is a frame, so the
    // single child frame in reading mode below is the grid.
    EXPECT_TRUE(editor.document()->rootFrame()->childFrames().isEmpty());

    editor.setEditable(false);
    EXPECT_EQ(editing(), nullptr);
    EXPECT_EQ(editor.document()->rootFrame()->childFrames().size(), 1);

    editor.setEditable(true);
    ASSERT_NE(editing(), nullptr);
    QString published;
    QObject::connect(&editor, &MacRichTextEditor::markdownChanged, [&](const QString& text) { published = text; });
    QTextCursor cursor = editor.textCursor();
    // "Intro" has five characters, so this is the end of the first paragraph. The cursor is a copy
    // and has no effect until it is set back.
    cursor.setPosition(5);
    editor.setTextCursor(cursor);
    QTest::keyClicks(&editor, QStringLiteral(" typed"));
    // The line feed right after the typed word shows that the typing stayed within the first
    // paragraph.
    EXPECT_TRUE(published.startsWith(QStringLiteral("Intro typed\n")));
    // The caret stands where the layout placed the text it follows.
    const QRect caret = editor.cursorRect();
    const QTextBlock first = editor.document()->firstBlock();
    const QRectF block = editor.document()->documentLayout()->blockBoundingRect(first);
    // The caret is given in viewport coordinates and the paragraph in the document's, so the
    // scroll offset is added. Half the height as tolerance means anywhere within the paragraph.
    EXPECT_NEAR(caret.center().y() + editor.verticalScrollBar()->value(), block.center().y(), block.height() / 2);
}

} // namespace
} // namespace keldra
