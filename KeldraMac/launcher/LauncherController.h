#pragma once

#include "search/LauncherDeliverable.h"

#include <QCoroTask>
#include <QObject>

#include <functional>

namespace keldra {

class AppState;
class Defaults;
class LauncherHosting;

// The floating launcher's state and commands. For now the mode it is shown in and the
// connections the application model gives it; the panel follows modeChanged. Main thread only.
class LauncherController : public QObject {
    Q_OBJECT

public:
    enum class Mode { hidden, search, create, importFile };
    // Why the launcher was hidden.
    static constexpr int shortcutToggle = 3;
    static constexpr int signOut = 5;

    using QObject::QObject;

    AppState* appState = nullptr;
    std::function<bool()> isSignedIn;
    // Creates a task typed into the launcher; true when it was made and shown.
    std::function<QCoro::Task<bool>(LauncherDeliverable, QString)> planTask;
    Defaults* hintDefaults = nullptr;
    std::function<bool()> hasSearchShortcut;
    LauncherHosting* host = nullptr;

    Mode mode() const { return mode_; }
    // Shows the launcher in the mode; the same mode again only asks for focus.
    void present(Mode mode);
    void dismiss(int reason);

signals:
    void modeChanged(keldra::LauncherController::Mode mode);
    void focusRequested();

private:
    void setMode(Mode mode);

    Mode mode_ = Mode::hidden;
};

} // namespace keldra
