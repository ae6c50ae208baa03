#include "notebooks/views/SandcellStatus.h"

#include "notebooks/SandcellService.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Provisioner = sandcell::RuntimeProvisioner;

QString statusText(const SandcellStatus& status)
{
    auto* text = status.findChild<QLabel*>(QStringLiteral("sandcell-status-text"));
    return text ? text->text() : QString();
}

TEST(SandcellStatusTest, TheStateItemTellsWhatPythonDoesAndOffersTheFittingAction)
{
    using Kind = NotebookPythonState::Kind;
    NotebookPythonState needsSetup{Kind::needsSetup};
    needsSetup.downloadBytes = 1'500'000'000;
    const SandcellStatus::StateItem setup = SandcellStatus::stateItem(needsSetup);
    EXPECT_EQ(setup.control, "Set up Python");
    EXPECT_TRUE(setup.tooltip.startsWith(QStringLiteral("Python runs on this Mac in a private VM. The first setup downloads ")));

    NotebookPythonState failed{Kind::setupFailed};
    failed.message = QStringLiteral("The disk is full.");
    EXPECT_EQ(SandcellStatus::stateItem(failed), (SandcellStatus::StateItem{"Python setup stopped", "exclamationmark.triangle",
                                                                             "The disk is full.", "Retry"}));
    NotebookPythonState stopped{Kind::sessionFailed};
    stopped.message = QStringLiteral("It quit.");
    EXPECT_TRUE(SandcellStatus::stateItem(stopped).warns);
    EXPECT_EQ(SandcellStatus::stateItem(NotebookPythonState{Kind::starting}).text, "Starting Python…");

    EXPECT_EQ(SandcellStatus::setupProgressText(Provisioner::Phase::checking, 0, 0), "Checking…");
    EXPECT_TRUE(SandcellStatus::setupProgressText(Provisioner::Phase::downloading, 0, 2'000'000)
                    .startsWith(QStringLiteral("Downloading Python: ")));
}

TEST(SandcellStatusTest, TheRowFollowsTheServiceAndItsNotice)
{
    SandcellService service;
    service.setSetup(Provisioner::Working{Provisioner::Phase::downloading, 0, 0});
    SandcellStatus status(QStringLiteral("n1"), false, service);
    EXPECT_TRUE(statusText(status).startsWith(QStringLiteral("Downloading Python: "))) << "a total of 0 divides nothing";

    service.setSetup(Provisioner::Ready{});
    EXPECT_EQ(statusText(status), "Starting Python…") << "neither starting nor running";
    service.setRunningNotebooks({QStringLiteral("n1")});
    EXPECT_EQ(statusText(status), "Python running");

    service.setNotice(QStringLiteral("n1"), QStringLiteral("Python restarted."));
    auto* ok = status.findChild<QPushButton*>(QStringLiteral("sandcell-status-ok"));
    ASSERT_NE(ok, nullptr);
    ok->click();
    EXPECT_EQ(service.notice(QStringLiteral("n1")), std::nullopt);
    EXPECT_EQ(status.findChild<QPushButton*>(QStringLiteral("sandcell-status-ok")), nullptr);
}

} // namespace
} // namespace keldra
