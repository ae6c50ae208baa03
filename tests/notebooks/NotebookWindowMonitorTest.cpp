/*
 * Exercises the lookup of a notebook cell by point and the monitor that sees a window's double
 * clicks and Escape before the widgets do. The fixture shows a real window and sends input through
 * its QWindow, so events take Qt's usual route to the child widgets. The monitor's callbacks
 * record into the fixture, and the flag they return for Escape decides whether the key goes on to
 * the focused text.
 */
#include "notebooks/NotebookCellFrames.h"
#include "notebooks/views/NotebookWindowMonitor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace keldra {
namespace {

TEST(NotebookCellFramesTest, HitTestsHoldLeftAndTopEdgesOnly)
{
    NotebookCellFrames frames;
    frames.setFrame("a", QRectF(0, 0, 100, 40));
    frames.setFrame("b", QRectF(0, 40, 100, 60));
    // Setting a frame for a known id replaces it, which is why only two frames are counted below.
    // Frame "b" spans y from 40 up to but not including 100, so (50, 40) hits it and (50, 100)
    // hits nothing.
    frames.setFrame("a", QRectF(0, 0, 100, 30));
    const struct {
        QPointF point;
        std::optional<QString> cell;
    } cases[] = {
        {{0, 0}, QStringLiteral("a")},
        {{50, 29.5}, QStringLiteral("a")},
        {{50, 35}, std::nullopt}, // "a" was replaced by a shorter frame
        {{50, 40}, QStringLiteral("b")},
        {{100, 50}, std::nullopt},
        {{99.9, 99.9}, QStringLiteral("b")},
        {{50, 100}, std::nullopt},
        {{-1, 10}, std::nullopt},
    };
    for (const auto& each : cases)
        EXPECT_EQ(frames.cellAt(each.point), each.cell) << each.point.x() << "," << each.point.y();
    EXPECT_EQ(frames.frames().size(), 2u);
    frames.remove("b");
    EXPECT_EQ(frames.cellAt({50, 50}), std::nullopt);
    // Removing an unknown id must leave the other frames as they are.
    frames.remove("missing");
    EXPECT_EQ(frames.cellAt({1, 1}), QStringLiteral("a"));
}

// A window with a 300 × 200 cell column at (20, 20): a read-only text at its top, an edited text
// below it, and the monitor recording what reaches the notebook.
class NotebookWindowMonitorTest : public ::testing::Test {
protected:
    NotebookWindowMonitorTest()
    {
        window.resize(400, 300);
        column->setGeometry(20, 20, 300, 200);
        rendered->setGeometry(0, 0, 300, 80);
        rendered->setTextInteractionFlags(Qt::TextSelectableByMouse);
        edited->setGeometry(0, 100, 300, 80);
        monitor = new NotebookWindowMonitor(
            column, [this](QPointF point) { clicks.push_back(point); },
            [this] {
                ++escapes;
                return editing;
            });
        // The window has to be shown before any input is sent, because windowHandle() is null
        // until the native window exists.
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        // Runs the event loop briefly so that pending activation events are handled before a test
        // sets focus.
        QTest::qWait(1);
    }

    void doubleClick(QPoint inWindow)
    {
        // The delay sets this double click apart in time from the one before, so that presses of
        // successive calls are not counted together.
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, inWindow, QTest::mouseDoubleClickInterval);
    }

    void press(QWidget& focused, Qt::KeyboardModifiers modifiers = {})
    {
        // Qt hands a window's key events to its focus widget, so focus is set before the key is
        // sent.
        focused.setFocus();
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape, modifiers);
    }

    // Declared first because the initializers below use it as parent. It deletes the column and
    // the texts with it, hence the raw pointers.
    QWidget window;
    QWidget* column = new QWidget(&window);
    QLabel* rendered = new QLabel(QStringLiteral("x = 1"), column);
    QPlainTextEdit* edited = new QPlainTextEdit(QStringLiteral("print(1)"), column);
    NotebookWindowMonitor* monitor = nullptr;
    std::vector<QPointF> clicks;
    int escapes = 0;
    // The Escape callback's answer: true takes the key, false lets it through.
    bool editing = false;
};

