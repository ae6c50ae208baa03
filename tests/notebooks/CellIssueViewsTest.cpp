// The small views around cells and charts: the validity badge, the error panel and the panel
// standing in for a chart whose data cell was deleted or has not run.

#include "notebooks/views/ChartReferenceIssueView.h"
#include "notebooks/views/ErrorOutputView.h"
#include "notebooks/views/NotebookRunButton.h"
#include "notebooks/views/ValidityBadge.h"

#include "ScreenshotPage.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using RestoreCell = ChartReferenceIssue::Restore;
using RunCell = ChartReferenceIssue::Run;

// Records what the views ask of the notebook. The callbacks hold a pointer to this object, so they
// may not be called once it is gone; the tests declare it before the views.
struct ActionLog {
    QStringList runs;
    QStringList restores;
    int fixes = 0;

    // Every call returns a new set of callbacks that write to the same log, so several views can
    // share one log and differ only in their gate.
    NotebookActions actions(NotebookRunGate::Kind gate = NotebookRunGate::Kind::ready)
    {
        NotebookActions actions;
        actions.run = [this](const QString& id) { runs << id; };
        actions.restore = [this](const QString& id) { restores << id; };
        actions.fixRunGate = [this] { ++fixes; };
        actions.runGate.kind = gate;
        return actions;
    }
};

