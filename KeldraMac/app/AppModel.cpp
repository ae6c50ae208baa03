/*
 * Builds the process-wide objects and wires them together through callbacks. shared() supplies the
 * keychain-backed stores; the constructor then connects the sign-in state, launcher, imports and
 * shortcuts. What the launcher asks for, such as opening a tab or starting a recording, passes
 * through short forwarding methods into AppState. The account services are optional: views receive
 * a function that looks them up and hear of changes through depsChanged.
 */
#include "app/AppModel.h"

#include "app/AppState.h"
#include "app/MacViewEnvironment.h"
#include "app/Navigation.h"
#include "app/NewItems.h"
#include "auth/AccountIndexStore.h"
#include "auth/KeychainTokenStore.h"
#include "auth/LocalWork.h"
#include "auth/OAuthService.h"
#include "auth/TimedKeychain.h"
#include "codebase/CodebaseDesignController.h"
#include "codebase/BundledCLI.h"
#include "codebase/CodexActivityRecorder.h"
#include "codebase/ManagedCodebaseService.h"
#include "codebase/RemoteCodebaseDesigns.h"
#include "core/AppStorageRoots.h"
#include "core/Defaults.h"
#include "core/Detached.h"
#include "core/PlatformWords.h"
#include "core/TestMode.h"
#include "imports/ImportCoordinator.h"
#include "launcher/LauncherController.h"
#include "notebooks/SandcellService.h"
#include "platform/Keychain.h"
#include "providers/PushRegistration.h"
#include "search/GlobalShortcutStore.h"
#include "platform/hotkeys/DesktopShortcuts.h"
#include "platform/hotkeys/HotKeyBackend.h"
#include "search/HotKeyCenter.h"
#include "settings/MenuBarVisibility.h"

#include <QDir>
#include <QGuiApplication>
#include <QTimer>

