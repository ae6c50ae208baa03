/*
 * Opens the rename dialog over a small owner widget and checks what it shows, what it exposes to
 * assistive tools, and how each way of closing it ends. OpenDialog does the setup and collects
 * what the dialog reports: edited text through a callback and the result code through the finished
 * signal. Keys and clicks are delivered synchronously, so results can be read straight after them.
 */
#include "support/Screenshot.h"
#include "ui/NameEditDialog.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Object names by which the tests find the child widgets. The heading and the Cancel button have
// no entry; they are looked up by the dialog's name plus a suffix, as in "rename-dialog-cancel".
const NameEditDialogNames names{QStringLiteral("rename-dialog"), QStringLiteral("rename-field"),
                                QStringLiteral("rename-accept")};

struct OpenDialog {
    QWidget owner;
    QString edited = QStringLiteral("untouched");
    // Becomes null when the dialog is deleted, which is how the last test sees that it deletes
    // itself.
    QPointer<QDialog> dialog;
    // Stays unset until the dialog finishes, so a dialog still open can't be mistaken for a
    // rejected one, whose code is 0.
    std::optional<int> result;

    OpenDialog()
    {
        auto* message = new QLabel(QStringLiteral("Enter a new name for this memory."));
        dialog = makeNameEditDialog(&owner, names, QStringLiteral("Rename Memory"), message,
                                    QStringLiteral("Weekly sync with the design team"), QStringLiteral("Title"),
                                    [this](const QString& text) { edited = text; });
        QObject::connect(dialog, &QDialog::finished, &owner, [this](int code) { result = code; });
        owner.show();
        // Unlike exec(), open() returns at once, so the test can go on to send keys and clicks.
        dialog->open();
    }
    // Looks the field up on each call and dereferences it directly, so it may be used only while
    // the dialog exists.
    QLineEdit& field() const { return *dialog->findChild<QLineEdit*>(names.field); }
    QPushButton& button(const QString& name) const { return *dialog->findChild<QPushButton*>(name); }
    void press(QWidget& target, Qt::Key key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
    }
};

QString accessibleName(QObject& object)
{
    // Asks the accessibility interface and not the widget's property, so a name Qt derives itself,
    // such as a button's from its label, counts too.
    return QAccessible::queryAccessibleInterface(&object)->text(QAccessible::Name);
}

TEST(NameEditDialogTest, OpensWithTheTitleSelectedInAFieldWideEnoughForIt)
{
    OpenDialog open;
    QLineEdit& field = open.field();
    EXPECT_EQ(field.text(), "Weekly sync with the design team");
    EXPECT_EQ(field.selectedText(), field.text()) << "typing replaces the old title";
    EXPECT_EQ(field.placeholderText(), "Title");
    // The dialog's own focusWidget() is asked because it doesn't depend on the test's window being
    // the active one.
    EXPECT_EQ(open.dialog->focusWidget(), &field) << "the field takes the keys when the dialog shows";
    // The 20 pixels leave room beyond the bare text for the field's frame and margins.
    EXPECT_GE(field.width(), field.fontMetrics().horizontalAdvance(field.text()) + 20)
        << "the whole title shows without scrolling";
    EXPECT_EQ(open.dialog->findChild<QLabel*>(QStringLiteral("rename-dialog-heading"))->text(), "Rename Memory");

    EXPECT_EQ(accessibleName(*open.dialog), "Rename Memory");
    EXPECT_EQ(open.dialog->accessibleDescription(), "Enter a new name for this memory.");
    EXPECT_EQ(accessibleName(field), "Title");
    EXPECT_EQ(accessibleName(open.button(QStringLiteral("rename-accept"))), "Rename");
    EXPECT_EQ(accessibleName(open.button(QStringLiteral("rename-dialog-cancel"))), "Cancel");
    EXPECT_TRUE(open.button(QStringLiteral("rename-accept")).isDefault());
    test::saveScreenshot(*open.dialog, QStringLiteral("rename-dialog"));
}

// Each way out of the dialog: the buttons and the keys, with an edit before.
TEST(NameEditDialogTest, ReturnAndRenameAcceptEscapeAndCancelReject)
{
    struct Case {
        const char* name;
        std::function<void(OpenDialog&)> close;
        int result;
    };
    const Case cases[] = {
        {"Return in the field", [](OpenDialog& open) { open.press(open.field(), Qt::Key_Return); }, QDialog::Accepted},
        {"Rename", [](OpenDialog& open) { open.button(QStringLiteral("rename-accept")).click(); }, QDialog::Accepted},
        {"Escape", [](OpenDialog& open) { open.press(open.field(), Qt::Key_Escape); }, QDialog::Rejected},
        {"Cancel", [](OpenDialog& open) { open.button(QStringLiteral("rename-dialog-cancel")).click(); },
         QDialog::Rejected},
    };
    for (const Case& c : cases) {
        OpenDialog open;
        open.field().setText(QStringLiteral("Design sync"));
        // The callback runs on the change of text, before any closing, so Cancel and Escape also
        // come after a reported edit. The result code is what tells them from an accepted name.
        EXPECT_EQ(open.edited, "Design sync") << c.name;
        c.close(open);
        EXPECT_EQ(open.result, c.result) << c.name;
        // Deferred deletion normally waits for the event loop, which isn't running here, so the
        // pending deletions are carried out by hand.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(open.dialog.isNull()) << c.name << ": the dialog deletes itself";
    }
}

} // namespace
} // namespace keldra
