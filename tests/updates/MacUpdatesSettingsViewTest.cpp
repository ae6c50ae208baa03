/*
 * Checks the updates settings page over a front end that callbacks put into one state after
 * another, and reads the result from label text, enabled switches and visible rows. The page shows
 * what the updater reports, and its switches write back to the framework and the update settings.
 * Two stores are in use: a temporary one for the auth state and framework, and Defaults::shared(),
 * which holds the server choice and is cleared around each test. Status changes reach the page
 * within the callback itself.
 */
#include "updates/UpdateFixture.h"

#include "auth/AccountIndexStore.h"
#include "auth/AuthState.h"
#include "auth/KeychainTokenStore.h"
#include "core/ServerEnvironment.h"
#include "launch/DirectUpdater.h"
#include "launch/UpdateReadiness.h"
#include "launch/views/MacUpdatesSettingsView.h"
#include "support/ScreenshotLightAndDark.h"
#include "ui/MacSettingsPage.h"
#include "ui/SwitchToggle.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace keldra::test {
namespace {

// Where the server choice is stored in the shared defaults. The tests read and remove it directly
// to see whether the page wrote anything.
constexpr char serverKey[] = "keldra_server_environment";

// The page over a front end whose state the test sets through the framework's callbacks.
class MacUpdatesSettingsViewTest : public ::testing::Test {
protected:
    MacUpdatesSettingsViewTest() : readiness(work), updater(readiness)
    {
        updater.log = nullptr;
        // These settings outlive the fixture, so they are cleared before a test as well as after
        // it: a run that stopped halfway may have left a choice behind.
        UpdateSettings::setAlphaBuilds(false);
        Defaults::shared().remove(QLatin1String(serverKey));
    }
    ~MacUpdatesSettingsViewTest() override
    {
        UpdateSettings::setAlphaBuilds(false);
        Defaults::shared().remove(QLatin1String(serverKey));
    }

    // The caller owns the page. Tests keep it in a local, so it goes before the auth state and
    // updater it was built on. The fixed size keeps the screenshots comparable, and the event pass
    // delivers what showing the page has queued.
    std::unique_ptr<MacUpdatesSettingsView> page()
    {
        auto view = std::make_unique<MacUpdatesSettingsView>(auth, updater);
        view->resize(560, 640);
        view->show();
        QCoreApplication::processEvents();
        return view;
    }

    // Finds the label by its object name, so a new name in the page has to be carried over here.
    QString status(const MacUpdatesSettingsView& view) const
    {
        return view.findChild<QLabel*>(QStringLiteral("updates.status"))->text();
    }

