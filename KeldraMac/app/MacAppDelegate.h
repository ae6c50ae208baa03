#pragma once

#include <QObject>

#include <functional>

namespace keldra {

class AppModel;
class SleepWatcher;

// The application's life-cycle callbacks: launch, reopen, quit and the last window closing. It
// holds nothing of its own; each callback goes to the application model or a process-wide
// service. Main thread only.
class MacAppDelegate : public QObject {
    Q_OBJECT

public:
    explicit MacAppDelegate(AppModel& model, QObject* parent = nullptr);

    // Before any window: whether this is a login-item launch, and the notification centre.
    void applicationWillFinishLaunching();
    // The updater's configuration, the start task (data move, then start-up) and the wake observer.
    void applicationDidFinishLaunching(SleepWatcher& sleepWatcher);
    // The program was started again or its icon activated; true lets the caller open a window.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // A quit request from the menus, the menu-bar item or the desktop session: ends the program
    // now, later once the quit coordinator's work is done, or not at all when the user keeps it.
    void requestTermination();
    // The main loop has ended, however the quit came (menus, the desktop session, SIGTERM).
    void applicationWillTerminate();
    // The program keeps running in the menu-bar item when its last window closes.
    static bool applicationShouldTerminateAfterLastWindowClosed() { return false; }

private:
    void restartListSyncsAfterWake();

    AppModel& model_;
};

} // namespace keldra
