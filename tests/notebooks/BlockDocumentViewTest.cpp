// A Markdown document as a scrolling stack of blocks: built off the main thread from the newest
// text, rows built only near the visible part, whole-block selection with its bar, and the copy
// buttons of the document and of each row.

#include "notebooks/BlockDragSelection.h"
#include "notebooks/views/BlockContent.h"
#include "notebooks/views/BlockDocumentView.h"
#include "notebooks/views/BlockFoldHeader.h"
#include "notebooks/views/BlockRow.h"
#include "notebooks/views/BlockSelectionBar.h"
#include "notebooks/views/BlockStack.h"
#include "notebooks/views/CodeBlockView.h"
#include "notebooks/views/DataBlockView.h"

#include "ScreenshotPage.h"
#include "support/MouseEvents.h"
#include "support/RecordingPasteboard.h"
#include "support/RunTask.h"
#include "ui/LazyColumn.h"
#include "ui/MotionPreference.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::waitUntil;

// Upper limit for waiting on a build that runs off the main thread, whose end is not tied to any
// number of event loop passes.
constexpr auto buildWait = std::chrono::seconds(10);

// The blank line between the parts makes each one a block of its own: a count of 2 gives
// "Paragraph 0", an empty line, then "Paragraph 1".
QString paragraphs(int count, const QString& word = QStringLiteral("Paragraph"))
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << word + u' ' + QString::number(i);
    return parts.join(QStringLiteral("\n\n"));
}

// A stack shown at a size, with its queued layouts done.
struct ShownStack {
    // Parses right here, so tests using this struct need no wait for a build. The blocks and the
    // Markdown are passed separately and must come from the same text.
    ShownStack(const QString& markdown, QSize size, std::function<void(const QString&)> onAsk = nullptr)
        : stack(BlockDocument::fromMarkdown(markdown), markdown, std::move(onAsk), std::nullopt, &pasteboard)
    {
        // The size is set before showing, so the first layout already decides with the test's
        // height which rows are near the visible part.
        stack.resize(size);
        stack.show();
        settle();
    }

    // Handling one queued layout can queue another, so a single pass may not be enough. Static,
    // because tests without a ShownStack use it too.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    // Ids in document order, including those of blocks whose rows are not built.
    QStringList ids() const { return stack.dragSelection().order; }
    // The stack gives null for a row that is not built; the remaining ids keep document order.
    QStringList built() const
    {
        QStringList keys;
        for (const QString& id : ids())
            if (stack.row(id))
                keys << id;
        return keys;
    }

    // Declared before the stack, which receives its address: members are built in this order and
    // destroyed in reverse, so the pasteboard outlives its user.
    test::RecordingPasteboard pasteboard;
    BlockStack stack;
};

TEST(BlockDocumentViewTest, NothingIsParsedBeforeTheViewIsFirstShown)
{
    // The first text has two blocks and the replacement one, so the block count below also tells
    // which text was built.
    BlockDocumentView view(QStringLiteral("One\n\nTwo"), nullptr);
    view.setContent(QStringLiteral("Three"));
    EXPECT_EQ(view.buildsStarted(), 0) << "a text set before the view shows is only kept";

    view.show();
    // The count rises within show() itself, before the event loop runs; the blocks arrive later,
    // hence the wait that follows.
    EXPECT_EQ(view.buildsStarted(), 1) << "the first show builds the latest text";
    ASSERT_TRUE(waitUntil([&] { return view.stack()->document().blocks.size() == 1; }, buildWait));
    EXPECT_EQ(view.stack()->document().blocks[0].source, QStringLiteral("Three"));

    view.hide();
    view.setContent(QStringLiteral("Four"));
    EXPECT_EQ(view.buildsStarted(), 2) << "once shown, a new text builds even while hidden";
    view.show();
    EXPECT_EQ(view.buildsStarted(), 2) << "showing again builds nothing new";
}

