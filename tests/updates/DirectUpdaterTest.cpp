/*
 * Drives the updater front end through its own calls and the framework's callbacks, and checks the
 * menu title, availability, log entries and problem text that follow. Most tests start it with a
 * valid set of build entries, which leads to the replaced makeFramework hook and a SoftwareUpdater
 * on the fixture's feed and folders. Installs pass through the readiness object, which watches the
 * same LocalWork that a test begins and ends. Results that depend on that work or on the network
 * are polled with waitUntil.
 */
#include "updates/UpdateFixture.h"

#include "launch/DirectUpdater.h"
#include "launch/UpdateReadiness.h"

namespace keldra::test {
namespace {

namespace config = UpdaterConfiguration;

// Entries complete enough for start() to get as far as makeFramework. The key is 32 bytes of 'k'
// in base64 and only has to pass as a well-formed entry, since the hook hands the framework
// another key.
QVariantMap releaseInfo()
{
    return {{config::feedURLKey, QString::fromLatin1(config::expectedFeedURL)},
            {config::publicKeyKey, QString::fromLatin1(QByteArray(32, 'k').toBase64())},
            {config::requireSignedFeedKey, true},
            {config::verifyBeforeExtractionKey, true}};
}

// One call of the log hook, with the fields kept as a map so that a test can check a single value
// by its name.
struct LoggedEvent {
    RemoteLog::Level level;
    QString message;
    QMap<QString, QString> fields;
};

// The front end over the stand-in's feed: its framework is made with the fixture's feed and key
// whatever the build's own entries say, and its windows are the recording delegate's.
class DirectUpdaterTest : public UpdateFixture {
protected:
    // The hooks are in place before a test calls start(), because start() is what runs
    // makeFramework.
    DirectUpdaterTest() : readiness(work), updater(readiness)
    {
        updater.log = [this](RemoteLog::Level level, const QString& message, const QMap<QString, QString>& fields) {
            logged.push_back({level, message, fields});
        };
        updater.makeFramework = [this](DirectUpdater& front, const QUrl&, const QByteArray&) {
            // Counted on entry, so a start that fails afterwards still counts: the bad key test
            // ends at 2, one failure and one success.
            ++frameworksMade;
            SoftwareUpdater::Configuration configuration;
            configuration.feedURL = feedURL();
            // Empty means the fixture's own key. A test fills frameworkKey to make the framework
            // refuse to start.
            configuration.publicKey = frameworkKey.isEmpty() ? publicKey() : frameworkKey;
            // Below the 200 that the tests publish, so that release counts as newer.
            configuration.runningVersion = 100;
            configuration.installation = UpdateInstallation(installRoot.path());
            configuration.downloadFolder = downloads.path();
            configuration.defaults = &defaults;
            // Only counted: the test process goes on after an install and can check how many
            // restarts were asked for.
            configuration.quit = [this] { ++quits; };
            // The framework's callbacks go to the updater under test and its window calls to the
            // recorder, so a test sees both sides of one run.
            return std::make_unique<SoftwareUpdater>(configuration, front, delegate);
        };
        updater.waitingAlert.show = [this](const QString& message, const QString& informative,
                                           std::function<void(bool)> answered) {
            // Nothing answers the alert by itself. The callback is kept until a test calls it, and
            // true is the Cancel Update answer.
            alert = {message, informative};
            answerAlert = std::move(answered);
        };
        updater.waitingAlert.dismiss = [this] { ++alertsDismissed; };
    }

    void startReleaseBuild() { updater.start(releaseInfo()); }

    // Texts alone, in the order they were logged, for tests that ask whether a message appeared at
    // all.
    std::vector<QString> messages() const
    {
        std::vector<QString> texts;
        for (const LoggedEvent& event : logged)
            texts.push_back(event.message);
        return texts;
    }

