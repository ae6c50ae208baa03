/*
 * Assembles the program's visible parts around one application object: main windows, tray icon
 * with its menu, update windows and launcher presenter. The constructor fills the screen registry
 * before a window can be opened through it, then connects the shared services and signals. Windows
 * delete themselves on close, so the list holds guarded pointers that may have turned null.
 * Several longer-lived objects are given callbacks or pointers into this one, and the destructor
 * takes back the updater's and the launcher's before the members go.
 */
#include "app/views/MacAppScenes.h"

#include "actions/ActionSurfaceViewModel.h"
#include "api/APIClient.h"
#include "app/AppDependencies.h"
#include "app/AccountState.h"
#include "app/AppModel.h"
#include "app/AppState.h"
#include "audio/AudioHardware.h"
#include "app/KeldraMacApp.h"
#include "app/MacAppDelegate.h"
#include "app/views/MacAppCommands.h"
#include "app/views/MacAppRoot.h"
#include "app/views/MacFeatureScreens.h"
#include "auth/AuthState.h"
#include "home/views/HomeScreens.h"
#include "imports/ImportCoordinator.h"
#include "launch/DirectUpdater.h"
#include "launch/views/UpdateWindows.h"
#include "launcher/LauncherController.h"
#include "launcher/views/LauncherPanel.h"
#include "notebooks/views/NotebookFilePanels.h"
#include "documents/UnsentDocumentEditsRecovery.h"
#include "memories/UnsentTextNoteRecovery.h"
#include "recording/InterruptedRecordingRecovery.h"
#include "search/EmailRecents.h"
#include "search/GlobalShortcutStore.h"
#include "search/HotKeyCenter.h"
#include "sync/ShapeSyncManager.h"
#include "settings/MenuBarVisibility.h"
#include "settings/views/MenuBarExtraContent.h"
#include "settings/views/MenuBarIcons.h"
#include "ui/ScreenRegistry.h"
#include "window/SharedFeatureModels.h"

#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace keldra {

namespace {

// The callbacks keep a reference to the application and look up the model, launcher and shortcuts
// when they run, so the menu can be built before those reach their final state. The application
// has to outlive the menu.
MenuBarExtraContent::Actions menuBarActions(KeldraMacApp& app)
{
    MenuBarExtraContent::Actions actions;
    actions.showMainWindow = [&app] { app.model().showMainWindow(); };
    actions.presentLauncher = [&app](GlobalShortcutSlot slot) {
        // Without a launcher the menu item does nothing. Each slot other than search opens the
        // launcher in create mode.
        if (LauncherController* launcher = app.model().launcher())
            launcher->present(slot == GlobalShortcutSlot::search ? LauncherMode::search
                                                                 : LauncherMode::create);
    };
    actions.quit = [&app] { app.delegate().requestTermination(); };
    // Only a shortcut that works is offered beside its item.
    actions.shortcut = [&app](GlobalShortcutSlot slot) -> std::optional<MenuBarShortcut> {
        const GlobalShortcutStatus status = app.model().shortcuts().status(slot);
        if (status.kind != GlobalShortcutStatus::Kind::set)
            return std::nullopt;
        return MenuBarShortcut{int(status.shortcut.keyCode), status.shortcut.modifiers,
                               GlobalShortcut::keyName(status.shortcut.keyCode),
                               GlobalShortcut::modifierSymbols(status.shortcut.modifiers)};
    };
    return actions;
}

} // namespace

MacAppScenes::MacAppScenes(KeldraMacApp& app, QObject* parent)
    : QObject(parent), app_(app), commands_(std::make_unique<MacAppCommands>(app)),
      menu_(std::make_unique<MenuBarExtraContent>(app.model().authState(), app.model().appState().navigation(),
                                                  menuBarActions(app))),
      tray_(std::make_unique<QSystemTrayIcon>())
{
    // The menu is the connection's context object, so the connection ends with it. A rebuild is
    // needed because the shortcut shown beside an item is read through the callback above.
    connect(&app.model().shortcuts(), &GlobalShortcutStore::statusChanged, menu_.get(), [this] { menu_->rebuild(); });
    // Start-up measurements compare the whole program with one that knows only Home's screens.
    if (qEnvironmentVariable("KELDRA_STARTUP_SCREENS") == u"home")
        registerHomeScreens(ScreenRegistry::shared());
    else
        registerFeatureScreens(ScreenRegistry::shared());
    // The tray icon does not own its context menu. The menu is declared before the icon in the
    // class, so it is destroyed after it.
    tray_->setContextMenu(menu_.get());
    // The updater's windows lie over the first main window; the framework is made at its start.
    updateWindows_ = std::make_unique<UpdateWindows>([this] {
        const QList<QWidget*> windows = mainWindows();
        return windows.isEmpty() ? nullptr : windows.first();
    });
    // The factory is given a reference to the update windows, so they are made first and the
    // destructor clears the factory before they are destroyed.
    DirectUpdater::shared().makeFramework = DirectUpdater::installedProgram(*updateWindows_);
    updateWindows_->installWaitingAlert(DirectUpdater::shared());
    AppModel& model = app_.model();
    attachSharedFeatureModels(model.appState());
    InterruptedRecordingRecovery::followAccounts(model);
    UnsentTextNoteRecovery::followAccounts(model);
    UnsentDocumentEditsRecovery::followAccounts(model);
    ActionSurfaceViewModel::clearDraftCacheOnAccountChanges(model.appState(), model.authState());
    connect(&model.menuBar(), &MenuBarVisibility::isVisibleChanged, this, &MacAppScenes::updateMenuBarItem);
    connect(&model.appState().account(), &AccountState::isRecordingChanged, this, &MacAppScenes::updateMenuBarItem);
    // Trigger is the plain click. Other reasons, such as the context request that opens the menu,
    // are left alone here.
    connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            app_.model().showMainWindow();
    });
    // A Jupyter notebook becomes a notebook of its own in the backend, not an import of the list.
    model.imports().chooseNotebook = [] { NotebookFiles::chooseImport(); };
    // The signals above report changes, so the first icon, tooltip and visibility have to be set
    // by hand.
    updateMenuBarItem();
    makeLauncherPanel();
}