TEST(BlockDocumentViewTest, BuildsOnceForEachTextAndEndsWithTheNewest)
{
    BlockDocumentView view(QStringLiteral("One\n\nTwo"), nullptr);
    view.show();
    // The stack exists from the start and stays empty until the result is delivered, so callers
    // may use stack() right after show().
    EXPECT_TRUE(view.stack()->document().blocks.empty()) << "no blocks before the first build ends";
    ASSERT_TRUE(waitUntil([&] { return view.stack()->document().blocks.size() == 2; }, buildWait));
    EXPECT_EQ(view.buildsStarted(), 1);

    // Texts are compared by content: this is a new string equal to the current one.
    view.setContent(QStringLiteral("One\n\nTwo"));
    EXPECT_EQ(view.buildsStarted(), 1) << "the same text starts no build";

    // The long text is followed at once by a short one, so the newer build may well finish first;
    // a late result for the 400 paragraphs must then be dropped.
    view.setContent(paragraphs(400));
    view.setContent(QStringLiteral("Last"));
    // One build for the first text plus one for each of the two changes: a build that is already
    // outdated still counts as started.
    EXPECT_EQ(view.buildsStarted(), 3);
    ASSERT_TRUE(waitUntil([&] { return view.stack()->markdown() == QStringLiteral("Last"); }, buildWait));
    // Whatever order the builds end in, the older text's blocks never replace the newer ones.
    QTest::qWait(200);
    // Checked again after the extra wait, since a late older result would only show up now.
    ASSERT_EQ(view.stack()->document().blocks.size(), 1u);
    EXPECT_EQ(view.stack()->document().blocks[0].source, QStringLiteral("Last"));
}

TEST(BlockStackTest, OnlyRowsNearTheVisiblePartAreBuiltAndReportFrames)
{
    ShownStack shown(paragraphs(300), QSize(700, 500));
    const QStringList built = shown.built();
    ASSERT_FALSE(built.isEmpty());
    // A loose bound: it separates building near rows from building all 300 without fixing how far
    // beyond the visible part the stack goes.
    EXPECT_LT(built.size(), 100) << "far rows are not built";
    EXPECT_EQ(built.first(), shown.ids().first());
    // Compared as sets, because the order of the keys in frames does not matter here.
    EXPECT_EQ(QSet<QString>(built.cbegin(), built.cend()),
              QSet<QString>(shown.stack.dragSelection().frames.keyBegin(), shown.stack.dragSelection().frames.keyEnd()))
        << "only built rows report frames";

    QScrollBar* bar = shown.stack.column()->verticalScrollBar();
    // Building rows near the bottom can change the scroll range, so each pass goes to the current
    // maximum again. The loop stops once the last row exists, and after 20 passes at most.
    for (int i = 0; i < 20 && !shown.stack.row(shown.ids().last()); ++i) {
        bar->setValue(bar->maximum());
        ShownStack::settle();
    }
    EXPECT_NE(shown.stack.row(shown.ids().last()), nullptr) << "the last row is built at the bottom";
    EXPECT_TRUE(shown.stack.dragSelection().frames.contains(shown.ids().last()));
}

TEST(BlockStackTest, AWidePaneKeepsTheColumnAt860PointsCentred)
{
    ShownStack shown(QStringLiteral("Alpha\n\nBeta"), QSize(1400, 600));
    QWidget* column = shown.stack.column()->column();
    EXPECT_EQ(column->width(), BlockStack::columnWidth);
    const int viewport = shown.stack.column()->viewport()->width();
    // The pane is wider than the column, and the space left over is split evenly between the two
    // sides.
    EXPECT_EQ(column->x(), (viewport - BlockStack::columnWidth) / 2);
    BlockRow* row = shown.stack.row(shown.ids().first());
    ASSERT_NE(row, nullptr);
    // The content's geometry is relative to its row; adding the row's position gives column
    // coordinates.
    const QRect content = row->content()->geometry().translated(row->pos());
    EXPECT_EQ(content.left(), 24);
    // The 860-point column less 24 on each side is 812. The toolbar's room is taken out of that
    // width, so it is added back before comparing.
    EXPECT_EQ(content.width() + BlockRow::toolbarRoom, 812) << "blocks are 812 points wide, the toolbar's room in them";
    BlockRow* second = shown.stack.row(shown.ids().at(1));
    // Measured from the lower edge of the first content to the top of the second, both mapped to
    // the column. Top plus height is used because QRect::bottom() is one less.
    const int gap = second->content()->mapTo(column, QPoint()).y() - (row->content()->mapTo(column, QPoint()).y()
                                                                      + row->content()->height());
    EXPECT_EQ(gap, BlockStack::blockSpacing);
}