    // Built from top to bottom: defaults needs the folder's path, auth points at defaults,
    // readiness takes work and updater takes readiness. Moving one above what it needs would hand
    // it an unbuilt object.
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
    AuthState auth{KeychainTokenStore::inMemoryStore(), std::make_shared<AccountIndexStore>(nullptr), {.defaults = &defaults}};
    LocalWork work;
    UpdateReadiness readiness;
    DirectUpdater updater;
};


TEST_F(MacUpdatesSettingsViewTest, AnUnavailableBuildSaysWhyAndOffersNothing)
{
    // No entries at all, so the missing feed is the reason shown.
    updater.start({});
    auto view = page();
    EXPECT_EQ(status(*view), QStringLiteral("This build has no update feed."));
    EXPECT_FALSE(view->updateButton()->isEnabled());
    EXPECT_EQ(view->updateButton()->text(), QStringLiteral("Check for Updates…"));
    EXPECT_FALSE(view->checksSwitch()->isEnabled());
    EXPECT_FALSE(view->downloadsSwitch()->isEnabled());
    EXPECT_FALSE(view->alphaSwitch()->isEnabled());
    EXPECT_EQ(MacUpdatesSettingsView::lastCheckedText(std::nullopt), QStringLiteral("Never"));
    EXPECT_FALSE(view->statusIsProblem());
    screenshotsLightAndDark(*view, QStringLiteral("updates-page-unavailable"));
}

TEST_F(MacUpdatesSettingsViewTest, TheStatusLineTakesTheFirstRuleThatApplies)
{
    {
        // The same empty entries give another reason here, which shows that the harness is looked
        // at before the missing feed.
        UnderTheHarness harness;
        updater.start({});
    }
    auto view = page();
    // The problem is kept although the reason hides it. It comes to light below, once the updater
    // has started.
    updater.didAbort(UpdateError(UpdateError::feedUnreachable, QStringLiteral("Keldra could not reach the feed.")));
    EXPECT_EQ(status(*view), QStringLiteral("Updates are off while tests run.")) << "the reason wins over a problem";
    EXPECT_FALSE(view->statusIsProblem());

    // The same rules for a running build.
    struct Step {
        std::function<void()> change;
        QString status;
    };
    QTemporaryDir install;
    QVariantMap info{{UpdaterConfiguration::feedURLKey, QString::fromLatin1(UpdaterConfiguration::expectedFeedURL)},
                     {UpdaterConfiguration::publicKeyKey, QString::fromLatin1(QByteArray(32, 'k').toBase64())},
                     {UpdaterConfiguration::requireSignedFeedKey, true},
                     {UpdaterConfiguration::verifyBeforeExtractionKey, true}};
    RecordingUpdateDelegate windows;
    updater.makeFramework = [&](DirectUpdater& front, const QUrl&, const QByteArray& key) {
        SoftwareUpdater::Configuration configuration;
        configuration.feedURL = QUrl(QStringLiteral("https://127.0.0.1:1/macos/updates/appcast.xml"));
        configuration.publicKey = key;
        configuration.defaults = &defaults;
        return std::make_unique<SoftwareUpdater>(configuration, front, windows);
    };
    // No check of its own, which would meet the unreachable feed while the steps run.
    defaults.setBool(QLatin1String(SoftwareUpdater::automaticallyChecksKey), false);
    updater.start(info);
    // Replaces the first page, which is destroyed only after the new one has been built.
    view = page();
    EXPECT_EQ(status(*view), QStringLiteral("Keldra couldn't update: Keldra could not reach the feed. Keldra is unchanged."));
    EXPECT_TRUE(view->statusIsProblem()) << "a problem wins over every other status";
    const auto importing = work.begin(LocalWork::Kind::importing); // holds the install
    // The first step clears the problem. The later ones each add a state without taking back the
    // one before, so the table also checks the ranking: ready to install beats an update on show,
    // which beats one waiting for the quit.
    const Step steps[] = {
        {[&] { updater.didFinishCycle(std::nullopt); },
         QStringLiteral("Keldra checks for updates from ") + QString::fromLatin1("keldraapp.ai") + u'.'},
        {[&] { updater.willInstallOnQuit(item200()); }, QStringLiteral("An update will install when you quit Keldra.")},
        {[&] { updater.willShowUpdate(item200()); }, QStringLiteral("Keldra 2.0 (200) is available.")},
        {[&] { updater.installWhenReady([] {}); }, QStringLiteral("An update is ready to install.")},
    };
    for (const Step& step : steps) {
        step.change();
        // Read straight after the change with no event pass between, so the page has to update
        // itself during the callback.
        EXPECT_EQ(status(*view), step.status);
    }
    EXPECT_EQ(view->updateButton()->text(), QStringLiteral("Install Update")) << "even while an update is shown";
    EXPECT_TRUE(view->updateButton()->isEnabled());
    QCoreApplication::processEvents();
    screenshotsLightAndDark(*view, QStringLiteral("updates-page-ready"));

    view->checksSwitch()->setChecked(false);
    EXPECT_FALSE(view->downloadsSwitch()->isEnabled()) << "no background download without automatic checks";
    EXPECT_FALSE(updater.controller()->automaticallyChecksForUpdates());
    // Automatic checks were stored as off before the start, so this is the step that changes the
    // setting and frees the downloads switch.
    view->checksSwitch()->setChecked(true);
    EXPECT_TRUE(view->downloadsSwitch()->isEnabled());
    // A click toggles, so the expectation below also relies on downloads having been off until
    // now.
    view->downloadsSwitch()->click();
    EXPECT_TRUE(updater.controller()->automaticallyDownloadsUpdates());
}

TEST_F(MacUpdatesSettingsViewTest, AlphaBuildsResetTheServerChoiceAndSignedOutOfferThePicker)
{
    // The updater is not started in this test: the alpha and server choices work without it.
    auto view = page();
    // Asks whether the row would show whenever the page does, so the answer does not depend on the
    // window itself.
    EXPECT_FALSE(view->serverRow()->isVisibleTo(view.get()));
    view->setReceivesAlpha(true);
    EXPECT_TRUE(UpdateSettings::alphaBuilds());
    EXPECT_TRUE(view->serverRow()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->accountNote()->isVisibleTo(view.get())) << "signed out: the picker, not the note";
    EXPECT_EQ(view->server(), ServerEnvironment::production);
    // The environments stand at indexes 1 to 3; the entry at 0 is not compared.
    const QStringList entries{view->serverPicker()->itemText(1), view->serverPicker()->itemText(2),
                              view->serverPicker()->itemText(3)};
    EXPECT_EQ(entries, (QStringList{"web-dev", "alpha", "production"}));
    EXPECT_EQ(view->serverPicker()->currentText(), QStringLiteral("production"));

    view->selectServer(ServerEnvironment::alpha);
    EXPECT_EQ(view->server(), ServerEnvironment::alpha);
    EXPECT_EQ(server_environment::current(), ServerEnvironment::alpha);
    // The stored value goes while the page still has alpha selected. If selecting it again wrote
    // without comparing, the key would come back.
    Defaults::shared().remove(QLatin1String(serverKey));
    view->selectServer(ServerEnvironment::alpha);
    EXPECT_FALSE(Defaults::shared().string(QLatin1String(serverKey))) << "choosing the selected entry stores nothing";
    screenshotsLightAndDark(*view, QStringLiteral("updates-page-alpha"));

    // Saved behind the page, so the store says webDev while the page last selected alpha. Turning
    // alpha off has to clear the store and bring the page back to production.
    server_environment::save(ServerEnvironment::webDev);
    view->setReceivesAlpha(false);
    EXPECT_FALSE(Defaults::shared().string(QLatin1String(serverKey))) << "turning alpha off removes the choice";
    EXPECT_EQ(view->server(), ServerEnvironment::production);
    EXPECT_FALSE(view->serverRow()->isVisibleTo(view.get()));
}

} // namespace
} // namespace keldra::test
