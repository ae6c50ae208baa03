/*
 * Connects the application's life cycle to the model and the process-wide services. Before launch
 * finishes it records whether this is a login-item start; afterwards it hands the updater its
 * settings, starts the model in a detached task and begins listening for wake-ups. When the main
 * loop ends it flushes unsent edits and then tells the model to shut down.
 */
#include "MacAppDelegate.h"

#include "app/AppModel.h"
#include "app/QuitFlush.h"
#include "core/BundleInfo.h"
#include "core/Detached.h"
#include "launch/DirectLaunch.h"
#include "launch/DirectQuitCoordinator.h"
#include "launch/DirectUpdater.h"
#include "platform/SleepWatcher.h"
#include "providers/PushRegistration.h"
#include "settings/LaunchAtLoginModel.h"
#include "sync/ShapeSyncManager.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace keldra {

MacAppDelegate::MacAppDelegate(AppModel& model, QObject* parent)
    : QObject(parent), model_(model)
{
    // Turns off Qt's default of quitting with the last window, which would otherwise end the
    // program while its menu-bar item is still in use.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        gui->setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
    // Qt emits aboutToQuit for each orderly end of the main loop, so the final flush does not
    // depend on which path asked for the quit.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &MacAppDelegate::applicationWillTerminate);
}

void MacAppDelegate::applicationWillFinishLaunching()
{
    // Has to be set before the first window is opened, because it decides whether that window
    // appears.
    model_.setSuppressInitialWindow(LaunchAtLoginModel::launchedAsLoginItem());
    PushRegistration::shared().installDelegate();
}

void MacAppDelegate::applicationDidFinishLaunching(SleepWatcher& sleepWatcher)
{
    QVariantMap info;
    for (const char* key : {"CFBundleShortVersionString", "CFBundleVersion", UpdaterConfiguration::feedURLKey,
                            UpdaterConfiguration::publicKeyKey}) {
        // A key missing from the bundle is left out of the map instead of being stored as an empty
        // value.
        if (const auto value = BundleInfo::shared().string(QLatin1String(key)))
            info.insert(QLatin1String(key), *value);
    }
    // The build compiles its flags in as text.
    for (const char* key : {UpdaterConfiguration::requireSignedFeedKey, UpdaterConfiguration::verifyBeforeExtractionKey}) {
        // Only the exact text "true" becomes true; "True" or "1" becomes false, and a missing flag
        // stays absent.
        if (const auto value = BundleInfo::shared().string(QLatin1String(key)))
            info.insert(QLatin1String(key), *value == QLatin1String("true"));
    }
    DirectUpdater::shared().start(info);
    // The two steps run strictly in sequence: the model starts only after prepare() has completed,
    // and an exception from prepare() skips the start. Being detached, the task lets this callback
    // return while launch continues.
    detach(
        [this]() -> QCoro::Task<void> {
            co_await DirectLaunch::shared().prepare();
            co_await model_.start();
        },
        QStringLiteral("launch"));
    connect(&sleepWatcher, &SleepWatcher::didWake, this, &MacAppDelegate::restartListSyncsAfterWake);
}

void MacAppDelegate::restartListSyncsAfterWake()
{
    // Before start-up has built the services a wake restarts nothing.
    if (const auto& deps = model_.deps())
        deps->shapeSyncManager()->restartListShapes();
}

bool MacAppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    return model_.reopen(hasVisibleWindows);
}

void MacAppDelegate::requestTermination()
{
    // Returning from here does not mean the program is ending, as the coordinator may delay or
    // drop the quit.
    DirectQuitCoordinator::requestTermination();
}

void MacAppDelegate::applicationWillTerminate()
{
    // Edits still unsent (notes typed just before quitting) go out while the services still run.
    QuitFlush::shared().runAll();
    model_.willTerminate();
}

} // namespace keldra
