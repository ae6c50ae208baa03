/*
 * Opens four kinds of window, types Return and keypad Enter at a named widget in each, and expects
 * no button click and a window that stays open. Every case supplies a function that opens its
 * window and the names to focus, and a fresh window is opened for each name. Clicks are gathered
 * by object name, so a failure tells which button reacted.
 */
#include "launch/views/UpdateWindows.h"
#include "memories/views/MacMemoryShareDialog.h"
#include "notebooks/NotebookRunGate.h"
#include "notebooks/views/NotebookRunGateExplanation.h"
#include "recording/views/CaptureMissingInputsSheet.h"
#include "support/RecordingPasteboard.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

// A shown dialog or popup, and the names of its buttons pressed so far.
struct Shown {
    QWidget* window = nullptr;
    QStringList pressed;

    // Call once `window` is set and its buttons exist, since buttons added later are not watched.
    // The connections point to this Shown, so it must stay where it is while buttons can be
    // clicked.
    void watch()
    {
        for (QPushButton* button : window->findChildren<QPushButton*>())
            QObject::connect(button, &QPushButton::clicked, window, [this, button] { pressed << button->objectName(); });
    }
};

void press(QWidget& target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Sent directly, so it is handled before the call returns. A key press that the target ignores
    // goes on to its parents, which is how a Return reaches a QDialog and clicks its default
    // button.
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&target, &event);
}

// Sheets whose buttons are only pressed: a Return typed wherever the focus stands clicks none of
// them and leaves the window open.
TEST(DialogReturnKeyTest, ReturnPressesNoButtonOfTheseSheets)
{
    QWidget owner;
    owner.show();
    RecordingPasteboard pasteboard;
    UpdateWindows updates{nullptr};
    struct Case {
        const char* name;
        std::function<QWidget*()> open;
        QStringList focused;
    };
    const Case cases[] = {
        {"the missing details of a recording",
         [&] {
             // The sheet is content without a window, so the case puts a dialog around it. Inside
             // a QDialog a QPushButton is auto-default unless told otherwise, and Return would
             // click a focused one.
             auto* dialog = new QDialog(&owner);
             auto* layout = new QVBoxLayout(dialog);
             CaptureSelection selection;
             selection.captureType = QStringLiteral("1-1-notes");
             layout->addWidget(new CaptureMissingInputsSheet(selection, {}, {}, nullptr, [] {}, dialog));
             dialog->open();
             return dialog;
         },
         {QStringLiteral("capture-missing-continue"), QStringLiteral("capture-missing-skip")}},
        {"a found update",
         [&] {
             UpdateItem item;
             item.version = 200;
             item.displayVersion = QStringLiteral("2.0");
             item.releaseNotes = QStringLiteral("Faster imports.");
             updates.showUpdateFound(item, [](bool) {});
             return static_cast<QWidget*>(updates.shown());
         },
         {QStringLiteral("update-release-notes")}},
        {"a memory's share window",
         [&] {
             MacMemoryShareHelper::Content content;
             content.title = QStringLiteral("Weekly sync");
             auto* dialog = new MacMemoryShareDialog(content, pasteboard, &owner);
             dialog->open();
             return dialog;
         },
         {QStringLiteral("memory-share-done"), QStringLiteral("memory-share-dialog")}},
        {"the run gate's repair",
         [&] {
             auto* popover = new QFrame(&owner, Qt::Popup);
             auto* layout = new QVBoxLayout(popover);
             layout->addWidget(new NotebookRunGateExplanation({NotebookRunGate::Kind::needsSetup, 1000, {}}, [] {}, popover));
             popover->show();
             return popover;
         },
         {QStringLiteral("run-gate-repair")}},
    };
    for (const Case& c : cases) {
        for (const QString& name : c.focused) {
            SCOPED_TRACE(std::string(c.name) + ", focus on " + name.toStdString());
            Shown shown{c.open()};
            ASSERT_NE(shown.window, nullptr);
            // A widget gets the keyboard focus only while its window is active.
            QApplication::setActiveWindow(shown.window);
            shown.watch();
            // findChild() searches below the window and not the window itself, so the window's own
            // name is compared first.
            QWidget* focus = shown.window->objectName() == name ? shown.window : shown.window->findChild<QWidget*>(name);
            ASSERT_NE(focus, nullptr);
            focus->setFocus();
            press(*focus, Qt::Key_Return);
            // QDialog treats Enter with the keypad modifier like a plain Return, so both ways to
            // its default button are tried.
            press(*focus, Qt::Key_Enter, Qt::KeypadModifier);
            EXPECT_EQ(shown.pressed, QStringList());
            // Catches a window that closes on Return without any button being clicked.
            EXPECT_TRUE(shown.window->isVisible());
            shown.window->close();
        }
    }
}

} // namespace
} // namespace keldra::test