TEST_F(NotebookWindowMonitorTest, DoubleClicksOnTheColumnAreReportedOutsideEditedText)
{
    doubleClick({70, 50}); // on the rendered text, which takes clicks itself
    ASSERT_EQ(clicks.size(), 1u);
    // Points are reported relative to the column: (70, 50) in the window less its origin (20, 20)
    // is (50, 30).
    EXPECT_EQ(clicks[0], QPointF(50, 30));

    doubleClick({70, 150}); // in the edited text: a word is selected there instead
    EXPECT_EQ(clicks.size(), 1u);
    edited->setReadOnly(true);
    doubleClick({70, 150});
    EXPECT_EQ(clicks.size(), 2u);

    // Unlike a cell frame, the column counts its bottom edge: 220 - 20 is 200, its full height. At
    // y 221 or x 330 the click is outside.
    doubleClick({70, 220}); // the column's bottom edge
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_EQ(clicks[2], QPointF(50, 200));
    doubleClick({70, 221});
    doubleClick({330, 50});
    EXPECT_EQ(clicks.size(), 3u);

    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, {70, 50}, QTest::mouseDoubleClickInterval);
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, {70, 60}, QTest::mouseDoubleClickInterval);
    EXPECT_EQ(clicks.size(), 3u);
}

// Counts the key events the view itself is sent.
class KeysSeen : public QObject {
public:
    explicit KeysSeen(QWidget& view) { view.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Qt sends ShortcutOverride to the focus widget ahead of KeyPress, so both are counted to
        // show that a taken Escape never arrives in either form. Returning false below keeps the
        // counter from changing delivery.
        count += event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
        return false;
    }
};

TEST_F(NotebookWindowMonitorTest, EscapeIsOfferedFirstAndSwallowedOnlyWhenTaken)
{
    int textViewEscapes = 0;
    // A shortcut on the whole window shows whether an Escape that wasn't taken still reaches
    // ordinary handling.
    auto* counter = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    QObject::connect(counter, &QShortcut::activated, [&] { ++textViewEscapes; });
    const KeysSeen seen(*edited);

    editing = true;
    press(*edited);
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(textViewEscapes, 0);
    EXPECT_EQ(seen.count, 0);

    editing = false;
    press(*edited);
    EXPECT_EQ(escapes, 2);
    EXPECT_EQ(textViewEscapes, 1);

    editing = true;
    // The callback would take the key here, so an unchanged count means it isn't even asked when a
    // modifier is held.
    for (const Qt::KeyboardModifiers held : {Qt::ShiftModifier, Qt::AltModifier, Qt::ControlModifier, Qt::MetaModifier})
        press(*edited, held);
    EXPECT_EQ(escapes, 2);
}

TEST_F(NotebookWindowMonitorTest, OtherWindowsAndAGoneMonitorAreLeftAlone)
{
    editing = true;
    QWidget other;
    auto* field = new QLineEdit(&other);
    other.resize(200, 100);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    field->setFocus();
    QTest::keyClick(other.windowHandle(), Qt::Key_Escape);
    // In the monitored window (150, 50) would lie on the column, so the window has to be told
    // apart, not just the position.
    QTest::mouseDClick(other.windowHandle(), Qt::LeftButton, {}, {150, 50}, QTest::mouseDoubleClickInterval);
    EXPECT_EQ(escapes, 0);
    EXPECT_TRUE(clicks.empty());

    window.activateWindow();
    // Both inputs below reach the handlers while the monitor lives; once it is deleted they must
    // call nothing.
    delete monitor;
    press(*edited);
    doubleClick({70, 50});
    EXPECT_EQ(escapes, 0);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(NotebookWindowMonitorTest, NewHandlersReplaceTheOldOnes)
{
    int latest = 0;
    // The second handler always returns true and so takes the key. One double click and one Escape
    // bring the shared counter to 2.
    monitor->setHandlers([&](QPointF) { ++latest; }, [&] { return ++latest > 0; });
    doubleClick({70, 50});
    press(*edited);
    EXPECT_EQ(latest, 2);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(escapes, 0);
}

} // namespace
} // namespace keldra
