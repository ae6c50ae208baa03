// The status line of a notebook's Python: each state's item and action, the notice and the restart
// offer, over a service launched on the doubles.

#include "notebooks/views/SandcellStatus.h"

#include "SandcellViewFixture.h"
#include "ui/LineLimitedLabel.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace keldra {
namespace {

using namespace keldra::test;
using Provisioner = sandcell::RuntimeProvisioner;

// The texts the row shows, labels and buttons, in their order on screen.
QStringList shownTexts(const QWidget& status)
{
    QStringList texts;
    // findChildren goes by the object tree and not by position, so the order on screen holds only
    // while the row creates its widgets in the order it lays them out.
    for (const QWidget* widget : status.findChildren<QWidget*>()) {
        // isVisibleTo asks whether the widget would show if its window did, so hidden items are
        // left out even when the window itself is not on screen.
        if (widget->parentWidget() && !widget->isVisibleTo(status.window()))
            continue;
        // Tested before QLabel because text() of this label may be cut to the width, while
        // fullText() is whole. Widgets that are neither labels nor push buttons, such as the
        // progress bar, add nothing.
        if (const auto* notice = qobject_cast<const LineLimitedLabel*>(widget))
            texts << notice->fullText();
        else if (const auto* label = qobject_cast<const QLabel*>(widget); label && !label->text().isEmpty())
            texts << label->text();
        else if (const auto* button = qobject_cast<const QPushButton*>(widget))
            texts << button->text();
    }
    return texts;
}

// Most state is set straight on the service without a launch, so the row can be put into a state
// without a provisioner or host taking part.
class SandcellStatusTest : public SandcellViewFixture {
protected:
    // Each call replaces the row with a new one, so pointers found in the earlier row are dead
    // afterwards. The row has no parent; the unique_ptr owns it.
    SandcellStatus& show(bool activeRuns = false)
    {
        status = std::make_unique<SandcellStatus>(QStringLiteral("nb"), activeRuns, nullptr, &service);
        status->resize(640, 28);
        status->show();
        return *status;
    }

    // Gives null when the row has no such item. Hidden widgets are found too, so a null means the
    // item is out of the tree and not merely hidden.
    template <class T>
    T* find(const char* name) const
    {
        return status->findChild<T*>(QString::fromLatin1(name));
    }

