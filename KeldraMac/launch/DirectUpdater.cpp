/*
 * Connects the update framework to the rest of the program: it starts the framework, keeps the
 * state that menus and settings show, and holds installs back while local work runs. The framework
 * reports through the delegate methods, which log or store what they are told. An install that
 * needs a relaunch goes through installWhenReady(), while one left for quitting makes the quit
 * sequence wait in drainBeforeQuit(). Stored values change through set(), which announces real
 * changes.
 */
#include "launch/DirectUpdater.h"

#include "auth/LocalWork.h"
#include "core/AppStorageRoots.h"
#include "core/Defaults.h"
#include "core/Detached.h"
#include "core/ServerEnvironment.h"
#include "core/TestMode.h"
#include "launch/UpdateReadiness.h"
#include "logging/AxiomLogger.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

constexpr char category[] = "updater";

// Joins the display version and the build, for example "1.4 (212)" for display version 1.4 and
// version text 212.
QString versionLabel(const UpdateItem& item)
{
    return item.displayVersion + QStringLiteral(" (") + item.versionText + u')';
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

DirectUpdater::DirectUpdater(UpdateReadiness& readiness, QObject* parent) : QObject(parent), readiness_(readiness)
{
    // An update downloaded in the background goes in place as the program quits. The framework goes
    // with it, before the application object: its network thread still closes TLS connections as
    // it ends, which needs the application's TLS backend.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        if (!controller_)
            return;
        controller_->installPendingAtQuit();
        controller_.reset();
        set(canCheckForUpdates_, false);
    });
    // The remote log is looked up for each message, not kept, and a message sent while there is
    // none is dropped. The function can be replaced, or emptied to log nothing.
    log = [](RemoteLog::Level level, const QString& message, const QMap<QString, QString>& fields) {
        if (const auto remote = RemoteLog::current())
            remote->logFields(level, message, QLatin1String(category), fields);
    };
}

DirectUpdater::~DirectUpdater() = default;

DirectUpdater::MakeFramework DirectUpdater::installedProgram(UpdateUserDriver& windows)
{
    // The windows are held by reference, so they must outlive both this function and the framework
    // it makes.
    return [&windows](DirectUpdater& delegate, const QUrl& feedURL, const QByteArray& publicKey) {
        SoftwareUpdater::Configuration configuration;
        configuration.feedURL = feedURL;
        configuration.publicKey = publicKey;
        // A build number that is not a plain integer becomes 0 here.
        configuration.runningVersion = appBuildNumber().toLongLong();
        configuration.installation = UpdateInstallation::ofProgram(QCoreApplication::applicationFilePath());
        configuration.downloadFolder = AppStorageRoots::shared().caches + QStringLiteral("/updates");
        configuration.defaults = &Defaults::shared();
        // Quitting for an update takes the same path as any other quit, so remaining work is ended
        // first.
        configuration.quit = [] { DirectQuitCoordinator::requestTermination(); };
        return std::make_unique<SoftwareUpdater>(configuration, delegate, windows);
    };
}

DirectUpdater& DirectUpdater::shared()
{
    static auto* updater = new DirectUpdater(UpdateReadiness::shared(), QCoreApplication::instance());
    return *updater;
}

template <typename T>
void DirectUpdater::set(T& field, T value)
{
    // Equal values emit nothing, so callers may set a field freely without causing needless
    // refreshes.
    if (field == value)
        return;
    field = std::move(value);
    emit changed();
}

void DirectUpdater::start(const QVariantMap& info)
{
    // A second start does nothing while the framework exists. After a failed start it is gone
    // again, so start() may be repeated.
    if (controller_)
        return;
    set(availability_, UpdaterConfiguration::availability(info, isRunningTests()));
    // Without a factory the updater stays idle, even when the configuration says updates are
    // available.
    if (!availability_.available || !makeFramework)
        return;
    const QUrl feedURL(info.value(QLatin1String(UpdaterConfiguration::feedURLKey)).toString());
    const QByteArray key = QByteArray::fromBase64(info.value(QLatin1String(UpdaterConfiguration::publicKeyKey)).toString().toLatin1());
    controller_ = makeFramework(*this, feedURL, key);
    // Connected before the start, so a change during it is not missed. The value is then also read
    // once by hand, for the case that no signal came.
    connect(controller_.get(), &SoftwareUpdater::canCheckForUpdatesChanged, this,
            [this](bool canCheck) { set(canCheckForUpdates_, canCheck); });
    try {
        controller_->start();
        set(canCheckForUpdates_, controller_->canCheckForUpdates());
    } catch (const UpdateError& error) {
        set(availability_, UpdaterConfiguration::Availability::unavailable(
                               QStringLiteral("The updater could not start: ") + error.localizedDescription()));
        // With the framework gone, the actions that depend on it turn off, and the availability
        // set above carries the reason to the user.
        controller_.reset();
        set(canCheckForUpdates_, false);
        send(RemoteLog::Level::error, QStringLiteral("updater did not start"), {}, &error);
    }
    // Guards against a second flush handler when start() is repeated after a failure. The handler
    // sends off the buffered log entries before an install.
    if (!flushRegistered_) {
        flushRegistered_ = true;
        readiness_.addFlushHandler([]() -> QCoro::Task<void> { co_await AxiomLogger::shared()->flush(); });
    }
}

