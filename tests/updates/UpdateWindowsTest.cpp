/*
 * Drives the update windows through UpdateWindows and checks which callbacks follow from clicks,
 * keys, closing, and one window taking another's place. Controls are looked up by object name or
 * label in the dialog that shown() returns at that moment, so a pointer to an earlier dialog is
 * kept wherever its fate matters. The waiting-alert tests chain a LocalWork, an UpdateReadiness
 * and a DirectUpdater: a begun import holds the install back, and ending it lets the install run.
 */
#include "updates/UpdateFixture.h"

#include "launch/DirectUpdater.h"
#include "launch/UpdateReadiness.h"
#include "launch/views/UpdateWindows.h"
#include "support/ScreenshotLightAndDark.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace keldra::test {
namespace {

// The windows with no main window to lie over.
class UpdateWindowsTest : public ::testing::Test {
protected:
    // Gives null both when no window is up and when the window has no child of that name and type.
    // The default type suits checks on presence or on being enabled, where the exact class does
    // not matter.
    template <typename T = QWidget>
    T* control(const char* name) const
    {
        return windows.shown() ? windows.shown()->findChild<T*>(QLatin1String(name)) : nullptr;
    }

    // Matches the whole label and gives null if none fits. A window must be up, since shown() is
    // used without a check.
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* candidate : windows.shown()->findChildren<QPushButton*>()) {
            if (candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }

    UpdateWindows windows{nullptr};
};

// The found update shows the feed's release notes as plain text, markup and all, and answers once.
TEST_F(UpdateWindowsTest, AFoundUpdateShowsItsReleaseNotesAsText)
{
    UpdateItem item = item200();
    // Holds a tag, a bare ampersand and a remote image. Read as HTML, the tags would vanish from
    // toPlainText, so the text comes back equal only if nothing was interpreted.
    item.releaseNotes = QStringLiteral("Imports <b>PDFs</b> & Word files faster.\n\n<img src=\"https://x/y.png\">");
    // A list rather than a flag, so that a second answer from the same window would show.
    std::vector<bool> replies;
    windows.showUpdateFound(item, [&](bool install) { replies.push_back(install); });
    ASSERT_NE(windows.shown(), nullptr);
    EXPECT_EQ(control<QLabel>("update-found-title")->text(), QStringLiteral("Keldra 2.0 (200) is available"));
    auto* notes = control<QPlainTextEdit>("update-release-notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->toPlainText(), item.releaseNotes);
    EXPECT_TRUE(notes->isReadOnly());
    screenshotsLightAndDark(*windows.shown(), QStringLiteral("update-found"));
    button(QStringLiteral("Later"))->click();
    EXPECT_EQ(replies, std::vector<bool>{false});

    item.releaseNotes.clear();
    windows.showUpdateFound(item, [&](bool install) { replies.push_back(install); });
    EXPECT_EQ(control("update-release-notes"), nullptr) << "no notes, no empty box";
    button(QStringLiteral("Install and Restart"))->click();
    // Comparing the full list also covers the first window: had the second showing made it answer
    // again, a further false would stand between these two.
    EXPECT_EQ(replies, (std::vector<bool>{false, true}));
}

// A found update shown again in the place of the first window leaves the answer to the new one,
// so the update stays on show; any other window in its place is its "Later".
TEST_F(UpdateWindowsTest, AFoundUpdateInTheFirstsPlaceGivesTheOnlyAnswer)
{
    std::vector<std::string> replies;
    // Marks each answer with its window and outcome, so "second+" means the second was accepted
    // and "third-" that the third was declined. The window name is captured by value because the
    // parameter is gone by the time the reply runs.
    const auto replyAs = [&](const char* window) {
        return [&replies, window](bool install) { replies.push_back(std::string(window) + (install ? "+" : "-")); };
    };
    windows.showUpdateFound(item200(), replyAs("first"));
    windows.showUpdateFound(item200(), replyAs("second"));
    EXPECT_TRUE(replies.empty()) << "nobody answered the first";
    button(QStringLiteral("Install and Restart"))->click();
    EXPECT_EQ(replies, std::vector<std::string>{"second+"});
    windows.showUpdateFound(item200(), replyAs("third"));
    windows.showUpToDate();
    EXPECT_EQ(replies, (std::vector<std::string>{"second+", "third-"}));
}

// The download's window follows the bytes, cancels only while downloading, and closes when told.
TEST_F(UpdateWindowsTest, TheProgressWindowFollowsTheDownloadAndCancelsOnlyIt)
{
    UpdateItem item = item200();
    item.archiveLength = 12'000'000;
    // One counter serves all three downloads below. It reaches 1 with the first one's Cancel and
    // must stay there through the other two.
    int cancels = 0;
    windows.showDownloadStarted(item, [&] { ++cancels; });
    auto* bar = control<QProgressBar>("update-progress-bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(control<QLabel>("update-progress-text")->text(), QStringLiteral("Downloading Keldra 2.0 (200)…"));
    windows.showDownloadProgress(3'000'000, 12'000'000);
    // 3,000,000 of 12,000,000 bytes is a quarter, shown as 250, so the whole corresponds to 1000
    // steps. The text counts a megabyte as 1,000,000 bytes.
    EXPECT_EQ(bar->value(), 250);
    EXPECT_EQ(bar->text(), QStringLiteral("3 MB of 12 MB"));
    screenshotsLightAndDark(*windows.shown(), QStringLiteral("update-progress"));
    // Kept before the click, since shown() need not return this dialog once it has been cancelled.
    QDialog* downloading = windows.shown();
    control<QPushButton>("update-progress-cancel")->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(downloading->isVisible());

    windows.showDownloadStarted(item, [&] { ++cancels; });
    QDialog* window = windows.shown();
    windows.showExtracting();
    EXPECT_EQ(control<QLabel>("update-progress-text")->text(), QStringLiteral("Checking and unpacking the update…"));
    EXPECT_FALSE(control("update-progress-cancel")->isEnabled());
    // QDialog calls reject() for Escape, a route that a disabled Cancel button does not block, so
    // it has to be tried separately.
    window->reject();
    EXPECT_EQ(cancels, 1) << "unpacking cannot be cancelled";

    windows.showDownloadStarted(item, [&] { ++cancels; });
    QDialog* done = windows.shown();
    windows.dismissProgress();
    EXPECT_FALSE(done->isVisible());
    EXPECT_EQ(cancels, 1) << "closing when done cancels nothing";
}

// Escape and closing the waiting alert leave the install held, so it goes ahead once the work
// ends; only "Cancel Update" gives it up.
TEST_F(UpdateWindowsTest, OnlyCancelUpdateGivesUpTheWaitingInstall)
{
    // Each object is built from the one before it, so this order also makes them go in the right
    // order: the updater first and the work last.
    LocalWork work;
    UpdateReadiness readiness(work);
    DirectUpdater updater(readiness);
    updater.log = [](RemoteLog::Level, const QString&, const QMap<QString, QString>&) {};
    // Installed once for all the rounds below; each installWhenReady that has to wait then brings
    // up an alert of its own.
    windows.installWaitingAlert(updater);
    const std::vector<std::pair<const char*, std::function<void(QDialog&)>>> answers{
        {"Escape", [](QDialog& alert) { QTest::keyClick(&alert, Qt::Key_Escape); }},
        {"closing the window", [](QDialog& alert) { alert.close(); }},
    };
    for (const auto& [answer, give] : answers) {
        // The import begins before the install is asked for, otherwise there would be nothing to
        // wait for and no alert.
        auto importing = work.begin(LocalWork::Kind::importing);
        int installs = 0;
        updater.installWhenReady([&] { ++installs; });
        auto* alert = qobject_cast<QMessageBox*>(windows.shown());
        ASSERT_NE(alert, nullptr) << answer;
        ASSERT_EQ(alert->buttons().size(), 2);
        EXPECT_EQ(alert->buttons().at(0)->text(), QStringLiteral("Keep Waiting"));
        // Return presses the default button of a message box, so a hasty key must land on waiting
        // and not on giving the update up.
        EXPECT_EQ(alert->defaultButton(), button(QStringLiteral("Keep Waiting")));
        give(*alert);
        EXPECT_FALSE(updater.isWaitingAlertShown()) << answer;
        // Gives a cancellation queued by the answer the chance to take effect before the phase is
        // read.
        QCoreApplication::processEvents();
        ASSERT_NE(readiness.phase().kind, UpdateReadiness::Phase::Kind::canceled) << answer << " keeps waiting";
        work.end(importing);
        EXPECT_TRUE(waitUntil([&] { return installs == 1; })) << answer << " leaves the update to install";
        // The callback refers to this round's installs, which ends with the round, so none may be
        // left pending.
        EXPECT_FALSE(updater.hasPendingInstall());
    }

    auto importing = work.begin(LocalWork::Kind::importing);
    int installs = 0;
    updater.installWhenReady([&] { ++installs; });
    ASSERT_NE(windows.shown(), nullptr);
    screenshotsLightAndDark(*windows.shown(), QStringLiteral("update-waiting"));
    button(QStringLiteral("Cancel Update"))->click();
    // The cancellation must have reached the readiness before the work ends. If it were still
    // waiting at that point, ending the import would let the install go ahead.
    ASSERT_TRUE(waitUntil([&] { return readiness.phase().kind != UpdateReadiness::Phase::Kind::waiting; }));
    work.end(importing);
    // An install that was wrongly kept would run here, before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(installs, 0);
    EXPECT_TRUE(updater.hasPendingInstall()) << "Install Update stays on offer";
}

// Another window taking the waiting alert's place is no answer: the install stays held and goes
// ahead once the work ends, and the end of the wait leaves that window open. A second alert in the
// place of the first carries the showing on, and the end of the wait closes it.
TEST_F(UpdateWindowsTest, AWindowInTheWaitingAlertsPlaceKeepsTheInstallHeld)
{
    LocalWork work;
    UpdateReadiness readiness(work);
    DirectUpdater updater(readiness);
    updater.log = [](RemoteLog::Level, const QString&, const QMap<QString, QString>&) {};
    windows.installWaitingAlert(updater);
    auto importing = work.begin(LocalWork::Kind::importing);
    int installs = 0;
    updater.installWhenReady([&] { ++installs; });
    ASSERT_NE(qobject_cast<QMessageBox*>(windows.shown()), nullptr);
    windows.showUpToDate();
    // A QPointer turns null when its dialog is deleted, so the later checks can ask about a window
    // that may be gone.
    const QPointer<QDialog> upToDate = windows.shown();
    EXPECT_FALSE(updater.isWaitingAlertShown()) << "the alert is no longer shown";
    QCoreApplication::processEvents();
    ASSERT_NE(readiness.phase().kind, UpdateReadiness::Phase::Kind::canceled) << "nobody cancelled";
    work.end(importing);
    ASSERT_TRUE(waitUntil([&] { return installs == 1; }));
    // Lets whatever the end of the wait has queued run first, so that a wrongly closed window
    // would be seen.
    QCoreApplication::processEvents();
    EXPECT_TRUE(upToDate && upToDate->isVisible()) << "the end of the wait is not the other window's answer";
    if (upToDate)
        upToDate->close();

    importing = work.begin(LocalWork::Kind::importing);
    updater.installWhenReady([&] { ++installs; });
    const QPointer<QDialog> first = windows.shown();
    updater.installWhenReady([&] { ++installs; });
    const QPointer<QDialog> second = windows.shown();
    // Unless the second call made a new dialog, the checks that follow would say nothing about one
    // alert replacing another.
    ASSERT_NE(first, second);
    EXPECT_TRUE(updater.isWaitingAlertShown()) << "the second alert shows";
    work.end(importing);
    // The count stood at 1 after the first half, so 2 means one further install, although
    // installWhenReady was called twice.
    ASSERT_TRUE(waitUntil([&] { return installs == 2; }));
    EXPECT_FALSE(updater.isWaitingAlertShown());
    // Deleted and merely hidden both count as taken down.
    EXPECT_TRUE(!second || !second->isVisible()) << "the wait's end takes the alert down";
}

} // namespace
} // namespace keldra::test
