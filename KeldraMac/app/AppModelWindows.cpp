// The application model's handling of the main window: finding it, bringing it forward, hiding it
// at a login-item launch, ending its sheets and answering a reopen.

#include "app/AppModel.h"

#include <QGuiApplication>
#include <QTimer>

namespace keldra {

namespace {

// Panels (tool windows, pop-ups), dialogs and sheets are never the main window.
bool isCandidate(const QWindow* window)
{
    return window->type() == Qt::Window;
}

// Minimised is tested on its own, so a minimised window counts whatever isVisible answers for it.
bool isShownOrMinimised(const QWindow* window)
{
    return window->isVisible() || (window->windowStates() & Qt::WindowMinimized);
}

QList<QWindow*> shownCandidates()
{
    QList<QWindow*> kept;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (isCandidate(window) && isShownOrMinimised(window))
            kept.append(window);
    }
    return kept;
}

} // namespace

void AppModel::noteFocusWindow(QWindow* window)
{
    // Focus moving to a dialog, a panel or nothing keeps the earlier window, so mainWindow can
    // still find it.
    if (window && isCandidate(window))
        lastMainWindow_ = window;
}

// Prefers the active candidate, then the one last focused, then the first listed. Null means that
// no candidate is shown or minimised; a hidden one does not count.
QWindow* AppModel::mainWindow() const
{
    const QList<QWindow*> kept = shownCandidates();
    for (QWindow* window : kept) {
        if (window->isActive())
            return window;
    }
    // The remembered window may have been hidden since it had focus, so it must still be among the
    // shown ones.
    if (lastMainWindow_ && kept.contains(lastMainWindow_.data()))
        return lastMainWindow_;
    return kept.isEmpty() ? nullptr : kept.first();
}

void AppModel::showMainWindow()
{
    QWindow* window = mainWindow();
    // mainWindow passes over hidden windows, so the one hidden at launch is reached through its
    // own pointer.
    if (!window)
        window = hiddenLaunchWindow_;
    if (!window) {
        if (openMainWindow)
            openMainWindow();
        return;
    }
    hiddenLaunchWindow_.clear();
    // Only the minimised bit is cleared, so a window that was also maximised comes back maximised.
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}

void AppModel::hideLaunchWindowIfNeeded()
{
    if (!suppressInitialWindow_)
        return;
    // Cleared before the timer is set, so a second call returns early and hides nothing.
    setSuppressInitialWindow(false);
    // A zero timer fires from the event loop, after the code now running has returned, so windows
    // that code still creates are hidden too.
    QTimer::singleShot(0, this, [this] {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (!isCandidate(window))
                continue;
            hiddenLaunchWindow_ = window;
            window->hide();
        }
    });
}

void AppModel::endMainWindowSheets()
{
    QWindow* main = mainWindow();
    if (!main)
        return;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->transientParent() == main && window->isVisible() && window->modality() != Qt::NonModal)
            window->close();
    }
}

// False means the reopen was answered here by showing or opening a window; true means nothing was
// done.
bool AppModel::reopen(bool hasVisibleWindows)
{
    if (hasVisibleWindows)
        return true;
    if (mainWindow() || openMainWindow || hiddenLaunchWindow_) {
        showMainWindow();
        return false;
    }
    return true;
}

} // namespace keldra