QString DirectUpdater::menuTitle() const
{
    // A pending install goes before a found update, in the same order in which
    // performUpdateAction() decides, so the title matches what a click does.
    if (hasPendingInstall_)
        return QStringLiteral("Install Update");
    if (foundUpdate_)
        return QStringLiteral("Update to ") + *foundUpdate_ + QStringLiteral("…");
    return QStringLiteral("Check for Updates…");
}

bool DirectUpdater::canPerformUpdateAction() const
{
    return availability_.available && (canCheckForUpdates_ || hasPendingInstall_ || foundUpdate_);
}

void DirectUpdater::performUpdateAction()
{
    // An install that was cancelled or failed earlier is tried again here, without a new check.
    if (hasPendingInstall_) {
        if (pendingInstall_)
            installWhenReady(pendingInstall_);
        return;
    }
    if (controller_)
        controller_->checkForUpdates();
}

void DirectUpdater::installWhenReady(std::function<void()> install)
{
    // Kept as pending until the readiness says yes. A cancelled or failed wait leaves it in place,
    // and that is what lets the menu go on offering the install.
    pendingInstall_ = install;
    set(hasPendingInstall_, true);
    detach(this, [this, install = std::move(install)](Bound owned) -> QCoro::Task<void> {
        // With no work running there is nothing to wait for, so no alert flashes up before the
        // install.
        if (!readiness_.work().active().empty())
            showWaitingAlert();
        const ReadinessOutcome outcome = co_await owned(readiness_.prepareForInstall());
        dismissWaitingAlert();
        switch (outcome.kind) {
        case ReadinessOutcome::Kind::ready:
            // The pending state is cleared before the install is called, since that call may end
            // the program. What runs is the copy held by this task, not the field emptied here.
            pendingInstall_ = nullptr;
            set(hasPendingInstall_, false);
            install();
            break;
        // Cancelling is the user's own choice, so it removes an earlier problem instead of
        // reporting one.
        case ReadinessOutcome::Kind::canceled:
            set(lastProblem_, std::optional<QString>());
            break;
        case ReadinessOutcome::Kind::failed:
            set(lastProblem_, std::optional(QStringLiteral("The update was not installed: ") + outcome.message
                                            + QStringLiteral(". Keldra is unchanged; try again from Settings ▸ Updates.")));
            break;
        }
    }, QStringLiteral("update install"));
}

