#include "codebase/CodebaseDesignController.h"

#include "codebase/ManagedCodebaseService.h"
#include "core/AppStorageRoots.h"
#include "core/Defaults.h"
#include "core/Detached.h"

#include <QDir>

namespace keldra {

namespace {

std::unique_ptr<CodexLocator> usualLocator()
{
    return std::make_unique<CodexLocator>(Defaults::shared(), CodexLocator::defaultCandidates(QDir::homePath()),
                                          &CodexLocator::isExecutableFile);
}

} // namespace

CodebaseDesignController::CodebaseDesignController(const AppDependencies&, ManagedCodebaseService& service, QObject* parent)
    : CodebaseDesignController(service, AppStorageRoots::shared().applicationSupport, nullptr, parent)
{
}

void CodebaseDesignController::followRunsWith(std::function<std::shared_ptr<ShapeSyncManager>()> sync)
{
    runObserver_ = std::make_unique<LazyElectricAssetRunObserver>(std::move(sync));
}

CodebaseDesignController::CodebaseDesignController(ManagedCodebaseService& service, QString applicationSupport,
                                                   std::unique_ptr<CodexLocator> locator, QObject* parent)
    : QObject(parent), service_(service), store_(std::move(applicationSupport)),
      locator_(locator ? std::move(locator) : usualLocator()), runObserver_(std::make_unique<LazyElectricAssetRunObserver>(nullptr))
{
    connect(locator_.get(), &CodexLocator::setupChanged, this, &CodebaseDesignController::stepsChanged);
    connect(&store_, &CodebaseConnectionStore::connectionsChanged, this, &CodebaseDesignController::stepsChanged);
    connect(&store_, &CodebaseConnectionStore::statusesChanged, this, &CodebaseDesignController::stepsChanged);
}

CodexChecking& CodebaseDesignController::checker()
{
    return service_;
}

void CodebaseDesignController::setScope(std::optional<CodebaseServiceScope> scope)
{
    selections_.clear();
    writesWithoutCodebase_.clear();
    emit stepsChanged();
    store_.setScope(std::move(scope));
}

void CodebaseDesignController::recordCodexReply(const ServiceMessageCodexReply& reply)
{
    const CodexLogBook before = codexLog_;
    codexLog_.append(reply);
    if (codexLog_ != before)
        emit codexLogChanged();
}

std::vector<CodexLogLine> CodebaseDesignController::codexLines(const std::vector<QString>& designIDs, Timestamp since) const
{
    return codexLog_.linesFor(designIDs, since);
}

std::optional<CodebaseConnection> CodebaseDesignController::connection(const QString& stepKey) const
{
    const auto chosen = selections_.find(stepKey);
    if (chosen == selections_.end())
        return std::nullopt;
    for (const CodebaseConnection& connection : store_.connections()) {
        if (connection.id == chosen->second)
            return connection;
    }
    return std::nullopt;
}

std::optional<CodebaseConnection> CodebaseDesignController::previousConnection(const QString& stepKey) const
{
    if (selections_.contains(stepKey))
        return std::nullopt;
    return store_.connectionForStep(stepKey);
}

std::optional<QString> CodebaseDesignController::lastProblem(const QString& stepKey) const
{
    const auto found = lastProblem_.find(stepKey);
    return found == lastProblem_.end() ? std::nullopt : std::optional(found->second);
}

void CodebaseDesignController::setLastProblem(const QString& stepKey, std::optional<QString> problem)
{
    if (lastProblem(stepKey) == problem)
        return;
    if (problem)
        lastProblem_[stepKey] = *problem;
    else
        lastProblem_.erase(stepKey);
    emit stepsChanged();
}

// Permission first, whatever the folder's state: nothing is read before the user allows it.
std::optional<CodebaseNeed> CodebaseDesignController::need(const QString& stepKey) const
{
    const std::optional<CodebaseConnection> chosen = connection(stepKey);
    if (!chosen)
        return std::nullopt;
    if (!chosen->isAuthorized())
        return CodebaseNeed{CodebaseNeed::Authorization{}};
    const CodebaseConnectionStatus status = store_.status(chosen->id);
    if (!status.ready())
        return CodebaseNeed{CodebaseNeed::Folder{status}};
    if (!locator_->setup().ready())
        return CodebaseNeed{CodebaseNeed::Codex{locator_->setup()}};
    return std::nullopt;
}

QCoro::Task<void> CodebaseDesignController::select(QUuid connectionID, QString stepKey)
{
    const Bound bound(this);
    selections_[stepKey] = connectionID;
    writesWithoutCodebase_.erase(stepKey);
    lastProblem_.erase(stepKey);
    emit stepsChanged();
    if (const std::optional<CodebaseConnection> chosen = connection(stepKey))
        co_await bound(store_.refreshStatus(*chosen, service_));
}

void CodebaseDesignController::clearChoice(const QString& stepKey)
{
    selections_.erase(stepKey);
    writesWithoutCodebase_.erase(stepKey);
    emit stepsChanged();
}

void CodebaseDesignController::writeWithoutCodebase(const QString& stepKey)
{
    if (writesWithoutCodebase_.insert(stepKey).second)
        emit stepsChanged();
}

QCoro::Task<void> CodebaseDesignController::connectFolder(QString folder, QString stepKey)
{
    const Bound bound(this);
    std::optional<CheckoutInspection> inspection;
    std::exception_ptr failure;
    co_await bound(keepingFailure(service_.inspectCheckout(folder), inspection, failure));
    if (failure) {
        setLastProblem(stepKey, describe(failure));
        co_return;
    }
    const CodebaseConnection connection = store_.connect(inspection->root, inspection->reading.identity);
    co_await bound(select(connection.id, stepKey));
}

void CodebaseDesignController::authorize(const QUuid& connectionID)
{
    store_.authorize(connectionID, QDateTime::currentDateTimeUtc());
}

// Any checkout is taken as the new place; a failed reading becomes the connection's status.
QCoro::Task<void> CodebaseDesignController::locate(CodebaseConnection connection)
{
    const Bound bound(this);
    const std::optional<QString> folder =
        picker_ ? picker_->chooseFolder(QStringLiteral("Choose the folder this codebase is in now.")) : std::nullopt;
    if (!folder)
        co_return;
    std::optional<CheckoutInspection> inspection;
    std::exception_ptr failure;
    co_await bound(keepingFailure(service_.inspectCheckout(*folder), inspection, failure));
    if (failure) {
        store_.setStatus({CodebaseConnectionStatus::Unavailable{describe(failure)}}, connection.id);
        co_return;
    }
    store_.relocate(connection.id, inspection->root, inspection->reading.identity);
    for (const CodebaseConnection& moved : store_.connections()) {
        if (moved.id == connection.id) {
            co_await bound(store_.refreshStatus(moved, service_));
            break;
        }
    }
}

QCoro::Task<void> CodebaseDesignController::chooseCodex()
{
    const Bound bound(this);
    const std::optional<QString> program =
        picker_ ? picker_->chooseProgram(QStringLiteral("Choose the Codex program.")) : std::nullopt;
    if (program)
        co_await bound(locator_->choose(*program, service_));
}

QCoro::Task<void> CodebaseDesignController::forget(CodebaseConnection connection)
{
    const Bound bound(this);
    co_await bound(store_.forget(connection.id));
    if (std::erase_if(selections_, [&connection](const auto& entry) { return entry.second == connection.id; }) > 0)
        emit stepsChanged();
}

// Works on the list as it stands now: connections added or removed meanwhile wait for the next pass.
QCoro::Task<void> CodebaseDesignController::refreshChecks()
{
    const Bound bound(this);
    if (!locator_->setup().ready())
        co_await bound(locator_->refresh(service_));
    const std::vector<CodebaseConnection> connections = store_.connections();
    for (const CodebaseConnection& connection : connections)
        co_await bound(store_.refreshStatus(connection, service_));
}

// No grounded run is kept in this build, so there is never one to stop.
QCoro::Task<void> CodebaseDesignController::stop(QString stepKey)
{
    setLastProblem(stepKey, QStringLiteral("Keldra couldn't stop it. Try again."));
    co_return;
}

QWidget* CodebaseDesignController::stepSection(const CodebaseStepContext& context, QWidget* parent)
{
    return viewFactory().stepSection ? viewFactory().stepSection(*this, context, parent) : nullptr;
}

bool CodebaseDesignController::usesCodebase(const QString& stepKey) const
{
    return selections_.contains(stepKey) && !writesWithoutCodebase_.contains(stepKey);
}

// What the step still needs is asked after the checks, of the choice current then. With nothing
// left to do the step is written the ordinary way: grounded runs are not started by this build.
QCoro::Task<CodebaseDraftStart> CodebaseDesignController::startDraft(CodebaseStepContext context)
{
    const Bound bound(this);
    const QString key = context.stepKey();
    if (!connection(key) || writesWithoutCodebase_.contains(key))
        co_return CodebaseDraftStart{CodebaseDraftStart::NotGrounded{}};
    kinds_[key] = context.kindName;
    co_await bound(refreshChecks());
    if (const std::optional<CodebaseNeed> needed = need(key)) {
        setLastProblem(key, needed->message());
        co_return CodebaseDraftStart{CodebaseDraftStart::Blocked{needed->message()}};
    }
    setLastProblem(key, std::nullopt);
    co_return CodebaseDraftStart{CodebaseDraftStart::NotGrounded{}};
}

std::optional<CodebaseStepProgress> CodebaseDesignController::progress(const QString&) const
{
    return std::nullopt;
}

QWidget* CodebaseDesignController::packetDocument(const QString& assetID, const QString& revision, QWidget* classic)
{
    return viewFactory().packetDocument ? viewFactory().packetDocument(*this, assetID, revision, classic) : classic;
}

} // namespace keldra