TEST(BlockStackTest, TheSelectionBarCountsCopiesAndClears)
{
    ShownStack shown(QStringLiteral("A\n\nB\n\nC"), QSize(700, 500));
    BlockSelectionBar* bar = shown.stack.selectionBar();
    BlockDragSelection& selection = shown.stack.dragSelection();
    EXPECT_FALSE(bar->isVisible()) << "no bar without a selection";

    // The first part is the set of selected ids, the second the anchor.
    selection.setSelection({{shown.ids()[0]}, shown.ids()[0]});
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->countLabel()->text(), QStringLiteral("1 block selected"));
    EXPECT_TRUE(shown.stack.row(shown.ids()[0])->selected());
    EXPECT_FALSE(shown.stack.row(shown.ids()[1])->selected());

    bar->copyButton()->click();
    EXPECT_EQ(bar->copyButton()->text(), QStringLiteral("Copied"));
    // A changed selection ends the "Copied" feedback, which would otherwise seem to cover a block
    // that was not copied.
    selection.setSelection({{shown.ids()[0], shown.ids()[2]}, shown.ids()[0]});
    EXPECT_EQ(bar->countLabel()->text(), QStringLiteral("2 blocks selected"));
    EXPECT_EQ(bar->copyButton()->text(), QStringLiteral("Copy")) << "the count changed";

    // Clearing has to reach three places: the selection itself, the bar, and the mark on each row.
    bar->clearButton()->click();
    EXPECT_TRUE(selection.selection().selected.empty());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(shown.stack.row(shown.ids()[0])->selected());
}

TEST(BlockStackTest, DraggingAcrossRowsSelectsThem)
{
    ShownStack shown(QStringLiteral("A\n\nB\n\nC\n\nD"), QSize(700, 600));
    // Gives a point at the vertical centre of a row. Frames are in column coordinates, the same as
    // the events below. A row that is not built has no frame, and value() would then return an
    // empty rectangle, so all four rows have to fit the pane.
    const auto middle = [&](int index) {
        const QRectF frame = shown.stack.dragSelection().frames.value(shown.ids()[index]);
        return QPointF(100, frame.center().y());
    };
    QWidget& column = *shown.stack.column()->column();
    // The events go to the column and not to the row under the pointer, since one drag spans
    // several rows.
    test::sendMouse(column, QEvent::MouseButtonPress, middle(1));
    test::sendMouse(column, QEvent::MouseMove, middle(2));
    test::sendMouse(column, QEvent::MouseMove, middle(3));
    test::sendMouse(column, QEvent::MouseButtonRelease, middle(3));
    const BlockSelection& selection = shown.stack.dragSelection().selection();
    // Pressed on B and released on D, so B, C and D are selected and A is left out; the anchor
    // stays where the press was.
    EXPECT_EQ(selection.selected, (std::set<QString>{shown.ids()[1], shown.ids()[2], shown.ids()[3]}));
    EXPECT_EQ(selection.anchor, shown.ids()[1]);
    EXPECT_EQ(shown.stack.selectionBar()->countLabel()->text(), QStringLiteral("3 blocks selected"));
}

