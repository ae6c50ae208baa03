// The run gate: each Python state's gate, its words and repair, and the run button that runs or
// explains.

#include "notebooks/NotebookRunGate.h"
#include "notebooks/views/NotebookRunButton.h"
#include "notebooks/views/NotebookRunGateExplanation.h"

#include "SandcellViewFixture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace keldra {
namespace {

using namespace keldra::test;
using Gate = NotebookRunGate::Kind;
using Python = NotebookPythonState::Kind;
using Provisioner = sandcell::RuntimeProvisioner;

// Sets just the kind and the message; a test that needs a phase, byte counts or a download size
// fills them in on the returned state.
NotebookPythonState python(Python kind, QString message = {})
{
    NotebookPythonState state;
    state.kind = kind;
    state.message = std::move(message);
    return state;
}

// Holds one run button at a time and counts what it does: its two callbacks raise the counters
// through the captured fixture, so the button must not outlive it.
class NotebookRunGateTest : public SandcellViewFixture {
protected:
    // Each call destroys the button of the call before, so a reference returned earlier must not
    // be used again. The counters start from zero for the new button.
    NotebookRunButton& button(NotebookRunGate gate)
    {
        runs = 0;
        fixes = 0;
        runButton = std::make_unique<NotebookRunButton>(gate, QStringLiteral("Run this cell"), [this] { ++runs; },
                                                        [this] { ++fixes; }, QStringLiteral("Run"));
        runButton->show();
        return *runButton;
    }