    // The order of these three matters: readiness is built from work and updater from readiness.
    // Members are destroyed in reverse, so the updater goes while the objects it was built on
    // still exist.
    LocalWork work;
    UpdateReadiness readiness;
    DirectUpdater updater;
    std::vector<LoggedEvent> logged;
    QByteArray frameworkKey;
    int frameworksMade = 0;
    std::pair<QString, QString> alert;
    std::function<void(bool)> answerAlert;
    int alertsDismissed = 0;
};


TEST_F(DirectUpdaterTest, TheMenuItemFollowsTheFrontEnd)
{
    {
        // The harness lasts only for this block. The first start is refused because of it, and the
        // later one succeeds on the same object with the same entries.
        UnderTheHarness harness;
        updater.start(releaseInfo());
    }
    EXPECT_EQ(updater.availability().reason, QStringLiteral("Updates are off while tests run."));
    EXPECT_EQ(frameworksMade, 0) << "an unavailable build makes no framework";
    EXPECT_EQ(updater.menuTitle(), QStringLiteral("Check for Updates…"));
    EXPECT_FALSE(updater.canPerformUpdateAction());

    startReleaseBuild();
    ASSERT_TRUE(updater.controller());
    EXPECT_TRUE(updater.availability().available);
    EXPECT_TRUE(updater.canPerformUpdateAction()) << "the framework can check now";
    startReleaseBuild();
    EXPECT_EQ(frameworksMade, 1) << "a running framework is not started twice";

    // Connected after the start, so the count covers just the two identical calls that follow and
    // not what the start announced.
    int changes = 0;
    QObject::connect(&updater, &DirectUpdater::changed, [&] { ++changes; });
    updater.willShowUpdate(item200());
    updater.willShowUpdate(item200());
    EXPECT_EQ(changes, 1) << "an unchanged value notifies nobody";
    EXPECT_EQ(updater.menuTitle(), QStringLiteral("Update to 2.0 (200)…"));
    updater.didDismissUpdate();
    EXPECT_EQ(updater.menuTitle(), QStringLiteral("Check for Updates…"));
}

TEST_F(DirectUpdaterTest, AFailedStartKeepsTheReasonAndTheNextStartTriesAgain)
{
    // One byte short of a 32-byte key. The build entries are still valid, so the front end gets as
    // far as making the framework and the failure comes from there.
    frameworkKey = QByteArray(31, 'x');
    startReleaseBuild();
    EXPECT_EQ(updater.availability().reason, QStringLiteral("The updater could not start: The update key is not valid."));
    EXPECT_FALSE(updater.controller());
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back().level, RemoteLog::Level::error);
    EXPECT_EQ(logged.back().message, QStringLiteral("updater did not start | Error: The update key is not valid."));
    // Back to the fixture's key, which is the one difference between the failed start and the
    // next.
    frameworkKey.clear();
    startReleaseBuild();
    EXPECT_TRUE(updater.controller());
    EXPECT_EQ(frameworksMade, 2);
}

TEST_F(DirectUpdaterTest, AnInstallWaitsForLocalWorkAndInstallsOnceWhenReady)
{
    startReleaseBuild();
    // Two kinds of work at once, so the alert has to join both reasons in one sentence.
    const auto importing = work.begin(LocalWork::Kind::importing);
    const auto recording = work.begin(LocalWork::Kind::recording);
    int installs = 0;
    updater.installWhenReady([&] { ++installs; });
    EXPECT_EQ(updater.menuTitle(), QStringLiteral("Install Update"));
    EXPECT_EQ(alert.first, QStringLiteral("Keldra will update when it's done"));
    EXPECT_EQ(alert.second, QStringLiteral("The update installs and Keldra restarts once it stops waiting for your "
                                           "import to finish uploading and your recording to end. Nothing you're "
                                           "recording is interrupted."));
    work.end(importing);
    work.end(recording);
    // Polled, since the install need not run inside the end() call that released it.
    ASSERT_TRUE(waitUntil([&] { return installs == 1; }));
    EXPECT_FALSE(updater.hasPendingInstall());
    EXPECT_EQ(alertsDismissed, 1);
    EXPECT_EQ(updater.menuTitle(), QStringLiteral("Check for Updates…"));
}

TEST_F(DirectUpdaterTest, CancelUpdateInstallsNothingAndKeepsTheInstallOnOffer)
{
    startReleaseBuild();
    auto importing = work.begin(LocalWork::Kind::importing);
    int installs = 0;
    updater.installWhenReady([&] { ++installs; });
    ASSERT_TRUE(answerAlert);
    answerAlert(true);
    ASSERT_TRUE(waitUntil([&] { return readiness.phase().kind != UpdateReadiness::Phase::Kind::waiting; }));
    // Leaving the waiting phase is not enough: another pass of the event loop gives an install
    // that was queued by mistake the chance to run before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(installs, 0);
    EXPECT_FALSE(updater.lastProblem());
    EXPECT_EQ(updater.menuTitle(), QStringLiteral("Install Update"));
    EXPECT_TRUE(updater.canPerformUpdateAction());

    // With the import over there is nothing left to wait for, so the menu action can run the
    // callback that was kept from the canceled attempt.
    work.end(importing);
    updater.performUpdateAction();
    ASSERT_TRUE(waitUntil([&] { return installs == 1; })) << "the held install runs the whole flow again";
}

TEST_F(DirectUpdaterTest, OnlyTheFrameworksOwnFailuresBecomeTheProblem)
{
    startReleaseBuild();
    // Drops what the start logged, so the sizes and indexes below count from here.
    logged.clear();
    // Finding no update is an ordinary result, so it leaves neither a problem nor a log entry.
    updater.didAbort(UpdateError(UpdateError::noUpdateFound, QStringLiteral("Keldra is up to date.")));
    EXPECT_FALSE(updater.lastProblem());
    EXPECT_TRUE(logged.empty());
    updater.didAbort(UpdateError(UpdateError::feedSignatureInvalid, QStringLiteral("The update feed is not signed by Keldra's key.")));
    EXPECT_EQ(updater.lastProblem(),
              QStringLiteral("Keldra couldn't update: The update feed is not signed by Keldra's key. Keldra is unchanged."));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].level, RemoteLog::Level::warning);
    EXPECT_EQ(logged[0].fields.value(QStringLiteral("code")), QStringLiteral("2002"));
    // The text is empty here, so the problem still standing is the one didAbort recorded.
    updater.didFinishCycle(UpdateError(UpdateError::feedSignatureInvalid, QString()));
    EXPECT_TRUE(updater.lastProblem()) << "a cycle with an error leaves it";
    updater.didFinishCycle(std::nullopt);
    EXPECT_FALSE(updater.lastProblem());

    // Changed on a running updater: allowedChannels() follows the setting at the next call,
    // without a new start.
    UpdateSettings::setAlphaBuilds(true);
    EXPECT_EQ(updater.allowedChannels(), std::set<QString>{"alpha"});
    // The log holds whole seconds, cut and not rounded: 3600.9 gives 3600, not 3601.
    updater.willScheduleCheck(3600.9);
    EXPECT_EQ(logged.back().fields.value(QStringLiteral("delaySeconds")), QStringLiteral("3600"));
    EXPECT_EQ(logged.back().fields.value(QStringLiteral("alpha")), QStringLiteral("true"));
    UpdateSettings::setAlphaBuilds(false);
    EXPECT_TRUE(updater.allowedChannels().empty());
}

