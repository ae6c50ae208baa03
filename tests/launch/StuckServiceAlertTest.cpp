/*
 * Checks the alert shown when codebase access does not stop, both its wording and the choice that
 * each way of closing it gives. ask returns a task and not the box, so the tests look for the box
 * among the top-level widgets, close it and then run the task for its answer. No other message box
 * may be visible meanwhile, since openAlert takes the first it finds.
 */
#include "launch/views/StuckServiceAlert.h"

#include "support/RunTask.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Choice = DirectQuitCoordinator::StuckServiceChoice;

// Hidden boxes are passed over, so one that a previous case closed but that is not yet deleted is
// not mistaken for the new alert.
QMessageBox* openAlert()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

QPushButton* button(QMessageBox* box, const QString& title)
{
    for (QAbstractButton* candidate : box->buttons()) {
        if (candidate->text() == title)
            return qobject_cast<QPushButton*>(candidate);
    }
    return nullptr;
}

TEST(StuckServiceAlertTest, ShowsTheQuestionWithKeepOpenAsTheDefault)
{
    // The caller owns the box that make returns. It is never shown here; its properties are read
    // directly.
    std::unique_ptr<QMessageBox> box(StuckServiceAlert::make(nullptr));
    EXPECT_EQ(box->text(), QStringLiteral("Codebase access didn't stop"));
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("end the work it started on this computer")));
    ASSERT_TRUE(button(box.get(), QStringLiteral("Keep Keldra Open")));
    // Return presses the default button, so an unthinking key press keeps the program open.
    EXPECT_EQ(box->defaultButton(), button(box.get(), QStringLiteral("Keep Keldra Open")));
    EXPECT_TRUE(button(box.get(), QStringLiteral("End Its Work and Quit")));
}

// The answer each way of closing the alert gives.
TEST(StuckServiceAlertTest, OnlyEndItsWorkGoesOnQuitting)
{
    struct Case {
        const char* name;
        std::function<void(QMessageBox*)> close;
        Choice choice;
    };
    const std::vector<Case> cases{
        {"end", [](QMessageBox* box) { button(box, QStringLiteral("End Its Work and Quit"))->click(); },
         Choice::endOwnedProcesses},
        {"keep", [](QMessageBox* box) { button(box, QStringLiteral("Keep Keldra Open"))->click(); }, Choice::cancelQuit},
        {"escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, Choice::cancelQuit},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        auto answer = StuckServiceAlert::ask(nullptr);
        ASSERT_TRUE(test::waitUntil([] { return openAlert() != nullptr; }));
        // The box is closed straight from the test body, before runTask; the next test closes it
        // from a timer instead.
        item.close(openAlert());
        EXPECT_EQ(test::runTask(std::move(answer)), item.choice);
    }
}

// A click arrives from the event loop, which deletes the closed box before anything queued on it.
TEST(StuckServiceAlertTest, AnAnswerGivenFromTheEventLoopReachesTheQuit)
{
    for (const QString& title : {QStringLiteral("End Its Work and Quit"), QStringLiteral("Keep Keldra Open")}) {
        SCOPED_TRACE(title.toStdString());
        auto answer = StuckServiceAlert::ask(nullptr);
        ASSERT_TRUE(test::waitUntil([] { return openAlert() != nullptr; }));
        // The zero timer cannot fire until an event loop runs, so the click happens while runTask
        // is already waiting for the answer. The title is captured by value because the callback
        // runs after this statement has ended.
        QTimer::singleShot(0, [title] { button(openAlert(), title)->click(); });
        const Choice expected = title == QStringLiteral("Keep Keldra Open") ? Choice::cancelQuit : Choice::endOwnedProcesses;
        EXPECT_EQ(test::runTask(std::move(answer), std::chrono::seconds(5)), expected);
    }
}

} // namespace
} // namespace keldra
