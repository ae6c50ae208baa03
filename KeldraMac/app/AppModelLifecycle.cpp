#include "app/AppModel.h"
#include "api/catalog/WorkerEndpoints.h"

#include "app/AccountState.h"
#include "app/AppState.h"
#include "app/Navigation.h"
#include "auth/Account.h"
#include "codebase/CodebaseDesignController.h"
#include "codebase/CodexActivityRecorder.h"
#include "codebase/ManagedCodebaseService.h"
#include "codebase/RemoteCodebaseDesigns.h"
#include "core/Defaults.h"
#include "core/Detached.h"
#include "imports/ImportCoordinator.h"
#include "launcher/LauncherController.h"
#include "logging/AxiomLogger.h"
#include "notebooks/NotebookBuildWatcher.h"
#include "notebooks/NotebookSetupStore.h"
#include "notebooks/SandcellService.h"
#include "notebooks/SystemProcessReaper.h"
#include "providers/PushRegistration.h"
#include "search/GlobalShortcutStore.h"
#include "sync/ShapeSyncManager.h"

#include <QCoroSignal>
#include <QPointer>
#include <QScopeGuard>

namespace keldra {

namespace {

constexpr std::chrono::seconds notebookShutdownLimit{5};

// The log shipper's start, awaited: it restores what waits to be shipped and sends it. Its one
// request gives up after the shipper's time-out without an answer, but a service that answers a
// byte at a time keeps it going, so the wait ends at that time-out in any case and the shipping
// goes on by itself.
QCoro::Task<void> startLogShipping()
{
    const QPointer<QObject> running = new QObject;
    detach([running]() -> QCoro::Task<void> {
        const auto ended = qScopeGuard([running] {
            if (running) {
                running->setObjectName(QStringLiteral("ended"));
                running->deleteLater();
            }
        });
        co_await AxiomLogger::shared()->start();
    }, QStringLiteral("remote log start"));
    if (!running || !running->objectName().isEmpty())
        co_return;
    auto ended = qCoro(running.data(), &QObject::objectNameChanged, AxiomLogger::requestTimeout);
    co_await std::move(ended);
}

} // namespace

QCoro::Task<void> AppModel::start()
{
    // Set before the first wait, so a second call made meanwhile returns at once.
    if (hasStarted_ || isRunningTests())
        co_return;
    hasStarted_ = true;
    emit hasStartedChanged();
    shortcuts_->start();
    co_await startLogShipping();

    // The token provider calls back from wherever its refresh failed; the session ends on the
    // main thread. A refresh still waiting on the keychain keeps the provider past the model's end:
    // the session it would end is gone with the model.
    deps_.emplace(tokenStore_, oauthService_, [owned = Bound(this), this] {
        return whileOwned(owned, [this](Bound) { return authState_->handleSessionExpired(); });
    });
    imports_->api = [this] { return deps_->apiClient(); };
    authState_->setCanSwitchAccounts([] { return canSwitchAccounts(); });
    authState_->setOnDidSignIn([this] { return didSignIn(); });
    authState_->setOnWillSignOut([this](std::optional<Account> account, bool forget) {
        return willSignOut(std::move(account), forget);
    });
    // Before depsChanged: windows made earlier take the controller from that signal.
    codebaseController_ = std::make_unique<CodebaseDesignController>(deps_->apiClient(), ManagedCodebaseService::shared());
    codebaseController_->followRunsWith([this] { return deps_->shapeSyncManager(); });
    remoteDesigns_ = RemoteCodebaseDesigns::makeIfChosen(Defaults::shared(), deps_->apiClient(),
                                                         [this] { return deps_->shapeSyncManager(); });
    emit depsChanged();
    appState_->account().setAssetsService(deps_->assetsService().get());
    appState_->account().setTasksService(deps_->tasksService().get());
    ManagedCodebaseService::shared().setReaper(std::make_shared<SystemProcessReaper>());
    codexRecorder_ = std::make_unique<CodexActivityRecorder>([this]() -> std::shared_ptr<AppDatabase> {
        return deps_ && deps_->shapeSyncManager() ? deps_->shapeSyncManager()->database() : nullptr;
    });
    ManagedCodebaseService::shared().onCodexReply = [this](const ServiceMessageCodexReply& reply) {
        codexRecorder_->record(reply);
        if (codebaseController_)
            codebaseController_->recordCodexReply(reply);
    };
    ManagedCodebaseService::shared().onInvestigationActivity = [this](const InvestigationActivity& activity) {
        codexRecorder_->record(activity);
    };

    SandcellService::shared().launch();
    NotebookBuildWatcher::shared().start({deps_->apiClient(), deps_->shapeSyncManager()});
    PushRegistration::shared().configure(deps_->apiClient());
    routeNotifications();

    co_await authState_->restore();

    PushRegistration& push = PushRegistration::shared();
    push.switchAccount = [this](QString userId, std::optional<QString> server) {
        return authState_->switchToAccount(std::move(userId), std::move(server));
    };
    if (const std::optional<PushRegistration::Tap> tap = std::exchange(push.pendingAccountTap, std::nullopt))
        push.handle(*tap);
}

// A tap that arrived before its hook is delivered as soon as the hook is set.
void AppModel::routeNotifications()
{
    PushRegistration& push = PushRegistration::shared();
    push.showHome = [this] { appState_->navigation().setSelectedSection(MacSection::home); };
    push.openThread = [this](ThreadLink link) {
        appState_->account().setPendingBriefingThreadId(link.playBriefing ? std::optional(link.threadId) : std::nullopt);
        appState_->openTab(MacSection::read, link.threadId, QStringLiteral("Thread"), MacViewHint::default_);
    };
    if (const std::optional<ThreadLink> link = std::exchange(push.pendingThread, std::nullopt))
        push.openThread(*link);
    push.openDraft = [this](QString itemId) {
        appState_->openTab(MacSection::write, std::move(itemId), QStringLiteral("Design"), MacViewHint::default_);
    };
    if (const std::optional<QString> draftId = std::exchange(push.pendingDraftId, std::nullopt))
        push.openDraft(*draftId);
    push.openImport = [this](QString importId) { imports_->openImport(std::move(importId)); };
    if (const std::optional<QString> importId = std::exchange(push.pendingImportId, std::nullopt))
        push.openImport(*importId);
}

QCoro::Task<void> AppModel::didSignIn()
{
    deps_->tokenProvider()->resetAuthFailure();
    const std::optional<Account> account = authState_->accountList().activeAccount();
    if (!account)
        co_return;
    appState_->resetForAccount();
    deps_->activate(*account);
    if (!std::exchange(staleSessionsEnded_, true))
        SandcellService::shared().endStaleSessions(deps_->apiClient());
    imports_->setAccount(account->key);
    // The device's push stream is read as the account now signed in.
    PushRegistration::shared().accountChanged();
    // Named before awaiting: g++ 12 destroys temporaries of a co_await expression twice.
    auto binding = ManagedCodebaseService::shared().bind(CodebaseServiceScope{account->userId, account->server},
                                                         std::make_shared<WorkerEndpoints>(deps_->apiClient()),
                                                         ServiceCommandStopReason::accountChange);
    co_await std::move(binding);
    applyAccountContext(account->userId, account->server);
}

void AppModel::applyAccountContext(const QString& userId, const QString& server)
{
    if (codebaseController_)
        codebaseController_->setScope(CodebaseServiceScope{userId, server});
    NotebookSetupStore::shared().load(CodebaseServiceScope{userId, server});
}

void AppModel::clearAccountContext()
{
    if (codebaseController_)
        codebaseController_->setScope(std::nullopt);
    NotebookSetupStore::shared().clear();
}

void AppModel::willTerminate()
{
    if (deps_)
        deps_->deactivate();
}

QCoro::Task<void> AppModel::willSignOut(std::optional<Account> account, bool forget)
{
    auto unbinding = ManagedCodebaseService::shared().bind(std::nullopt, nullptr, ServiceCommandStopReason::signOut);
    co_await std::move(unbinding);
    clearAccountContext();
    co_await SandcellService::shared().shutdown(notebookShutdownLimit);
    launcher_->dismiss(LauncherDismissReason::signedOut);
    imports_->deactivate();
    appState_->resetForSignOut();
    deps_->deactivate();
    if (forget)
        AuthState::removeSignedOutData(account);
}

} // namespace keldra