MacAppScenes::~MacAppScenes()
{
    // Clears the pointer just when it is still this object's presenter; one installed later by
    // someone else stays.
    if (LauncherController* launcher = app_.model().launcher(); launcher && launcher->presenter == launcherPresenter_.get())
        launcher->presenter = nullptr;
    DirectUpdater::shared().makeFramework = nullptr;
    DirectUpdater::shared().waitingAlert = {};
    // Done in the body, while the commands and the menu still exist, since members are destroyed
    // after it. A window that has already closed gives null here, and deleting null does nothing.
    for (const auto& window : windows_)
        delete window.data();
}

// Both signals, recording and visibility, lead here, and the whole state is read again, so it
// doesn't matter which one changed or in what order they came.
void MacAppScenes::updateMenuBarItem()
{
    const bool recording = app_.model().appState().account().isRecording();
    tray_->setIcon(recording ? MenuBarIcons::menuBarRecordingIcon() : MenuBarIcons::menuBarIdleIcon());
    tray_->setToolTip(MenuBarIcons::description(recording));
    tray_->setVisible(app_.model().menuBar().isVisible());
}

// Without a launcher there is no presenter, and the destructor allows for that too.
void MacAppScenes::makeLauncherPanel()
{
    AppModel& model = app_.model();
    LauncherController* launcher = model.launcher();
    if (!launcher)
        return;
    LauncherServices services;
    // Asked anew at each call, because the sign-in state and the dependencies can change while the
    // panel lives. An unset isSignedIn counts as signed out, and the result is then null.
    services.client = [&model, launcher]() -> std::shared_ptr<APIClient> {
        const bool signedIn = launcher->isSignedIn && launcher->isSignedIn();
        return signedIn && model.deps() ? model.deps()->apiClient() : nullptr;
    };
    // Null until both the dependencies and their sync manager exist, so a user of this service has
    // to allow for having no database.
    services.database = [&model]() -> std::shared_ptr<AppDatabase> {
        const std::shared_ptr<ShapeSyncManager> sync = model.deps() ? model.deps()->shapeSyncManager() : nullptr;
        return sync ? sync->database() : nullptr;
    };
    services.defaults = &model.defaults();
    services.recents = &EmailRecents::shared();
    services.account = &model.appState().account();
    services.audio = &AudioHardware::system();
    services.pressTime = [&model] { return model.shortcuts().center().lastPressTime(); };
    services.activationToken = [&model] { return model.shortcuts().center().takeActivationToken(); };
    launcherPresenter_ = std::make_unique<LauncherPanelPresenter>(*launcher, std::move(services));
    // The controller gets a plain pointer; ownership stays with this object.
    launcher->presenter = launcherPresenter_.get();
}

QWidget* MacAppScenes::openMainWindow()
{
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("main"));
    // The window has no parent, so closing it is what frees it; the destructor deletes those still
    // open.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(defaultWindowSize);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MacAppRoot(app_.model(), [this] { openMainWindow(); }, window));
    // The layout has to be in place by now, because the menu bar may be put above its content.
    commands_->attach(window);
    // Drops the entries of windows closed since the last opening, so the list doesn't grow with
    // each one.
    windows_.removeAll(nullptr);
    windows_.append(window);
    window->show();
    return window;
}

// Gives the windows that still exist, in the order they were opened, so the first is the oldest
// one still there.
QList<QWidget*> MacAppScenes::mainWindows() const
{
    QList<QWidget*> list;
    for (const auto& window : windows_) {
        if (window)
            list.append(window);
    }
    return list;
}

} // namespace keldra
