/*
 * Sets up the process when the application object is built and then reacts to two signals.
 * Construction narrows the folders' permissions, clears interrupted defaults writes and, unless
 * the options say otherwise, installs the log, crash and termination handlers. After that, each
 * activation starts a session check, a relaunch of stale list syncs and an import reload, while a
 * change of the signed-in user updates the id in both logs. The services come from the shared
 * model, and some exist only once start-up has built them.
 */
#include "KeldraMacApp.h"

#include "api/TokenStore.h"
#include "app/AppModel.h"
#include "app/MacAppDelegate.h"
#include "app/TerminationObserver.h"
#include "audio/SystemAudioCapturer.h"
#include "core/AppStorageRoots.h"
#include "core/Console.h"
#include "core/Defaults.h"
#include "core/Detached.h"
#include "core/PrivateFiles.h"
#include "launch/DirectQuitCoordinator.h"
#include "logging/AxiomLogger.h"
#include "logging/CrashHandlers.h"
#include "logging/CrashReporter.h"
#include "logging/RemoteLog.h"
#include "platform/TerminationSignal.h"
#include "sync/ShapeSyncManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWindow>

namespace keldra {

namespace {

// Passed to the sync manager at each activation as the age from which a list sync counts as stale.
constexpr std::chrono::seconds listSyncStaleAfter{60};

} // namespace

KeldraMacApp::KeldraMacApp(AppModel& model, QObject* parent)
    : KeldraMacApp(model, Options{}, parent)
{
}

KeldraMacApp::KeldraMacApp(AppModel& model, Options options, QObject* parent)
    : QObject(parent), model_(model), delegate_(std::make_unique<MacAppDelegate>(model)),
      terminationObserver_(std::make_unique<TerminationObserver>())
{
    CrashReporter::shared();
    AppStorageRoots::shared();
    // What earlier versions left readable to others is narrowed before anything reads it.
    PrivateFiles::tighten(ownFolders());
    Defaults::shared().removeInterruptedWrites();
    if (options.installProcessHandlers)
        installProcessHandlers();
    // The cast gives null under a plain QCoreApplication, and then no activation handling is
    // connected.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this, &KeldraMacApp::handleScenePhaseChange);
    connect(&model_.authState(), &AuthState::currentUserChanged, this, &KeldraMacApp::updateLogUser);
}

// Defined here because destroying the unique_ptr members needs the complete types, which the
// header only forward-declares.
KeldraMacApp::~KeldraMacApp() = default;

QStringList KeldraMacApp::ownFolders()
{
    const AppStorageRoots& roots = AppStorageRoots::shared();
    // path() drops the file name, so a log at "/a/b/crash.log" yields the folder "/a/b".
    return {roots.applicationSupport, roots.caches, QFileInfo(Defaults::shared().filePath()).path(),
            QFileInfo(CrashReporter::shared().logFilePath()).path()};
}

void KeldraMacApp::installProcessHandlers()
{
    RemoteLog::install(AxiomLogger::shared());
    const QString logPath = CrashReporter::shared().logFilePath();
    CrashHandlers::installUncaughtExceptionHandler(logPath);
    CrashHandlers::installSignalHandlers(logPath);
    // The termination signal is process-wide, so when it is already installed no second connection
    // is made and one signal does not request two quits.
    if (TerminationSignal::isInstalled())
        return;
    // The handler itself only wakes the main loop; the release happens here, and the quit takes the
    // same road as the user's, so the codebase tool, notebooks and a waiting update end in order.
    connect(&TerminationSignal::install(), &TerminationSignal::received, this, [] {
        // Released before the quit is requested, since that request may end the program at once or
        // put the end off.
        SystemAudioCapturer::releaseRecordedResources();
        DirectQuitCoordinator::requestTermination(DirectQuitCoordinator::Origin::system);
    });
}

void KeldraMacApp::handleScenePhaseChange(Qt::ApplicationState phase)
{
    if (phase != Qt::ApplicationActive || AppModel::isRunningTests())
        return;
    // The launcher takes the keyboard over another program: that is no return to this one.
    if (QWindow* focus = QGuiApplication::focusWindow(); focus && focus->property("keldraLauncherPanel").toBool())
        return;
    // Runs detached, so the sync relaunch and import reload below do not wait for a session
    // refresh.
    detach([this] { return refreshSessionIfExpiring(); }, QStringLiteral("session check"));
    // The services are absent until start-up has built them; an activation before that skips the
    // relaunch.
    if (const auto& deps = model_.deps())
        deps->shapeSyncManager()->relaunchListShapesIfStale(listSyncStaleAfter);
    if (model_.imports().accountKey())
        detach([this] { return model_.imports().refresh(); }, QStringLiteral("import reload"));
}

QCoro::Task<void> KeldraMacApp::refreshSessionIfExpiring()
{
    AuthState& auth = model_.authState();
    if (!auth.isAuthenticated())
        co_return;
    // The refresh request is made only when the stored token is near its end, so frequent
    // activations stay cheap.
    const bool expiring = co_await auth.tokenStore().isExpiringSoon();
    if (expiring)
        co_await auth.refreshSession();
}

void KeldraMacApp::updateLogUser()
{
    const auto& user = model_.authState().currentUser();
    // Without a user both logs receive nullopt, which replaces the id of the one who signed out.
    const std::optional<QString> id = user ? std::optional<QString>(user->id) : std::nullopt;
    RemoteLog::setUserId(id);
    AxiomLogger::shared()->setUserId(id);
}

} // namespace keldra
