// Whole-block selection: drags, Shift-clicks and keys over a stack of five rows, the copy as
// Markdown and RTF, and the key monitor that takes keys only in its window and never from an edit.

#include "notebooks/BlockDragSelection.h"
#include "notebooks/views/BlockKeyMonitor.h"
#include "notebooks/views/BlockSelectionGestures.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Ids = std::set<QString>;

// Rows b1..b5, 40 points high with 10-point gaps: b1 spans 0-40, b2 50-90, ... b5 200-240.
class BlockDragSelectionTest : public ::testing::Test {
protected:
    // The order and the frames are filled separately, so a test can take a frame away while its id
    // stays in the order.
    BlockDragSelectionTest()
    {
        for (int i = 0; i < 5; ++i) {
            const QString id = QStringLiteral("b%1").arg(i + 1);
            model.order << id;
            model.frames.insert(id, QRectF(0, i * 50, 300, 40));
        }
    }

    // Counts blocks from 1, as the ids do: middle(2) is 1 * 50 + 20 = 70, halfway down the row
    // that spans 50 to 90.
    static qreal middle(int block) { return (block - 1) * 50 + 20; }

    // Sets a selection without going through a drag. A null anchor gives the state in which blocks
    // are selected but none is marked as the start.
    void select(Ids ids, std::optional<QString> anchor)
    {
        model.setSelection({std::move(ids), std::move(anchor)});
    }

    BlockDragSelection model;
};

TEST_F(BlockDragSelectionTest, BlockAtAPositionIsTheSpanningOrNearestBuiltRow)
{
    // The gap between b1 and b2 runs from 40 to 50. At 44 the distances are 4 and 6, so b1 wins;
    // at 45 both are 5 and the upper row is taken; at 46 b2 is nearer. Positions above or below
    // the stack go to the row at that end.
    const std::vector<std::pair<qreal, QString>> cases = {
        {-30, "b1"}, {0, "b1"}, {40, "b1"}, {44, "b1"}, {45, "b1"}, {46, "b2"}, {120, "b3"}, {500, "b5"}};
    for (const auto& [y, id] : cases)
        EXPECT_EQ(model.blockId(y), std::optional<QString>(id)) << y;

    // Rows without frames are skipped; with none at all there is no block.
    model.frames.remove(QStringLiteral("b1"));
    // b1 is still in the order but has no frame, so 0 goes to the nearest row that has one.
    EXPECT_EQ(model.blockId(0), std::optional<QString>("b2"));
    model.frames.clear();
    EXPECT_EQ(model.blockId(0), std::nullopt);
}

TEST_F(BlockDragSelectionTest, DragsSelectTheRunBetweenStartAndPointer)
{
    // Counts the signals, which tells a selection left alone from one that was set again to the
    // same blocks.
    QSignalSpy changes(&model, &BlockDragSelection::selectionChanged);
    // 75 is still inside b2. A drag that has not yet left its start block selects nothing, and the
    // count of 1 below shows that it emits no change either.
    model.dragChanged(middle(2), middle(2) + 5);
    EXPECT_TRUE(model.selection().selected.empty());
    model.dragChanged(middle(2), middle(4));
    EXPECT_EQ(model.selection(), (BlockSelection{{"b2", "b3", "b4"}, "b2"}));
    // 173 lies in b4 as 170 did, so the run is the same and no second signal may follow.
    model.dragChanged(middle(2), middle(4) + 3);
    EXPECT_EQ(changes.count(), 1);
    // The run is rebuilt from the start block each time: b3 and b4 drop out, and b2 stays the
    // anchor although it is now the lower end.
    model.dragChanged(middle(2), middle(1));
    EXPECT_EQ(model.selection(), (BlockSelection{{"b1", "b2"}, "b2"}));
    // Back in the start block after crossing: the start block alone.
    model.dragChanged(middle(2), middle(2));
    EXPECT_EQ(model.selection(), (BlockSelection{{"b2"}, "b2"}));
    // Ending a drag keeps its selection. It also makes the next dragChanged count as the first of
    // a new drag.
    model.dragEnded();
    EXPECT_EQ(model.selection(), (BlockSelection{{"b2"}, "b2"}));

    // A new drag empties the selection at its first change, even inside one block.
    model.dragChanged(middle(4), middle(4) + 4);
    EXPECT_TRUE(model.selection().selected.empty());
    // Without this end the drag further down would continue the present one, and would not empty
    // the selection as a first change does.
    model.dragEnded();

    // Over rows that reported no frames nothing is found, but a selection is still emptied.
    select({"b1"}, "b1");
    model.frames.clear();
    model.dragChanged(10, 200);
    EXPECT_EQ(model.selection(), BlockSelection{});
}