QString DirectUpdater::waitingInformativeText(const std::set<LocalWork::Kind>& kinds)
{
    // Sorted so that the same set of work gives the same sentence: reasons "b" and "a" read
    // "waiting for a and b".
    std::vector<QString> reasons = UpdateReadiness::waitingReasons(kinds);
    // Ascending by code point, as the phrases compare.
    std::sort(reasons.begin(), reasons.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    QStringList joined(reasons.begin(), reasons.end());
    return QStringLiteral("The update installs and Keldra restarts once it stops waiting for ")
        + joined.join(QStringLiteral(" and ")) + QStringLiteral(". Nothing you're recording is interrupted.");
}

void DirectUpdater::showWaitingAlert()
{
    if (!waitingAlert.show)
        return;
    waitingAlertShown_ = true;
    waitingAlert.show(QStringLiteral("Keldra will update when it's done"),
                      waitingInformativeText(readiness_.work().activeKinds()),
                      [updater = QPointer<DirectUpdater>(this)](bool cancel) {
                          if (!updater)
                              return;
                          // Marks the alert as closed before cancelling, because the cancelled
                          // wait leads to dismissWaitingAlert(), which must not dismiss an alert
                          // that has already been answered.
                          updater->waitingAlertShown_ = false;
                          if (cancel)
                              updater->readiness_.cancel();
                      });
}

void DirectUpdater::dismissWaitingAlert()
{
    if (!waitingAlertShown_)
        return;
    // Cleared first, so a dismiss that calls back into this object does not start a second one.
    waitingAlertShown_ = false;
    if (waitingAlert.dismiss)
        waitingAlert.dismiss();
}

bool DirectUpdater::shouldDrainBeforeQuit() const
{
    // Quitting waits only if an update installs at quit. Recording does not count: with recording
    // alone the answer is false, with recording and a data move it is true.
    if (!installsOnQuit_)
        return false;
    const auto kinds = readiness_.work().activeKinds();
    return std::any_of(kinds.begin(), kinds.end(), [](LocalWork::Kind kind) { return kind != LocalWork::Kind::recording; });
}

QCoro::Task<bool> DirectUpdater::drainBeforeQuit()
{
    LocalWork& work = readiness_.work();
    // New work is refused from here on, otherwise the wait could be prolonged by work begun after
    // the quit.
    work.setAdmissionClosed(true);
    QTimer limit;
    limit.setSingleShot(true);
    // When the limit runs out, the waiters are released with false, so the wait below ends even
    // though work is still running.
    connect(&limit, &QTimer::timeout, &work, [&work] { work.resumeWaiters(false); });
    limit.start(quitWaitLimit);
    std::set<LocalWork::Kind> ignoring{LocalWork::Kind::recording};
    // Recordings are left out of the wait, matching the test in shouldDrainBeforeQuit().
    const bool quiet = co_await work.waitUntilQuiescent(std::move(ignoring));
    // Ending the limit early releases the waiters as its running out would.
    if (limit.isActive()) {
        limit.stop();
        work.resumeWaiters(false);
    }
    co_return quiet;
}

std::set<QString> DirectUpdater::allowedChannels()
{
    if (UpdateSettings::alphaBuilds())
        return {QStringLiteral("alpha")};
    // An empty set names no extra channel, so only alpha builds are asked for by name.
    return {};
}

void DirectUpdater::didFindValidUpdate(const UpdateItem& item)
{
    send(RemoteLog::Level::info, QStringLiteral("update found"),
         {{QStringLiteral("build"), item.versionText}, {QStringLiteral("channel"), item.channel.value_or(QStringLiteral("stable"))}});
}

void DirectUpdater::didNotFindUpdate()
{
    send(RemoteLog::Level::info, QStringLiteral("no update found"),
         {{QStringLiteral("alpha"), boolText(UpdateSettings::alphaBuilds())}});
}

void DirectUpdater::didAbort(const UpdateError& error)
{
    // Finding nothing new is an ordinary end of a check, so it is neither shown as a problem nor
    // logged as an abort.
    if (error.code() == UpdateError::noUpdateFound)
        return;
    set(lastProblem_, std::optional(QStringLiteral("Keldra couldn't update: ") + error.localizedDescription()
                                    + QStringLiteral(" Keldra is unchanged.")));
    send(RemoteLog::Level::warning, QStringLiteral("update aborted"), {{QStringLiteral("code"), QString::number(error.code())}},
         &error);
}

void DirectUpdater::didFinishCycle(const std::optional<UpdateError>& error)
{
    // A cycle that ends without an error clears the last problem. One with an error leaves the
    // text in place for the settings to show.
    if (!error)
        set(lastProblem_, std::optional<QString>());
}

void DirectUpdater::willScheduleCheck(double delaySeconds)
{
    // Infinity and NaN have no integer value, so they are logged as an empty string. A finite
    // delay loses its fraction: 3600.9 becomes "3600".
    const QString delay = std::isfinite(delaySeconds) ? QString::number(qint64(std::trunc(delaySeconds))) : QString();
    send(RemoteLog::Level::info, QStringLiteral("update check scheduled"),
         {{QStringLiteral("delaySeconds"), delay}, {QStringLiteral("alpha"), boolText(UpdateSettings::alphaBuilds())}});
}

void DirectUpdater::willNotScheduleChecks()
{
    send(RemoteLog::Level::info, QStringLiteral("automatic update checks are off"));
}

// The answer is to postpone in every case, even when nothing is running: installWhenReady() calls
// the install itself once the readiness allows it.
bool DirectUpdater::shouldPostponeRelaunch(const UpdateItem&, std::function<void()> install)
{
    installWhenReady(std::move(install));
    return true;
}

// This flag is what shouldDrainBeforeQuit() looks at; without it a quit does not wait for local
// work on the updater's behalf.
void DirectUpdater::willInstallOnQuit(const UpdateItem&)
{
    set(installsOnQuit_, true);
}

// The stored label turns the menu title into "Update to 1.4 (212)…" and keeps the action enabled
// until the update is dismissed.
void DirectUpdater::willShowUpdate(const UpdateItem& item)
{
    set(foundUpdate_, std::optional(versionLabel(item)));
}

void DirectUpdater::didDismissUpdate()
{
    set(foundUpdate_, std::optional<QString>());
}

void DirectUpdater::send(RemoteLog::Level level, const QString& message, const QMap<QString, QString>& fields,
                         const UpdateError* error)
{
    if (!log)
        return;
    // The error's text is joined to the message, as in "update aborted | Error: …", while the
    // fields are passed on unchanged.
    const QString text = error ? message + QStringLiteral(" | Error: ") + error->localizedDescription() : message;
    log(level, text, fields);
}

} // namespace keldra
