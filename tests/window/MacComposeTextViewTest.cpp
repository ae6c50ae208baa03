/*
 * Drives a compose text field with synthetic key events and checks what it writes back to its
 * host, and how often. The fixture gives the view closures over its own text, height and counters,
 * so a test acts as the user by sending keys, or as the host by changing the text and calling
 * refresh(). The height is measured some time after the text changes, so a test calls settle()
 * before it reads the height.
 */
#include "support/RunTask.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/MacComposeTextView.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace keldra {
namespace {

class MacComposeTextViewTest : public ::testing::Test {
protected:
    MacComposeTextViewTest()
        : view_(Binding<QString>{[this] { return text_; },
                    [this](QString value) {
                        ++textWrites_;
                        text_ = std::move(value);
                    }},
              Binding<double>{[this] { return height_; },
                  [this](double value) {
                      ++heightWrites_;
                      height_ = value;
                  }},
              Fonts::named(QStringLiteral("Charter-Roman"), 15), Palette::shared()[Palette::Entry::primaryText], 44, 400,
              [this] { ++returns_; })
    {
        view_.resize(300, 44);
        view_.show();
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(&view_, &down);
    }

    // Lets the pending measurement run.
    void settle()
    {
        // A wait that gives up fails the test but returns only from this helper; the calling test
        // runs on.
        ASSERT_TRUE(test::waitUntil([this] { return !view_.isHeightUpdateScheduled(); }));
    }

    QString text_;
    double height_ = 44;
    int textWrites_ = 0;
    int heightWrites_ = 0;
    int returns_ = 0;
    // Declared last, because its bindings capture this and use the members above: they are set up
    // before the view is built and outlive it when the fixture is destroyed.
    MacComposeTextView view_;
};

TEST_F(MacComposeTextViewTest, ReturnRunsTheActionAndShiftReturnBreaksTheLine)
{
    // The event carries a carriage return as its text, so an empty field afterwards shows the
    // press was consumed and not typed as well.
    press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(returns_, 1);
    EXPECT_EQ(text_, "");
    EXPECT_EQ(view_.toPlainText(), "");
    press(Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"));
    EXPECT_EQ(returns_, 2);

    press(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    press(Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
    press(Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    // Alt breaks the line just as Shift does, and the count of returns stays at 2.
    press(Qt::Key_Return, Qt::AltModifier, QStringLiteral("\r"));
    press(Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    EXPECT_EQ(returns_, 2);
    EXPECT_EQ(text_, "a\nb\nc");
}

TEST_F(MacComposeTextViewTest, TypingWritesTheBindingOnceAndNeverWritesBack)
{
    press(Qt::Key_H, Qt::NoModifier, QStringLiteral("h"));
    press(Qt::Key_I, Qt::NoModifier, QStringLiteral("i"));
    EXPECT_EQ(textWrites_, 2);
    EXPECT_EQ(text_, "hi");
    EXPECT_EQ(view_.textCursor().position(), 2);
    view_.refresh();
    EXPECT_EQ(textWrites_, 2);
    EXPECT_EQ(view_.textCursor().position(), 2);
}

TEST_F(MacComposeTextViewTest, HostTextReplacesTheFieldAndKeepsTheCaretWithinIt)
{
    text_ = QStringLiteral("a longer message");
    view_.refresh();
    EXPECT_EQ(view_.toPlainText(), "a longer message");
    view_.moveCursor(QTextCursor::End);

    text_ = QStringLiteral("short");
    view_.refresh();
    EXPECT_EQ(view_.toPlainText(), "short");
    // The caret stood at 16, the end of the longer text, and is pulled back to 5, the end of
    // "short".
    EXPECT_EQ(view_.textCursor().position(), 5);

    QTextCursor cursor = view_.textCursor();
    cursor.setPosition(2);
    view_.setTextCursor(cursor);
    // The host's text has not changed, so this refresh must leave the caret at 2 and not send it
    // to the end.
    view_.refresh();
    EXPECT_EQ(view_.textCursor().position(), 2);
    // Copying the host's text into the field is not a user edit.
    EXPECT_EQ(textWrites_, 0);
}

TEST_F(MacComposeTextViewTest, HeightGrowsWithTheLinesWithinTheLimitsAndIsMeasuredOncePerPass)
{
    settle();
    EXPECT_EQ(height_, 44);
    // The empty field measures 44, which the host already has, so nothing is written.
    EXPECT_EQ(heightWrites_, 0);

    text_ = QStringLiteral("1\n2\n3\n4");
    view_.refresh();
    view_.refresh();
    view_.refresh();
    EXPECT_TRUE(view_.isHeightUpdateScheduled());
    settle();
    EXPECT_EQ(heightWrites_, 1);
    EXPECT_GT(height_, 44);
    EXPECT_LT(height_, 400);
    const double fourLines = height_;
    view_.refresh();
    settle();
    EXPECT_EQ(heightWrites_, 1);

    // Two hundred line breaks measure far beyond 400, so the upper limit is what gets written.
    text_ = QString(QStringLiteral("line\n")).repeated(200);
    view_.refresh();
    settle();
    EXPECT_EQ(height_, 400);

    text_.clear();
    view_.refresh();
    settle();
    EXPECT_EQ(height_, 44);
    EXPECT_GT(fourLines, 44);
}

TEST_F(MacComposeTextViewTest, APendingMeasurementDiesWithTheField)
{
    // The height binding reads 0 and the lower limit is 44, so a measurement that did run would
    // have a new value to write and would raise the counter.
    auto* field = new MacComposeTextView(Binding<QString>{[] { return QStringLiteral("x"); }, [](QString) {}},
        Binding<double>{[] { return 0.0; }, [this](double) { ++heightWrites_; }}, QFont(), Color(), 44, 400, {});
    EXPECT_TRUE(field->isHeightUpdateScheduled());
    delete field;
    // This watches the fixture's own view, not the deleted field; the processEvents() call after
    // it gives anything the deleted field left queued a chance to run.
    settle();
    QCoreApplication::processEvents();
    EXPECT_EQ(heightWrites_, 0);
}

} // namespace
} // namespace keldra