TEST(ErrorOutputViewTest, HeadlineAndFoldedTraceback)
{
    // The headline joins name and value with ": " and is the name alone when the value is empty.
    // The row with tags must come out literally, which it would not if the label took its text as
    // markup.
    struct Case {
        QString name, value, traceback, headline;
        bool hasTraceback;
    };
    const std::vector<Case> cases = {
        {"ZeroDivisionError", "division by zero", "line 1\nline 2", "ZeroDivisionError: division by zero", true},
        {"KeyboardInterrupt", "", "line 1", "KeyboardInterrupt", true},
        {"ValueError", "bad", "", "ValueError: bad", false},
        {"<b>Tag</b> & co", "<i>x</i>", "", "<b>Tag</b> & co: <i>x</i>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headline.toStdString());
        ErrorOutputView view(c.name, c.value, c.traceback);
        // A child of a hidden window is never visible, so without this the check that the
        // traceback starts folded would prove nothing and the one after the click would fail.
        view.show();
        EXPECT_EQ(view.headline()->text(), c.headline);
        EXPECT_EQ(view.headline()->textFormat(), Qt::PlainText);
        EXPECT_TRUE(view.headline()->textInteractionFlags() & Qt::TextSelectableByMouse);
        EXPECT_EQ(view.tracebackToggle() != nullptr, c.hasTraceback);
        // Looks through the whole widget tree, so a toggle that was built but merely not returned
        // would be noticed.
        EXPECT_EQ(view.findChildren<QToolButton*>().size(), c.hasTraceback ? 1 : 0);
        // The checks below use the toggle and the traceback label, and without a traceback the
        // toggle is null.
        if (!c.hasTraceback)
            continue;
        EXPECT_EQ(view.tracebackToggle()->text(), QStringLiteral("Traceback"));
        EXPECT_FALSE(view.tracebackText()->isVisible());
        // The toggle reads as a button, collapsed and then expanded, never as a check box.
        QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(view.tracebackToggle());
        EXPECT_EQ(toggle->role(), QAccessible::Button);
        EXPECT_FALSE(toggle->state().checkable);
        EXPECT_TRUE(toggle->state().expandable && toggle->state().collapsed && !toggle->state().expanded);
        view.tracebackToggle()->click();
        EXPECT_TRUE(view.tracebackText()->isVisible());
        // The same interface is asked again, which shows that it reports the present state and not
        // the one at its creation.
        EXPECT_TRUE(toggle->state().expanded && !toggle->state().collapsed);
        EXPECT_EQ(view.tracebackText()->text(), c.traceback);
        // Tracebacks often hold names such as <module>, which rich text would swallow as a tag.
        EXPECT_EQ(view.tracebackText()->textFormat(), Qt::PlainText);
    }
}

TEST(ChartReferenceIssueViewTest, ControlOnlyWithActionsAndAnAction)
{
    ActionLog log;
    // An issue with a message but nothing the reader can do about it.
    const ChartReferenceIssue bare{"The data cell has not run.", std::nullopt};
    const ChartReferenceIssue restore{"The data cell \"sales\" was deleted.", RestoreCell{"cell-7"}};

    // A control needs both an action in the issue and callbacks to carry it out. These are the
    // three combinations that lack one or both; the fourth is covered by the next test.
    for (const auto& [issue, actions] : std::vector<std::pair<ChartReferenceIssue, std::optional<NotebookActions>>>{
             {bare, log.actions()}, {bare, std::nullopt}, {restore, std::nullopt}}) {
        ChartReferenceIssueView view(issue, actions);
        EXPECT_EQ(view.control(), nullptr) << issue.message.toStdString();
        EXPECT_EQ(view.message()->text(), issue.message);
        EXPECT_EQ(view.message()->textFormat(), Qt::PlainText);
        // Makes sure that no button is left in the view, not even a disabled or hidden one.
        EXPECT_TRUE(view.findChildren<QAbstractButton*>().isEmpty());
    }
}

TEST(ChartReferenceIssueViewTest, RestoreAndRunReachTheNotebook)
{
    ActionLog log;
    ChartReferenceIssueView restoring({"Deleted.", RestoreCell{"cell-7"}}, log.actions());
    // The cast tells which kind of control was built, and the assertion after it ends the test
    // before a null pointer is used.
    auto* restore = qobject_cast<QPushButton*>(restoring.control());
    ASSERT_TRUE(restore);
    EXPECT_EQ(restore->text(), QStringLiteral("Restore cell"));
    restore->click();
    EXPECT_EQ(log.restores, QStringList{"cell-7"});
    // Restoring a cell must not run it as well.
    EXPECT_TRUE(log.runs.isEmpty());

    ChartReferenceIssueView running({"Not run.", RunCell{"cell-3"}}, log.actions());
    // Running uses the button that knows the run gate, while restoring above has an ordinary push
    // button and no gate to pass.
    auto* run = qobject_cast<NotebookRunButton*>(running.control());
    ASSERT_TRUE(run);
    EXPECT_EQ(run->text(), QStringLiteral("Run"));
    EXPECT_TRUE(run->toolTip().contains(QStringLiteral("Run the cell that makes this chart")));
    run->click();
    EXPECT_EQ(log.runs, QStringList{"cell-3"});

    // A closed gate explains itself instead of running.
    ChartReferenceIssueView gated({"Not run.", RunCell{"cell-3"}}, log.actions(NotebookRunGate::Kind::needsSetup));
    gated.show();
    auto* gatedRun = qobject_cast<NotebookRunButton*>(gated.control());
    ASSERT_TRUE(gatedRun);
    gatedRun->click();
    // The single entry comes from the ungated button above, so the click on this one added
    // nothing.
    EXPECT_EQ(log.runs, QStringList{"cell-3"});
    EXPECT_TRUE(gatedRun->explaining());
}

TEST(ValidityBadgeTest, PlainTextInOrange)
{
    ValidityBadge badge(QStringLiteral("from a <b>previous</b> session & more"));
    EXPECT_EQ(badge.textFormat(), Qt::PlainText);
    EXPECT_EQ(badge.text(), QStringLiteral("from a <b>previous</b> session & more"));
    const QImage image = test::takeScreenshot(badge, QStringLiteral("validity-badge-alone"));
    // Counts the pixels that differ from a transparent background; more than none means that the
    // badge painted something.
    EXPECT_GT(test::pixelsUnlike(image, image.rect(), Qt::transparent), 0);
}

TEST(CellIssueViewsTest, Screenshots)
{
    // Declared outside the loop, so it outlives each page and the views on it.
    ActionLog log;
    for (const bool dark : {false, true}) {
        // Set before the page is built, so its widgets are created in the appearance they are
        // pictured in.
        Appearance::shared().setOverride(dark);
        QWidget page;
        page.resize(560, 420);
        QVBoxLayout* column = test::screenshotColumn(page);
        // Created without a parent; addLayout hands it to the column, which then owns it.
        auto* badges = new QHBoxLayout;
        for (const char* text : {"may be out of date", "stale", "from a previous session"})
            badges->addWidget(new ValidityBadge(QString::fromUtf8(text), &page));
        badges->addStretch();
        column->addLayout(badges);
        auto* error = new ErrorOutputView("NameError", "name 'df' is not defined",
                                          "Traceback (most recent call last):\n  Cell In[3], line 1\n    df.head()\nNameError: name 'df' is not defined",
                                          &page);
        // Unfolds the traceback, which starts closed, so that the picture shows it.
        error->tracebackToggle()->click();
        column->addWidget(error);
        column->addWidget(new ErrorOutputView("KeyboardInterrupt", "", "", &page));
        // The three issues show the three looks of the view: a restore button, a run button and
        // the message alone.
        column->addWidget(new ChartReferenceIssueView({"The data cell \"sales\" was deleted.", RestoreCell{"c1"}}, log.actions(), &page));
        column->addWidget(new ChartReferenceIssueView({"Run the cell \"sales\" to draw this chart.", RunCell{"c1"}}, log.actions(), &page));
        column->addWidget(new ChartReferenceIssueView({"This chart's data is not available here.", std::nullopt}, std::nullopt, &page));
        column->addStretch();
        const QImage image = test::takeScreenshot(page, dark ? QStringLiteral("cell-issue-views-dark") : QStringLiteral("cell-issue-views-light"));
        // Checks only that something was drawn. How it looks is not compared here.
        EXPECT_FALSE(test::isBlank(image));
    }
    // The appearance is shared by the whole process, and the loop ends with dark. Without the
    // reset, tests that run later would inherit it.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