namespace keldra {

namespace {

constexpr char tokenService[] = "ai.keldraapp.ios";

// Puts the service the model keeps into the sign-in services, so AuthState works with the same
// object even when the caller supplied none.
AuthState::Services withOAuthService(AuthState::Services services, std::shared_ptr<OAuthService> oauthService)
{
    services.oauthService = std::move(oauthService);
    return services;
}

// The model keeps the result as a reference, so a Defaults given by the caller must outlive it.
Defaults& defaultsOf(const AppModel::Stores& stores)
{
    return stores.defaults ? *stores.defaults : Defaults::shared();
}

} // namespace

AppModel& AppModel::shared()
{
    // A heap object behind a static pointer: it is made once, on the first call, and no destructor
    // runs at exit, when other statics the destructor uses may already be gone.
    static AppModel* const model = [] {
        const auto keychain = std::make_shared<TimedKeychain>(std::make_shared<SecretServiceKeychain>());
        auto accountIndex = std::make_shared<AccountIndexStore>(keychain);
        auto tokenStore = std::make_shared<KeychainTokenStore>(keychain, QLatin1String(tokenService));
        // Stays out of the constructor, so building a model over other stores does not run it.
        BundledCLI::relinkCommandLineTool(QDir::homePath(), BundledCLI::locateInstalled());
        return new AppModel(Stores{.tokenStore = std::move(tokenStore),
                                   .accountIndex = std::move(accountIndex),
                                   .authServices = {},
                                   .defaults = &Defaults::shared()});
    }();
    return *model;
}

// The initialisers depend on the declaration order in the class. oauthService_ reads
// stores.authServices before authState_ moves that struct away, and shortcuts_ needs defaults_.
// Destruction runs in reverse, so the launcher goes before the shortcuts, sign-in state and
// AppState that its callbacks use.
AppModel::AppModel(Stores stores, QObject* parent)
    : QObject(parent)
    , defaults_(defaultsOf(stores))
    , appState_(std::make_unique<AppState>())
    , accountIndex_(std::move(stores.accountIndex))
    , tokenStore_(std::move(stores.tokenStore))
    , oauthService_(stores.authServices.oauthService ? stores.authServices.oauthService
                                                     : std::make_shared<OAuthService>())
    , authState_(std::make_unique<AuthState>(tokenStore_, accountIndex_,
                                             withOAuthService(std::move(stores.authServices), oauthService_)))
    , imports_(std::make_unique<ImportCoordinator>(AppStorageRoots::shared(), LocalWork::shared()))
    , menuBar_(std::make_unique<MenuBarVisibility>(defaults_))
    , shortcuts_(std::make_unique<GlobalShortcutStore>(defaults_, makeHotKeyCenter(), desktopShortcuts))
    , launcher_(std::make_unique<LauncherController>())
{
    // Asked at the time of each call instead of being copied once, so the launcher gets the
    // sign-in state as it is then.
    launcher_->isSignedIn = [this] { return authState_->isAuthenticated(); };
    // The open launcher follows the account: a restore that ends while it shows the sign-in row
    // brings the mode in its place.
    connect(authState_.get(), &AuthState::isAuthenticatedChanged, launcher_.get(), &LauncherController::signedInChanged);
    launcher_->planTask = [this](LauncherDeliverable deliverable, QString title) {
        return new_items::createTask(*appState_, std::move(title), deliverable);
    };
    launcher_->hintDefaults = &defaults_;
    // A saved shortcut counts even when it could not be registered.
    launcher_->hasSearchShortcut = [this] {
        return shortcuts_->status(GlobalShortcutSlot::search).kind != GlobalShortcutStatus::Kind::none;
    };
    launcher_->host = this;
    launcher_->appState = this;
    connectImports();
    connectShortcuts();
    // Under a plain QCoreApplication, or with no application object, the cast gives null and
    // window focus is not followed.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::focusWindowChanged, this, &AppModel::noteFocusWindow);
}

AppModel::~AppModel()
{
    // The service outlives the model: its callbacks must not reach a model that is gone.
    ManagedCodebaseService::shared().onCodexReply = nullptr;
    ManagedCodebaseService::shared().onInvestigationActivity = nullptr;
}

// The remote designs win when both objects exist. The result is null while neither does, so
// callers have to check it.
CodebaseDesignCapability* AppModel::codebaseDesigns() const
{
    if (remoteDesigns_)
        return remoteDesigns_.get();
    return codebaseController_.get();
}

// The coordinator belongs to this model, which is why the callbacks capture a plain this.
void AppModel::connectImports()
{
    imports_->ensureMainWindow = [this] { showMainWindow(); };
    imports_->presentImportLauncher = [this] { launcher_->present(LauncherMode::importFile); };
    imports_->openMemory = [this](QString memoryId, QString title) {
        appState_->navigation().setSettingsSection(std::nullopt);
        appState_->navigation().setSelectedSection(MacSection::memories);
        appState_->open(MacSection::memories, std::move(memoryId), std::move(title), MacViewHint::default_);
    };
    // Asked at most once per process, even while the first request is unanswered.
    imports_->requestNotificationPermission = [] {
        PushRegistration& push = PushRegistration::shared();
        if (push.asked)
            return;
        // Set before the coroutine starts; setting it after the await would let a second import
        // ask again in the meantime.
        push.asked = true;
        detach([]() -> QCoro::Task<void> { co_await PushRegistration::shared().requestAuthorization(); },
               QStringLiteral("AppModel"));
    };
}

// Given to the shortcut store as a function, not as a list, so each call asks for the current
// bindings again.
std::vector<SystemShortcut> AppModel::desktopShortcuts()
{
    std::vector<SystemShortcut> shortcuts;
    for (const desktop_shortcuts::Binding& binding : desktop_shortcuts::current())
        shortcuts.push_back({binding.keyCode, binding.modifiers});
    return shortcuts;
}

std::shared_ptr<HotKeyCenter> AppModel::makeHotKeyCenter()
{
    auto center = std::make_shared<HotKeyCenter>(desktopHotKeys());
    // Key names follow the keyboard map of the desktop that grabs the keys.
    GlobalShortcut::layoutKeyName() = [weak = std::weak_ptr<HotKeyCenter>(center)](quint32 keyCode) {
        const std::shared_ptr<HotKeyCenter> alive = weak.lock();
        return alive ? alive->keyName(keyCode) : std::nullopt;
    };
    return center;
}

// Each shortcut toggles the launcher in its own mode; a launcher open in the other mode switches.
void AppModel::connectShortcuts()
{
    shortcuts_->center().onPress = [this](GlobalShortcutSlot slot) {
        // Any slot other than create means search. A launcher that is not showing must report
        // neither mode, or the first press would dismiss it instead of opening it.
        const LauncherMode wanted =
            slot == GlobalShortcutSlot::create ? LauncherMode::create : LauncherMode::search;
        if (launcher_->mode() == wanted)
            launcher_->dismiss(LauncherDismissReason::toggle);
        else
            launcher_->present(wanted);
    };
}

// The signal is the property's NOTIFY, so setting the same value again must not emit it.
void AppModel::setSuppressInitialWindow(bool suppress)
{
    if (suppressInitialWindow_ == suppress)
        return;
    suppressInitialWindow_ = suppress;
    emit suppressInitialWindowChanged();
}

// The choice is copied into the timer's callback. With this model as the timer's context, a choice
// still waiting is dropped if the model is destroyed.
void AppModel::chooseImport(ImportMenuChoice choice)
{
    QTimer::singleShot(0, this, [this, choice] { imports_->choose(choice); });
}

QString AppModel::openTab(MacSection section, std::optional<QString> itemId, QString title, MacViewHint hint)
{
    return appState_->openTab(section, std::move(itemId), std::move(title), hint);
}

void AppModel::replaceTabItem(QString tabId, std::optional<QString> itemId, QString title,
                              std::optional<QString> initialMessage)
{
    appState_->replaceTabItem(std::move(tabId), std::move(itemId), std::move(title), std::move(initialMessage));
}

void AppModel::startRecording(std::optional<MemoryType> type)
{
    appState_->startRecording(type);
}

void AppModel::newDocument(std::optional<TaskActionType> type)
{
    new_items::createNewDocument(*appState_, type);
}

// With none, the settings section is cleared; no default section is picked.
void AppModel::showSettings(std::optional<MacSettingsSection> section)
{
    if (section)
        appState_->navigation().openSettings(section);
    else
        appState_->navigation().setSettingsSection(std::nullopt);
}

// When this returns, the id is already in the account's pending set and the change has been
// signalled.
QString AppModel::makeTrackingId()
{
    return appState_->account().makeTrackingId();
}

// The functions inside capture this model, so they must not be called once it is gone. The
// services are looked up on each call because deps_ may be empty now and filled later. The
// codebase pointer, by contrast, is the one valid at this moment; a later change of designs shows
// only in a new environment.
MacViewEnvironment AppModel::viewEnvironment() const
{
    MacViewEnvironment env{*appState_, *authState_, defaults_,
                           [this]() -> const AppDependencies* { return deps_ ? &*deps_ : nullptr; }, imports_.get(),
                           launcher_.get()};
    env.codebase = codebaseDesigns();
    env.watchDeps = [this](QObject* receiver, std::function<void()> changed) {
        // The receiver is the connection's context, so the connection ends with it and `changed`
        // is not called for a view that has been destroyed.
        connect(this, &AppModel::depsChanged, receiver, std::move(changed));
    };
    return env;
}

bool AppModel::isRunningTests()
{
    // The namespace must be spelled out: the bare name would find this member function and recurse
    // without end.
    return keldra::isRunningTests();
}

// The first check that hits decides the text. With an investigation and a notebook both running,
// the answer names the investigation; once that ends, the next call names the notebook. Nothing is
// locked or reserved, so the answer holds only for the moment of the call.
std::optional<QString> AppModel::accountSwitchBlockReason()
{
    if (const std::optional<QString> reason = LocalWork::shared().blockingReason())
        return reason;
    if (ManagedCodebaseService::shared().hasActiveDesigns())
        return PlatformWords::local(QStringLiteral("Switching accounts waits for the codebase investigation running on this Mac."));
    if (SandcellService::shared().hasActiveWork())
        return PlatformWords::local(QStringLiteral("Switching accounts waits for Python running a notebook on this Mac. Stop it from the "
                              "notebook to switch now."));
    return std::nullopt;
}

// Derived from the reason, so the yes or no and the text shown to the user cannot disagree.
bool AppModel::canSwitchAccounts()
{
    return !accountSwitchBlockReason();
}

} // namespace keldra