TEST_F(DirectUpdaterTest, TheQuitWaitsForLocalWorkOtherThanARecordingAndNotForever)
{
    const auto recording = work.begin(LocalWork::Kind::recording);
    // The updater is not started in this test, so the answers rest on this callback and the local
    // work alone.
    updater.willInstallOnQuit(item200());
    EXPECT_FALSE(updater.shouldDrainBeforeQuit()) << "a recording never holds the quit";
    auto importing = work.begin(LocalWork::Kind::importing);
    EXPECT_TRUE(updater.shouldDrainBeforeQuit());

    // A short limit keeps the failing case quick. The import is still running, so the wait can end
    // only by the limit, and admission stays closed afterwards.
    updater.quitWaitLimit = std::chrono::milliseconds(50);
    EXPECT_FALSE(runTask(updater.drainBeforeQuit())) << "an import that never ends runs out the limit";
    EXPECT_TRUE(work.admissionClosed());

    // With two minutes to spare, a true result comes from the import ending and not from the
    // limit.
    updater.quitWaitLimit = std::chrono::seconds(120);
    auto draining = updater.drainBeforeQuit();
    work.end(importing);
    EXPECT_TRUE(runTask(std::move(draining)));
}

// As the program quits, a downloaded update goes in place and the framework goes before the
// application object: its network thread would otherwise end after the TLS backend went.
TEST_F(DirectUpdaterTest, AtQuitThePendingUpdateGoesInPlaceAndTheFrameworkGoes)
{
    server->updates().publish(devserver::StandInUpdates::scriptRelease("200", "2.0"));
    startReleaseBuild();
    ASSERT_NE(updater.controller(), nullptr);
    // Automatic downloads must be on before the cycle is reset, so that the check fetches the
    // update without a window and leaves it for the quit.
    updater.controller()->setAutomaticallyDownloadsUpdates(true);
    updater.controller()->resetUpdateCycleAfterShortDelay();
    ASSERT_TRUE(waitUntil([&] { return updater.installsOnQuit(); }));
    // A QPointer becomes null when its object is destroyed, so it shows that the framework is
    // really gone and not just that the updater let go of it.
    QPointer<SoftwareUpdater> framework = updater.controller();
    // Sends the signal without ending the event loop, so later tests can still run. The direct
    // call runs the connected slots of this thread before it returns, which is why the checks
    // below need no wait.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    EXPECT_EQ(currentBuild(), QStringLiteral("200"));
    EXPECT_EQ(updater.controller(), nullptr);
    EXPECT_TRUE(framework.isNull());
    EXPECT_FALSE(updater.canPerformUpdateAction());
}

TEST_F(DirectUpdaterTest, ACheckFromTheMenuFindsTheUpdateAndInstallsItWhenTheProgramIsReady)
{
    server->updates().publish(devserver::StandInUpdates::scriptRelease("200", "2.0"));
    startReleaseBuild();
    // Nothing has been found yet, so the menu action starts a check. No local work is running, so
    // the install that follows is not held up.
    updater.performUpdateAction();
    ASSERT_TRUE(waitUntil([&] { return quits == 1; }));
    EXPECT_EQ(currentBuild(), QStringLiteral("200"));
    EXPECT_FALSE(updater.hasPendingInstall());
    EXPECT_FALSE(updater.foundUpdate()) << "the window is done with the update";
    const auto events = messages();
    // Searched for anywhere in the log, because the install logs after it may push it from the
    // end.
    EXPECT_NE(std::find(events.begin(), events.end(), QStringLiteral("update found")), events.end());
}

} // namespace
} // namespace keldra::test