TEST_F(BlockDragSelectionTest, ClicksExtendWithShiftAndOtherwiseClear)
{
    // A Shift-click needs a start to extend from, and an empty selection offers none.
    model.click(middle(3), true);
    EXPECT_TRUE(model.selection().selected.empty()) << "Shift-click with nothing selected";
    model.click(middle(3), false);
    EXPECT_TRUE(model.selection().selected.empty()) << "a plain click never selects";

    select({"b2"}, "b2");
    model.click(middle(4), true);
    EXPECT_EQ(model.selection(), (BlockSelection{{"b2", "b3", "b4"}, "b2"}));
    // In the gap between b4 and b5 nearer b5; exactly halfway the upper one.
    model.click(197, true);
    EXPECT_EQ(model.selection(), (BlockSelection{{"b2", "b3", "b4", "b5"}, "b2"}));
    // 195 is 5 from both rows. b5 is dropped again because a Shift-click rebuilds the run from the
    // anchor instead of adding to what is selected.
    model.click(195, true);
    EXPECT_EQ(model.selection(), (BlockSelection{{"b2", "b3", "b4"}, "b2"}));
    // Without an anchor a selected block is the start.
    select({"b5"}, std::nullopt);
    // The selected b5 serves as the start and is the anchor afterwards, so later Shift-clicks have
    // a fixed end again.
    model.click(middle(4), true);
    EXPECT_EQ(model.selection(), (BlockSelection{{"b4", "b5"}, "b5"}));
    model.click(middle(1), false);
    EXPECT_EQ(model.selection(), BlockSelection{});
}

TEST_F(BlockDragSelectionTest, KeysTakenOnlyWithASelection)
{
    // Counted over the whole table, where Ctrl+C with a selection is the one case that may copy.
    int copies = 0;
    model.copy = [&] { ++copies; };
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        // True when the key is left for others to handle. handleKey returns this value, while
        // takes returns its opposite.
        bool passes;
        BlockSelection after;
    };
    const BlockSelection one{{"b3"}, "b3"};
    // Selecting everything puts the anchor on the first block, whatever the anchor was before.
    const BlockSelection all{{"b1", "b2", "b3", "b4", "b5"}, "b1"};
    const std::vector<Case> cases = {
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, false, all},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, false, one},
        {"Ctrl+Shift+C", Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, true, one},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, true, one},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, false, {}},
        {"Alt+Escape", Qt::Key_Escape, Qt::AltModifier, false, {}},
        {"Ctrl+Escape", Qt::Key_Escape, Qt::ControlModifier, true, one},
        {"C", Qt::Key_C, Qt::NoModifier, true, one},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs twice, first with nothing selected, where even Ctrl+A must pass, and then
        // with b3 selected.
        model.setSelection({});
        EXPECT_TRUE(model.handleKey(c.key, c.modifiers)) << "nothing selected passes";
        model.setSelection(one);
        // Asked before handleKey, which may empty the selection, as Escape does, and so change the
        // answer.
        EXPECT_EQ(model.takes(c.key, c.modifiers), !c.passes);
        EXPECT_EQ(model.handleKey(c.key, c.modifiers), c.passes);
        EXPECT_EQ(model.selection(), c.after);
    }
    EXPECT_EQ(copies, 1);
}

