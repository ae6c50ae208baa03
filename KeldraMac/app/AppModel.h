#pragma once

#include "app/AppDependencies.h"
#include "auth/AuthState.h"
#include "launcher/LauncherAppState.h"
#include "launcher/LauncherHosting.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class AccountIndexStore;
class AppState;
class CodebaseDesignCapability;
class CodebaseDesignController;
class CodexActivityRecorder;
class RemoteCodebaseDesigns;
class Defaults;
class GlobalShortcutStore;
struct SystemShortcut;
class HotKeyCenter;
class ImportCoordinator;
class LauncherController;
class MenuBarVisibility;
class OAuthService;
class TokenStore;
struct Account;
struct MacViewEnvironment;

// The application model: the objects that live for the whole process and belong to no account
// (navigation state, sign-in state with its two keychain stores, imports, the menu-bar setting,
// the global shortcuts and the launcher), and after start() the composition root of services.
// Creating it only wires the objects together: nothing is created on disk, registered or
// requested from the network until start(). Main thread only; never destroyed in the program.
class AppModel : public QObject, public LauncherHosting, public LauncherAppState {
    Q_OBJECT
    Q_PROPERTY(bool hasStarted READ hasStarted NOTIFY hasStartedChanged)
    Q_PROPERTY(bool suppressInitialWindow READ suppressInitialWindow WRITE setSuppressInitialWindow NOTIFY
                   suppressInitialWindowChanged)

public:
    // The keychain-backed stores of the sign-in state, its other services, and the defaults the
    // settings read.
    struct Stores {
        std::shared_ptr<TokenStore> tokenStore;
        std::shared_ptr<AccountIndexStore> accountIndex;
        AuthState::Services authServices;
        // The program's defaults when none.
        Defaults* defaults = nullptr;
    };

    // The program's model over the system keychain, made on first use.
    static AppModel& shared();
    explicit AppModel(Stores stores, QObject* parent = nullptr);
    ~AppModel() override;

    AppState& appState() const { return *appState_; }
    AuthState& authState() const { return *authState_; }
    ImportCoordinator& imports() const { return *imports_; }
    MenuBarVisibility& menuBar() const { return *menuBar_; }
    GlobalShortcutStore& shortcuts() const { return *shortcuts_; }
    LauncherController* launcher() const { return launcher_.get(); }
    Defaults& defaults() const { return defaults_; }
    // What the main window's views read: this model's state, services, imports and launcher.
    MacViewEnvironment viewEnvironment() const;
    // None until start() builds the composition root.
    const std::optional<AppDependencies>& deps() const { return deps_; }
    // The codebase designs of the signed-in user; none until start().
    CodebaseDesignController* codebaseController() const { return codebaseController_.get(); }
    CodebaseDesignCapability* codebaseDesigns() const;

    // Points the per-user codebase and notebook state at one user, or back at none.
    void applyAccountContext(const QString& userId, const QString& server);
    void clearAccountContext();

    // Opens a new main window; set by the main window's content each time it is shown.
    std::function<void()> openMainWindow;

    // The main window: of the application's titled, non-panel windows that are shown or minimised,
    // the active one, else the last one that was active, else the first.
    QWindow* mainWindow() const;
    // The window hidden at a login-item launch, until a window is shown again.
    QWindow* hiddenLaunchWindow() const { return hiddenLaunchWindow_; }
    // Hides the first window on the next turn of the event loop after a login-item launch; once.
    void hideLaunchWindowIfNeeded();
    // The answer to a reopen request (the program started again): true lets the caller do its own
    // default handling.
    bool reopen(bool hasVisibleWindows);

    bool suppressInitialWindow() const { return suppressInitialWindow_; }
    void setSuppressInitialWindow(bool suppress);
    bool hasStarted() const { return hasStarted_; }

    // Launcher host and application state operations.
    void showMainWindow() override;
    void endMainWindowSheets() override;
    // Runs the file choice on the next turn of the event loop, after the launcher has closed.
    void chooseImport(ImportMenuChoice choice) override;
    QString openTab(MacSection section, std::optional<QString> itemId, QString title, MacViewHint hint) override;
    void replaceTabItem(QString tabId, std::optional<QString> itemId, QString title,
                        std::optional<QString> initialMessage) override;
    void startRecording(std::optional<MemoryType> type) override;
    void newDocument(std::optional<TaskActionType> type) override;
    void showSettings(std::optional<MacSettingsSection> section) override;
    QString makeTrackingId() override;

    // Builds the composition root, installs the sign-in handlers and the notification hooks and
    // restores the last signed-in account. Runs once, and not at all in a test run.
    QCoro::Task<void> start();
    // A test run is marked by the presence of "KELDRA_TESTING" in the environment (core/TestMode.h).
    static bool isRunningTests();
    // The program is ending: the account's syncs stop and its database closes, as at sign-out, so
    // the database is left checkpointed into its main file.
    void willTerminate();
    // Why switching accounts must wait now, or none: local work first, then a codebase
    // investigation, then a running notebook.
    static std::optional<QString> accountSwitchBlockReason();
    static bool canSwitchAccounts();

signals:
    void hasStartedChanged();
    void suppressInitialWindowChanged();
    void depsChanged();

private:
    void connectImports();
    void connectShortcuts();
    static std::shared_ptr<HotKeyCenter> makeHotKeyCenter();
    static std::vector<SystemShortcut> desktopShortcuts();
    QCoro::Task<void> didSignIn();
    QCoro::Task<void> willSignOut(std::optional<Account> account, bool forget);
    void routeNotifications();
    void noteFocusWindow(QWindow* window);

    Defaults& defaults_;
    std::unique_ptr<AppState> appState_;
    std::shared_ptr<AccountIndexStore> accountIndex_;
    std::shared_ptr<TokenStore> tokenStore_;
    std::shared_ptr<OAuthService> oauthService_;
    std::unique_ptr<AuthState> authState_;
    std::unique_ptr<ImportCoordinator> imports_;
    std::optional<AppDependencies> deps_;
    std::unique_ptr<CodebaseDesignController> codebaseController_;
    // In the controller's place for the steps when the user writes designs on a worker computer.
    std::unique_ptr<RemoteCodebaseDesigns> remoteDesigns_;
    std::unique_ptr<CodexActivityRecorder> codexRecorder_;
    std::unique_ptr<MenuBarVisibility> menuBar_;
    std::unique_ptr<GlobalShortcutStore> shortcuts_;
    std::unique_ptr<LauncherController> launcher_;
    QPointer<QWindow> hiddenLaunchWindow_;
    QPointer<QWindow> lastMainWindow_;
    bool suppressInitialWindow_ = false;
    bool hasStarted_ = false;
    // The sessions an earlier run left open are ended at the first sign-in of this one.
    bool staleSessionsEnded_ = false;
};

} // namespace keldra
