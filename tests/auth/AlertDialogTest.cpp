/*
 * Opens a real message box for each row of a table, clicks one of its buttons and records which
 * callbacks ran and in what order. The click, the posted events and the deferred deletion are
 * driven by hand, so the state between these steps can be checked.
 */
#include "auth/views/AlertDialog.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace keldra {
namespace {

// Compares the whole button text and gives null when none matches.
QAbstractButton* buttonTitled(QMessageBox& box, const QString& title)
{
    for (QAbstractButton* button : box.buttons())
        if (button->text() == title)
            return button;
    return nullptr;
}

// The callbacks run after Qt is done closing the box, the action before the dismissal; an action
// that takes the alert's parent away (a sign-out rebuilding the window) ends the dismissal with it.
TEST(AlertDialogTest, CallbacksRunAfterTheBoxClosesAndNotForAParentTheActionDeleted)
{
    // The last column is the exact expected sequence, so a missing, extra or swapped callback
    // fails the row.
    const struct {
        const char* button;
        bool actionDeletesParent;
        std::vector<QString> ran;
    } cases[] = {
        {"Remove", false, {"action", "dismiss"}},
        {"Cancel", false, {"dismiss"}},
        {"Remove", true, {"action"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.button) + (row.actionDeletesParent ? ", the action deletes the parent" : ""));
        auto parent = std::make_unique<QWidget>();
        std::vector<QString> ran;
        // A QPointer turns null when the box is destroyed, whether by itself or together with its
        // parent.
        QPointer<QMessageBox> box = AlertDialog::open(
            parent.get(), {.objectName = QStringLiteral("alert"),
                           .title = QStringLiteral("Remove it?"),
                           .message = QStringLiteral("It goes for good."),
                           .action = QStringLiteral("Remove"),
                           .onAction =
                               [&] {
                                   ran.push_back(QStringLiteral("action"));
                                   if (row.actionDeletesParent)
                                       parent.reset();
                               },
                           .onDismiss = [&] { ran.push_back(QStringLiteral("dismiss")); }});
        ASSERT_TRUE(box);
        QAbstractButton* button = buttonTitled(*box, QLatin1String(row.button));
        ASSERT_TRUE(button);
        button->click();
        EXPECT_TRUE(ran.empty()) << "nothing runs while Qt closes the box";
        QCoreApplication::processEvents();
        // processEvents() does not handle deferred deletions posted at this level, so they are
        // delivered explicitly before the box is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ran, row.ran);
        EXPECT_FALSE(box) << "the box deleted itself";
        EXPECT_EQ(parent == nullptr, row.actionDeletesParent);
    }
}

} // namespace
} // namespace keldra