TEST_F(BlockDragSelectionTest, CopyPutsSelectedSourcesInDocumentOrder)
{
    // The sources have line breaks at their edges to show the trimming: those around "# Title "
    // go, but the space after the word stays. A blank line then joins the blocks.
    const std::vector<DocumentBlock> blocks = {
        {"b1", DocumentBlock::Prose{}, "\n# Title \n\n"},
        {"b2", DocumentBlock::Prose{}, "skipped"},
        {"b3", DocumentBlock::Prose{}, "Some **bold** {braces}\n"},
    };
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));

    // b3 is the anchor, yet b1 must come first in the copy.
    select({"b3", "b1"}, "b3");
    model.copySelectedBlocks(blocks);
    // The clipboard owns this object, so it may not be used after the next setText below.
    const QMimeData* copied = clipboard->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->text(), QStringLiteral("# Title \n\nSome **bold** {braces}"));
    const QByteArray rtf = copied->data(QStringLiteral("text/rtf"));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    // Braces open and close groups in RTF, so those in the text need a backslash to appear as
    // characters.
    EXPECT_TRUE(rtf.contains("\\{braces\\}"));

    // Only stale ids: the clipboard keeps what it had.
    clipboard->setText(QStringLiteral("before"));
    // An id that matches no block yields no source, and an empty copy would wipe out what the user
    // had there.
    select({"gone"}, "gone");
    model.copySelectedBlocks(blocks);
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
}

TEST_F(BlockDragSelectionTest, MonitorTakesKeysOfItsWindowOutsideEdits)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* column = new QWidget(&window);
    // A plain QWidget accepts no keyboard focus by default, and the column needs it to receive the
    // keys below.
    column->setFocusPolicy(Qt::StrongFocus);
    auto* field = new QLineEdit(&window);
    layout->addWidget(column);
    layout->addWidget(field);
    // Declared after the window, so it is destroyed before the widgets it was given.
    BlockKeyMonitor monitor(&model, column);
    int shortcuts = 0;
    // Stands for anything else in the window that wants Escape: it fires only when the monitor
    // lets the key go on.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    QObject::connect(escape, &QShortcut::activated, [&] { ++shortcuts; });
    const BlockSelection one{{"b2"}, "b2"};
    model.setSelection(one);
    {
        // Lives in its own scope so that it is gone before the window under test is activated.
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        QTest::keyClick(&other, Qt::Key_Escape);
        EXPECT_EQ(model.selection(), one) << "another window's key";
    }
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(model.selection(), one) << "a text field being edited";
    // The Escape typed in the field may have fired the shortcut, so the count starts afresh for
    // the column.
    shortcuts = 0;

    column->setFocus();
    QTest::keyClick(column, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(model.selection().selected.size(), 5u);
    QTest::keyClick(column, Qt::Key_Escape);
    EXPECT_EQ(model.selection(), BlockSelection{});
    EXPECT_EQ(shortcuts, 0) << "a taken key reaches no shortcut";
    // With nothing selected Escape goes on to the window.
    QTest::keyClick(column, Qt::Key_Escape);
    EXPECT_EQ(shortcuts, 1);
}

TEST_F(BlockDragSelectionTest, GesturesFeedDragsAndShiftClicks)
{
    QWidget column;
    column.resize(300, 240);
    auto* inner = new QWidget(&column);
    // Lies over b3, so its own y of 20 is the column's 120. Positions from a child must be
    // converted before the model sees them.
    inner->setGeometry(0, 100, 300, 40);
    BlockSelectionGestures gestures(&column, &model);
    column.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));

    // The press goes to the column, the move and release to the child. Unconverted, the child's 20
    // would mean b1 and the run would be b1 to b2.
    QTest::mousePress(&column, Qt::LeftButton, {}, QPoint(20, middle(2)));
    QTest::mouseMove(inner, QPoint(20, 20));
    QTest::mouseRelease(inner, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(model.selection(), (BlockSelection{{"b2", "b3"}, "b2"}));

    // The anchor left by the drag is still b2, so the click at 220 extends from there.
    QTest::mouseClick(&column, Qt::LeftButton, Qt::ShiftModifier, QPoint(200, middle(5)));
    EXPECT_EQ(model.selection(), (BlockSelection{{"b2", "b3", "b4", "b5"}, "b2"}));
    // A plain click clears the selection also when a child widget receives it.
    QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(model.selection(), BlockSelection{});
}

} // namespace
} // namespace keldra