TEST(BlockStackTest, TheWholeDocumentCopyPutsTheMarkdownAsItIs)
{
    // The leading newline and the trailing blank line belong to no block, so joining the block
    // sources would lose them. The copy has to come from the stored Markdown.
    const QString markdown = QStringLiteral("\n# Title\n\nSome *text*\n\n");
    ShownStack shown(markdown, QSize(700, 500));
    QToolButton* copy = shown.stack.copyButton();
    EXPECT_EQ(copy->text(), QStringLiteral("Copy as Markdown"));
    EXPECT_EQ(copy->toolTip(), QStringLiteral("Copy the whole document as Markdown"));
    copy->click();
    ASSERT_EQ(shown.pasteboard.copies.size(), 1u);
    EXPECT_EQ(shown.pasteboard.copies[0], (PasteboardContents{markdown, std::nullopt})) << "plain text, nothing else";
    EXPECT_EQ(copy->text(), QStringLiteral("Copied"));

    // The feedback depends on the text and not on the call: setting an equal document keeps it,
    // the empty one below resets it.
    shown.stack.setDocument(shown.stack.document(), markdown);
    EXPECT_EQ(copy->text(), QStringLiteral("Copied")) << "the same Markdown keeps the feedback";
    shown.stack.setDocument(BlockDocument::empty(), QString());
    EXPECT_EQ(copy->text(), QStringLiteral("Copy as Markdown"));
    // Copying an empty document still writes to the pasteboard, replacing what was there with an
    // empty text.
    copy->click();
    EXPECT_EQ(shown.pasteboard.copies.back().plainText, QString()) << "an empty document copies an empty text";
}

TEST(BlockStackTest, ANewTextKeepsOnlySelectedBlocksThatRemain)
{
    ShownStack shown(QStringLiteral("A\n\nB\n\nC"), QSize(700, 500));
    const QStringList before = shown.ids();
    // Selects A and C with C as the anchor, so the edit below removes one selected block, and the
    // anchor with it.
    shown.stack.dragSelection().setSelection({{before[0], before[2]}, before[2]});
    // The first block stays as it was; the others move or change, so their ids change.
    const QString edited = QStringLiteral("A\n\nB2");
    // Ids hold index and hash: A is still at 0 with the same source and keeps its id, while B2
    // hashes differently and C is gone.
    shown.stack.setDocument(BlockDocument::fromMarkdown(edited), edited);
    const BlockSelection& selection = shown.stack.dragSelection().selection();
    EXPECT_EQ(selection.selected, std::set<QString>{before[0]});
    // The anchor is dropped, not moved to the block that is still selected.
    EXPECT_EQ(selection.anchor, std::nullopt) << "the anchor's block went away";
    EXPECT_EQ(shown.stack.selectionBar()->countLabel()->text(), QStringLiteral("1 block selected"));
}

TEST(BlockStackTest, KeptRowsStayInPlaceWithTheirFolds)
{
    const QString markdown = QStringLiteral("```python\nx = 1\n```\n\nProse");
    ShownStack shown(markdown, QSize(700, 500));
    // Text added at the end leaves the index and the source of the code block alone, so its id
    // stays valid after the edit.
    const QString codeId = shown.ids()[0];
    BlockRow* row = shown.stack.row(codeId);
    auto* code = qobject_cast<CodeBlockView*>(row->content()->view());
    ASSERT_NE(code, nullptr);
    // Opens the fold, a state that lives in the view and not in the document, so a rebuilt row
    // would lose it.
    code->header()->click();
    const QString edited = markdown + QStringLiteral("\n\nMore");
    shown.stack.setDocument(BlockDocument::fromMarkdown(edited), edited);
    ShownStack::settle();
    // Pointers are compared on purpose: an equal but newly created row would not prove that the
    // old one was kept.
    EXPECT_EQ(shown.stack.row(codeId), row);
    EXPECT_EQ(row->content()->view(), code);
    EXPECT_TRUE(code->header()->expanded());
}