    std::unique_ptr<NotebookRunButton> runButton;
    int runs = 0;
    int fixes = 0;
};

TEST_F(NotebookRunGateTest, EachPythonStateGivesItsGate)
{
    // Nothing of 3,000,000 bytes has arrived, which the gate words as "Zero KB of 3 MB": sizes are
    // in decimal units and zero is spelled out.
    NotebookPythonState settingUp = python(Python::settingUp);
    settingUp.phase = Provisioner::Phase::downloading;
    settingUp.completedBytes = 0;
    settingUp.totalBytes = 3'000'000;
    NotebookPythonState needsSetup = python(Python::needsSetup);
    needsSetup.downloadBytes = 420'000'000;
    struct Case {
        NotebookPythonState state;
        NotebookRunGate gate;
        bool open;
    };
    // Installing shares the starting gate, and both are open: a run asked for then waits for
    // Python. A stopped session is closed, as it needs a repair first. The unsupported state's
    // message gets a sentence added about reading and editing.
    const std::vector<Case> cases = {
        {needsSetup, {Gate::needsSetup, 420'000'000, {}}, false},
        {settingUp, {Gate::settingUp, 0, "Downloading Python: Zero KB of 3 MB"}, false},
        {python(Python::setupFailed, "Checksum mismatch."), {Gate::setupFailed, 0, "Checksum mismatch."}, false},
        {python(Python::unsupported, "This build has no notebook runtime."),
         {Gate::unavailable, 0, "This build has no notebook runtime. Notebooks can still be read and edited."}, false},
        {python(Python::installing), {Gate::starting, 0, {}}, true},
        {python(Python::sessionFailed, "The machine did not boot."), {Gate::stopped, 0, "The machine did not boot."}, false},
        {python(Python::starting), {Gate::starting, 0, {}}, true},
        {python(Python::running), {Gate::ready, 0, {}}, true},
    };
    for (const Case& c : cases) {
        const NotebookRunGate gate = NotebookRunGate::forState(c.state);
        EXPECT_EQ(gate, c.gate) << gate.text.toStdString();
        EXPECT_EQ(gate.isOpen(), c.open) << gate.title().toStdString();
    }
}

TEST_F(NotebookRunGateTest, WordsAndRepairOfEachGate)
{
    struct Case {
        NotebookRunGate gate;
        QString title, explanation, symbol, repair;
    };
    const std::vector<Case> cases = {
        {{Gate::needsSetup, 420'000'000, {}}, "Set up Python to run cells",
         "Cells run in Python on this computer, in a private sandbox that reads only the folders you choose. Setting it up "
         "downloads 420 MB once, for every notebook.",
         "exclamationmark.circle", "Set Up Python"},
        {{Gate::settingUp, 0, "Verifying\u2026"}, "Python is being set up",
         "Verifying\u2026. Run the cell again once it's done.", "info.circle", {}},
        {{Gate::setupFailed, 0, "Checksum mismatch."}, "Python setup stopped", "Checksum mismatch.",
         "exclamationmark.circle", "Retry Setup"},
        {{Gate::stopped, 0, "Python crashed."}, "Python stopped",
         "Python crashed. Restarting Python clears its variables; files in /work are kept.", "exclamationmark.circle",
         "Restart Python"},
        {{Gate::unavailable, 0, "This build has no notebook runtime. Notebooks can still be read and edited."},
         "Python can't run here", "This build has no notebook runtime. Notebooks can still be read and edited.",
         "info.circle", {}},
        {{Gate::ready, 0, {}}, "Python is running", "Cells run on this computer.", "info.circle", {}},
        {{Gate::starting, 0, {}}, "Python is starting", "The cell runs as soon as Python is up.", "info.circle", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.gate.title(), c.title);
        EXPECT_EQ(c.gate.explanation(), c.explanation);
        EXPECT_EQ(c.gate.symbol(), c.symbol);
        EXPECT_EQ(c.gate.repairTitle(), c.repair);
        // An open gate passes the caller's help through; a closed one replaces it with title and
        // explanation, as in "Python setup stopped: Checksum mismatch."
        EXPECT_EQ(c.gate.tooltip("help"), c.gate.isOpen() ? "help" : c.title + ": " + c.explanation);
        NotebookRunGateExplanation view(c.gate, {});
        // The view has a repair button exactly for the gates that have a repair title. Where there
        // is none, the empty string stands in and equals the empty title of the case.
        const auto* repair = view.findChild<QPushButton*>("run-gate-repair");
        EXPECT_EQ(repair ? repair->text() : QString(), c.repair);
    }
}

TEST_F(NotebookRunGateTest, RepairsReachTheRuntimeOnlyWhereItCan)
{
    // Without a runtime no repair does anything.
    NotebookRunGate{Gate::setupFailed, 0, "x"}.fix(service, "nb");
    NotebookRunGate{Gate::stopped, 0, "x"}.fix(service, "nb");
    settle();
    launch();
    // A setup under way offers no repair, so even with a runtime this fix does nothing. The zero
    // below also shows that the two fixes before the launch were dropped and not kept for later.
    NotebookRunGate{Gate::settingUp, 0, "x"}.fix(service, "nb");
    settle();
    EXPECT_EQ(provisioner->ensureCalls, 0);
    NotebookRunGate{Gate::needsSetup, 10, {}}.fix(service, "nb");
    settle();
    EXPECT_EQ(provisioner->ensureCalls, 1);
    // The host is told of a live machine by hand, so that the stopped gate's repair has one to
    // stop. The restart arrives as a stop with that reason.
    host->live = {QStringLiteral("nb")};
    NotebookRunGate{Gate::stopped, 0, "x"}.fix(service, "nb");
    settle();
    ASSERT_EQ(host->stops.size(), 1u);
    EXPECT_EQ(host->stops[0], std::make_pair(QString("nb"), sandcell::SessionEndReason::restart));
}

TEST_F(NotebookRunGateTest, AnOpenGateRunsAndAClosedOneExplains)
{
    NotebookRunButton& open = button({Gate::starting, 0, {}});
    // Python is still starting, yet the click counts as a run at once and shows no explanation.
    open.click();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(open.explaining());
    EXPECT_EQ(open.toolTip(), "Run this cell");
    EXPECT_EQ(open.accessibleDescription(), QString());

    NotebookRunButton& settingUp = button({Gate::settingUp, 0, "Checking\u2026"});
    // A closed gate turns the same click into an explanation, and the run callback is not called.
    settingUp.click();
    EXPECT_EQ(runs, 0);
    ASSERT_TRUE(settingUp.explaining());
    EXPECT_EQ(settingUp.explanation()->findChild<QLabel*>("run-gate-explanation-text")->text(),
              "Checking\u2026. Run the cell again once it's done.");
    EXPECT_FALSE(settingUp.explanation()->findChild<QPushButton*>("run-gate-repair"));
    EXPECT_EQ(settingUp.accessibleDescription(), "Python is being set up");

    NotebookRunButton& failed = button({Gate::setupFailed, 0, "Checksum mismatch."});
    EXPECT_EQ(failed.toolTip(), "Python setup stopped: Checksum mismatch.");
    // The repair button lives in the explanation, so the first click has to open that before the
    // second can be made. The repair then calls the fix callback once, closes the explanation and
    // runs nothing.
    failed.click();
    failed.explanation()->findChild<QPushButton*>("run-gate-repair")->click();
    settle();
    EXPECT_FALSE(failed.explaining());
    EXPECT_EQ(fixes, 1);
    EXPECT_EQ(runs, 0);
}

TEST_F(NotebookRunGateTest, Screenshots)
{
    // The page is on the stack and is the parent of the four widgets, so they go with it. Their
    // callbacks are empty because nothing is clicked here.
    QWidget page;
    auto* row = new QHBoxLayout(&page);
    row->addWidget(new NotebookRunGateExplanation({Gate::needsSetup, 420'000'000, {}}, {}, &page), 0, Qt::AlignTop);
    row->addWidget(new NotebookRunGateExplanation({Gate::stopped, 0, "Python stopped unexpectedly."}, {}, &page), 0,
                   Qt::AlignTop);
    row->addWidget(new NotebookRunButton({Gate::setupFailed, 0, "x"}, "Run", {}, {}, "Run All", &page), 0, Qt::AlignTop);
    row->addWidget(new NotebookRunButton({Gate::ready, 0, {}}, "Run", {}, {}, "Run All", &page), 0, Qt::AlignTop);
    page.resize(820, 170);
    page.show();
    const LightAndDark shots = screenshots(page, QStringLiteral("notebook-run-gate"));
    // Direct children alone are wanted: the two explanations and two buttons, without the labels
    // and buttons inside them. The layout is no widget and does not count.
    const QList<QWidget*> parts = page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(parts.size(), 4);
    for (const QWidget* part : parts)
        EXPECT_TRUE(shownInLightAndDark(shots, page, part));
}

} // namespace
} // namespace keldra