    // Points into the service of the base fixture. Members of the derived class are destroyed
    // first, so the row goes before the service does.
    std::unique_ptr<SandcellStatus> status;
};

TEST_F(SandcellStatusTest, EachStateShowsItsItemAndTooltip)
{
    struct Case {
        Provisioner::State setup;
        QStringList texts;
        // Object name of the widget whose tooltip is checked, or null when the case checks none.
        const char* tooltipOf;
        QString tooltip;
    };
    const Provisioner::Ready ready{{{QStringLiteral("1")}, QStringLiteral("/rt")}};
    // Sizes are decimal: 1,500,000,000 bytes read as 1.5 GB and 2,000,000 as 2 MB. Verifying shows
    // no amounts, although its state carries 5 of 5.
    const std::vector<Case> cases = {
        {Provisioner::NeedsSetup{1'500'000'000}, {"Set up Python"}, "sandcell-set-up",
         "Python runs on this computer in a private sandbox. The first setup downloads 1.5 GB."},
        {Provisioner::Working{Provisioner::Phase::downloading, 0, 2'000'000}, {"Downloading Python: Zero KB of 2 MB"},
         nullptr, {}},
        {Provisioner::Working{Provisioner::Phase::verifying, 5, 5}, {"Verifying\u2026"}, nullptr, {}},
        {Provisioner::Failed{"The download was cut off.", std::nullopt}, {"Python setup stopped", "Retry"},
         "sandcell-setup-failed", "The download was cut off."},
        {Provisioner::Unsupported{"This build has no notebook runtime."}, {"Python can't run here"},
         "sandcell-unsupported", "This build has no notebook runtime. Notebooks can still be read and edited."},
        // Ready, but the notebook is neither starting nor running yet.
        {ready, {"Starting Python\u2026"}, nullptr, {}},
    };
    // One row lives through all the cases, so it has to follow the service's changes and not just
    // read the state when it is made.
    show();
    for (const Case& c : cases) {
        service.setSetup(c.setup);
        SandcellViewFixture::settle();
        EXPECT_EQ(shownTexts(*status), c.texts);
        if (c.tooltipOf) {
            EXPECT_EQ(find<QWidget>(c.tooltipOf)->toolTip(), c.tooltip);
        }
    }
}

TEST_F(SandcellStatusTest, ProgressStaysInItsRangeWhateverTheProvisionerReports)
{
    struct Case {
        qint64 done, total;
        int value;
    };
    // The bar counts in thousandths of the total and is held between 0 and 1000. 250 of 1000 gives
    // 250, 3000 of 1000 stops at 1000, and a total of 0 gives 0 instead of a division by zero.
    // INT64_MAX times 1000 does not fit in a qint64, so the last case catches a plain integer
    // multiplication.
    for (const Case c : {Case{0, 0, 0}, Case{50, 0, 0}, Case{250, 1000, 250}, Case{3000, 1000, 1000},
                         Case{-5, 1000, 0}, Case{INT64_MAX, 1, 1000}}) {
        service.setSetup(Provisioner::Working{Provisioner::Phase::downloading, c.done, c.total});
        // Made after the state is set, so here the row takes its value at construction.
        show();
        EXPECT_EQ(find<QProgressBar>("sandcell-progress")->value(), c.value) << c.done << " of " << c.total;
    }
}

TEST_F(SandcellStatusTest, PythonStatesOfANotebookWithTheRuntimeReady)
{
    // Records the current setup as the one Python started with, so no restart offer appears in the
    // texts below.
    running(QStringLiteral("nb"));
    show(true);
    EXPECT_EQ(shownTexts(*status), (QStringList{"Python running", "Interrupt"}));
    EXPECT_EQ(find<QWidget>("sandcell-running")->toolTip(), "Python is running on this computer");
    // Interrupt depends on the notebook's runs and not on Python: the kernel goes on running while
    // the button goes.
    status->setHasActiveRuns(false);
    EXPECT_EQ(shownTexts(*status), QStringList{"Python running"});

    // A failed start wins over running, and points to the menu.
    service.setSessionErrors({{QStringLiteral("nb"), QStringLiteral("numpy could not be installed.")}});
    EXPECT_EQ(shownTexts(*status), QStringList{"Python stopped"});
    EXPECT_EQ(find<QLabel>("sandcell-stopped")->toolTip(),
              "numpy could not be installed. Reset the environment from the \u2026 menu.");
    // Cleared first, because an error would hide the installing state as well.
    service.setSessionErrors({});

    // The notebook is still in the running set, so this also shows that installing wins over
    // running.
    service.setStarting({QStringLiteral("nb")});
    service.setInstalling({{QStringLiteral("nb"), {QStringLiteral("numpy"), QStringLiteral("pandas")}}});
    EXPECT_EQ(shownTexts(*status), QStringList{"Installing your setup's packages\u2026"});
    EXPECT_EQ(find<QLabel>("sandcell-installing")->toolTip(),
              "Checking numpy, pandas and installing what this notebook doesn't have yet. Downloads are kept for "
              "every notebook on this computer.");
}

TEST_F(SandcellStatusTest, NoticeAndRestartOfferFollowTheState)
{
    running(QStringLiteral("nb"));
    show(true);
    // The markup tests two paths: the label must show it as plain characters, and the tooltip must
    // escape it, since Qt draws a tooltip as rich text when it looks like HTML.
    service.setNotice(QStringLiteral("nb"), QStringLiteral("data.csv couldn't be copied into the notebook: <b>full</b>"));
    // Changed after running() recorded the started setup. The two now differ, which is what brings
    // up the restart offer.
    store.setSetup(NotebookSetup{{}, {QStringLiteral("numpy")}, {}, {}});
    EXPECT_EQ(shownTexts(*status),
              (QStringList{"Python running", "Interrupt", "data.csv couldn't be copied into the notebook: <b>full</b>",
                           "OK", "Setup changed: restart Python to use it", "Restart"}));
    // Outside text in the tooltip shows as written.
    EXPECT_TRUE(find<QWidget>("sandcell-notice")->toolTip().contains("&lt;b&gt;"));

    find<QPushButton>("sandcell-notice-ok")->click();
    // OK removes the notice from the service itself, and the row follows.
    EXPECT_FALSE(service.notice(QStringLiteral("nb")));
    EXPECT_FALSE(shownTexts(*status).contains("OK"));

    // Restart without a host does nothing; with one the notebook's machine is stopped.
    find<QPushButton>("sandcell-restart")->click();
    SandcellViewFixture::settle();
    // This test does not launch the service, so the press has no host to reach.
    EXPECT_TRUE(host->stops.empty());

    // Not running: no offer, even though the setup differs.
    service.setRunningNotebooks({});
    EXPECT_FALSE(find<QWidget>("sandcell-setup-changed"));
}

// Where the items sit in a row placed at its own size, as the document's fact row places it, and in
// a narrower one.
TEST_F(SandcellStatusTest, ItemsSitAfterTheirWords)
{
    service.setSetup(Provisioner::Unsupported{QStringLiteral("No virtualisation.")});
    show();
    service.setNotice(QStringLiteral("nb"), QStringLiteral("The notebook's work folder couldn't be set up: not a folder"));
    auto* state = find<QLabel>("sandcell-unsupported");
    auto* notice = find<LineLimitedLabel>("sandcell-notice");
    auto* ok = find<QPushButton>("sandcell-notice-ok");
    ASSERT_TRUE(state && notice && ok);
    // Lays the row out at once instead of waiting for the event loop. The outer layout goes first,
    // since it gives the inner one that holds OK its width.
    const auto settle = [&](int width) {
        status->resize(width, status->sizeHint().height());
        QCoreApplication::sendPostedEvents();
        status->layout()->activate();
        ok->parentWidget()->layout()->activate();
    };
    // QRect::right() is the last pixel inside, one less than the edge. A notice at x 100 that is
    // 50 wide has right() 149; with OK at 158 the gap is 158 - 149 - 1 = 8.
    const auto gapToOk = [&] { return ok->x() - notice->geometry().right() - 1; };
    // Text widths are fractions of a pixel; rounding down could leave too little room and cut the
    // last word.
    const auto words = [&] { return int(std::ceil(QFontMetricsF(notice->font()).horizontalAdvance(notice->fullText()))); };

    settle(status->sizeHint().width());
    EXPECT_GE(state->width(), state->fontMetrics().horizontalAdvance(state->text())) << "the state's words are whole";
    EXPECT_EQ(notice->text(), notice->fullText()) << "a notice with room is not cut";
    EXPECT_EQ(notice->width(), words());
    EXPECT_EQ(gapToOk(), 8);

    EXPECT_LE(ok->width(), ok->fontMetrics().horizontalAdvance(ok->text()) + 2) << "OK is its title alone";

    // Room to spare must not stretch the notice, or OK would drift away from the words it belongs
    // to.
    settle(status->sizeHint().width() + 300);
    EXPECT_EQ(notice->text(), notice->fullText());
    EXPECT_EQ(notice->width(), words()) << "the free width stays after the row's items";
    EXPECT_EQ(gapToOk(), 8);

    // With 80 pixels too few, the notice alone gives way and ends in an ellipsis; the state's
    // words stay whole and the gap to OK stays 8.
    settle(status->sizeHint().width() - 80);
    EXPECT_TRUE(notice->text().endsWith(QChar(0x2026))) << notice->text().toStdString();
    EXPECT_EQ(gapToOk(), 8);
    EXPECT_GE(state->width(), state->fontMetrics().horizontalAdvance(state->text()));
}

TEST_F(SandcellStatusTest, ActionsReachTheRuntime)
{
    show();
    // No provisioner yet: the press does nothing.
    find<QPushButton>("sandcell-set-up")->click();
    launch();
    // The press made before launch is not kept and replayed once a provisioner exists.
    EXPECT_EQ(provisioner->ensureCalls, 0);
    find<QPushButton>("sandcell-set-up")->click();
    SandcellViewFixture::settle();
    EXPECT_EQ(provisioner->ensureCalls, 1);

    running(QStringLiteral("nb"));
    store.setSetup(NotebookSetup{{}, {QStringLiteral("numpy")}, {}, {}});
    // Gives the host double a machine for this notebook. The service is launched by now, so the
    // press reaches the host, with restart as the reason.
    host->live = {QStringLiteral("nb")};
    find<QPushButton>("sandcell-restart")->click();
    SandcellViewFixture::settle();
    ASSERT_EQ(host->stops.size(), 1u);
    EXPECT_EQ(host->stops[0].second, sandcell::SessionEndReason::restart);
}

TEST_F(SandcellStatusTest, Screenshots)
{
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    // The page owns the rows and is a local of the test, so they are gone before the fixture's
    // service is.
    const auto add = [&](const QString& id) { column->addWidget(new SandcellStatus(id, true, &page, &service)); };
    service.setSetup(Provisioner::Ready{{{QStringLiteral("1")}, QStringLiteral("/rt")}});
    service.setRunningNotebooks({QStringLiteral("running"), QStringLiteral("changed")});
    store.setSetup(NotebookSetup{{}, {QStringLiteral("numpy")}, {}, {}});
    // running started with the setup now in the store, changed with an empty one, so only changed
    // gets the restart offer. idle is in none of the sets and shows what a ready runtime gives a
    // notebook with no session.
    service.setStartedSetups({{QStringLiteral("running"), store.setup()}, {QStringLiteral("changed"), NotebookSetup{}}});
    service.setSessionErrors({{QStringLiteral("failed"), QStringLiteral("The machine did not boot.")}});
    service.setStarting({QStringLiteral("installing")});
    service.setInstalling({{QStringLiteral("installing"), {QStringLiteral("numpy")}}});
    service.setNotice(QStringLiteral("changed"), QStringLiteral("Python stopped after 15 minutes idle; variables were cleared."));
    for (const char* id : {"running", "changed", "failed", "installing", "idle"})
        add(QString::fromLatin1(id));
    page.resize(720, 200);
    page.show();
    const LightAndDark shots = screenshots(page, QStringLiteral("sandcell-status"));
    const QList<SandcellStatus*> rows = page.findChildren<SandcellStatus*>();
    ASSERT_EQ(rows.size(), 5);
    for (const SandcellStatus* row : rows) {
        EXPECT_FALSE(shownTexts(*row).isEmpty()) << row->notebookId().toStdString();
        EXPECT_TRUE(shownInLightAndDark(shots, page, row)) << row->notebookId().toStdString();
    }
}

} // namespace
} // namespace keldra