TEST(BlockRowTest, TheHoverToolbarCopiesAndAsks)
{
    // Made by hand without parsing; the id is only a label here and does not follow the hash of
    // the source.
    DocumentBlock block{QStringLiteral("0-a"), DocumentBlock::Prose{}, QStringLiteral("Some **prose**")};
    test::RecordingPasteboard pasteboard;
    BlockRow quiet(block, nullptr, false, true, std::nullopt, pasteboard);
    EXPECT_EQ(quiet.askButton(), nullptr) << "no ask handler, only the copy button";

    QStringList asked;
    // The handler holds a reference to the list, which is declared first and so outlives the row.
    BlockRow row(block, [&asked](const QString& text) { asked << text; }, false, true, std::nullopt, pasteboard);
    row.resize(600, 80);
    row.show();
    EXPECT_FALSE(row.toolbar()->isVisible());
    // The toolbar appears on an enter event, sent by hand so that the test does not depend on the
    // real pointer.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(&row, &enter);
    ASSERT_TRUE(row.toolbar()->isVisible());
    // QRect::right() is left plus width minus one, so the last column of a row 600 wide is 599,
    // and the highlight's right margin is taken off that.
    EXPECT_EQ(row.toolbar()->geometry().right(), row.width() - 1 - BlockRow::highlightReach.right());
    EXPECT_EQ(row.copyButton()->toolTip(), QStringLiteral("Copy block"));
    EXPECT_EQ(row.askButton()->accessibleName(), QStringLiteral("Ask about this"));

    row.copyButton()->click();
    // The block's Markdown is copied with its ** marks, not the text as displayed; asking passes
    // on the same source.
    EXPECT_EQ(pasteboard.copies.back(), (PasteboardContents{block.source, std::nullopt}));
    EXPECT_TRUE(row.copied());
    row.askButton()->click();
    EXPECT_EQ(asked, QStringList{block.source});

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&row, &leave);
    EXPECT_FALSE(row.toolbar()->isVisible());
    EXPECT_FALSE(row.copied()) << "leaving ends the copied mark";
}

TEST(BlockDocumentViewTest, ScreenshotsOfEveryKindOfBlockWithASelection)
{
    // Makes seven blocks: heading, paragraph, code, data, chart, math and closing paragraph. The
    // chart refers to the data fence by its name, signups.
    const QString markdown = QStringLiteral(
        "# Weekly signups\n\nSignups rose in **March** after the pricing change.\n\n"
        "```python\nimport pandas as pd\nweekly = df.resample('W').sum()\n```\n\n"
        "```data {#signups source=signups.csv}\nweek,count\n1,120\n2,135\n3,160\n4,190\n```\n\n"
        "```vega-lite {caption=\"Signups per week\"}\n"
        R"({"data":{"name":"signups"},"mark":"line","encoding":{"x":{"field":"week","type":"quantitative"},)"
        R"("y":{"field":"count","type":"quantitative"}}})"
        "\n```\n\n"
        "```math\n\\bar{x} = \\frac{1}{n}\\sum_i x_i\n```\n\n"
        "The mean above is taken over the four weeks.\n");
    // Declared before the page, which owns the view, so the view is destroyed while the pasteboard
    // still exists.
    test::RecordingPasteboard pasteboard;
    // Unfolded blocks fade in; the picture shows them as they end.
    MotionPreference::shared().setOverride(true);
    QWidget page;
    // Has to run before page.layout() is used below, because a plain QWidget has no layout of its
    // own.
    test::screenshotColumn(page)->setContentsMargins(0, 0, 0, 0);
    auto* view = new BlockDocumentView(markdown, [](const QString&) {}, &pasteboard, &page);
    page.layout()->addWidget(view);
    page.resize(900, 1100);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return view->stack()->document().blocks.size() == 7; }, buildWait));
    ShownStack::settle();
    BlockStack& stack = *view->stack();
    const QStringList ids = stack.dragSelection().order;
    // Rows are used for every id, so the page is made tall enough for all seven to be built.
    // Blocks without a fold header are skipped.
    for (const QString& id : ids)
        if (auto* fold = stack.row(id)->content()->findChild<BlockFoldHeader*>())
            fold->click();
    stack.dragSelection().setSelection({{ids[1], ids[2]}, ids[1]});
    // Unfolding changes row heights, so the queued layouts must finish before the picture is
    // taken.
    ShownStack::settle();
    ASSERT_TRUE(stack.selectionBar()->isVisible());
    test::screenshotsLightAndDark(page, QStringLiteral("block-document"));
    // The override sits in a shared object, so it is removed for tests that run later in the same
    // process.
    MotionPreference::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
