#include "ActionSurfaceFixture.h"

#include "actions/views/EmailIntentPanel.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace keldra;
using namespace keldra::test;

namespace {

class EmailIntentPanelTest : public ActionSurfaceFixture {
protected:
    ~EmailIntentPanelTest() override { Appearance::shared().setOverride(std::nullopt); }

    static void pressEscape(QWidget& target)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&target, &press);
    }

    int dismissed = 0;
};

TEST_F(EmailIntentPanelTest, CancelAndEscapeCloseThePanelExceptWhileTheEmailIsBeingWritten)
{
    auto model = loaded("act-review");
    EmailIntentPanel panel(*model, [this] { ++dismissed; });
    auto* note = panel.findChild<QPlainTextEdit*>("email-intent-note");
    ASSERT_NE(note, nullptr);

    panel.findChild<QPushButton*>("email-intent-write")->click();
    ASSERT_TRUE(model->isWritingBody());
    EXPECT_FALSE(panel.cancelButton()->isEnabled());
    pressEscape(*note);
    panel.cancelButton()->click();
    EXPECT_EQ(dismissed, 0);

    ASSERT_TRUE(waitUntil([&] { return !model->isWritingBody(); }));
    EXPECT_EQ(countOf("POST", std::string(actionsPath) + "/email-body"), 1u);
    EXPECT_TRUE(model->emailIntentDone());
    EXPECT_TRUE(panel.cancelButton()->isEnabled());
    pressEscape(*note);
    EXPECT_EQ(dismissed, 1);
    panel.cancelButton()->click();
    EXPECT_EQ(dismissed, 2);
}

TEST_F(EmailIntentPanelTest, TheNoteLivesInTheModelSoAReopenedPanelShowsIt)
{
    auto model = loaded("act-review");
    {
        EmailIntentPanel panel(*model, [this] { ++dismissed; });
        panel.findChild<QPlainTextEdit*>("email-intent-note")->setPlainText("Thank them for their time");
        EXPECT_EQ(model->emailIntent(), "Thank them for their time");
        model->setEmailIntent("Keep it short");
        EXPECT_EQ(panel.findChild<QPlainTextEdit*>("email-intent-note")->toPlainText(), "Keep it short");
    }
    EmailIntentPanel reopened(*model, [this] { ++dismissed; });
    EXPECT_EQ(reopened.findChild<QPlainTextEdit*>("email-intent-note")->toPlainText(), "Keep it short");

    EXPECT_EQ(EmailIntentPanel::planAction(*model),
              (TaskPlanAction{model->taskId(), TaskActionType::email, model->title(), std::nullopt, std::nullopt}));
    EXPECT_EQ(EmailIntentPanel::planHeader(), (TaskPlanHeader{"", "", "", std::nullopt}));
}

TEST_F(EmailIntentPanelTest, TallContentScrollsWhileTheCancelRowStaysAtTheBottom)
{
    auto model = loaded("act-review");
    EmailIntentPanel panel(*model, [this] { ++dismissed; });
    panel.resize(420, 180);
    panel.show();
    QApplication::processEvents();
    EXPECT_GT(panel.scrollArea()->verticalScrollBar()->maximum(), 0);
    const QRect cancel = panel.cancelButton()->geometry();
    EXPECT_EQ(panel.cancelButton()->mapTo(&panel, QPoint(0, cancel.height())).y(), panel.height() - 24);
    EXPECT_EQ(cancel.right(), panel.width() - 24 - 1);

    panel.resize(420, 600);
    QApplication::processEvents();
    EXPECT_EQ(panel.scrollArea()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(panel.cancelButton()->mapTo(&panel, QPoint(0, cancel.height())).y(), panel.height() - 24);
}

TEST_F(EmailIntentPanelTest, Screenshots)
{
    auto model = loaded("act-review");
    model->setEmailIntent("Thank them for their time and say we'll decide by Friday.");
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EmailIntentPanel panel(*model, [] {});
        panel.resize(480, 360);
        EXPECT_FALSE(isBlank(takeScreenshot(panel, dark ? "email-intent-dark" : "email-intent-light")));
    }
}

} // namespace
