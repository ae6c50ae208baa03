#include "codebase/CodebaseDesignController.h"

#include "codebase/ManagedCodebaseService.h"
#include "core/AppStorageRoots.h"
#include "core/Detached.h"

namespace keldra {

CodebaseDesignController::CodebaseDesignController(const AppDependencies&, ManagedCodebaseService& service, QObject* parent)
    : CodebaseDesignController(service, AppStorageRoots::shared().applicationSupport, parent)
{
}

CodebaseDesignController::CodebaseDesignController(ManagedCodebaseService& service, QString applicationSupport,
                                                   QObject* parent)
    : QObject(parent), service_(service), store_(std::move(applicationSupport))
{
    // A forgotten folder is no step's choice any more.
    store_.willForget = [this](CodebaseConnection connection) -> QCoro::Task<void> {
        const std::size_t dropped = std::erase_if(
            selections_, [&connection](const auto& entry) { return entry.second == connection.id; });
        if (dropped > 0)
            emit stepsChanged();
        co_return;
    };
}

void CodebaseDesignController::setScope(std::optional<CodebaseServiceScope> scope)
{
    selections_.clear();
    writesWithoutCodebase_.clear();
    lastProblem_.clear();
    kinds_.clear();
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

std::optional<CodebaseConnection> CodebaseDesignController::selection(const QString& stepKey) const
{
    const auto chosen = selections_.find(stepKey);
    for (const CodebaseConnection& connection : store_.connections()) {
        if (chosen != selections_.end() && connection.id == chosen->second)
            return connection;
    }
    if (chosen == selections_.end() && !writesWithoutCodebase_.contains(stepKey))
        return store_.connectionForStep(stepKey);
    return std::nullopt;
}

std::optional<QString> CodebaseDesignController::lastProblem(const QString& stepKey) const
{
    const auto found = lastProblem_.find(stepKey);
    return found == lastProblem_.end() ? std::nullopt : std::optional(found->second);
}

void CodebaseDesignController::setLastProblem(const QString& stepKey, std::optional<QString> problem)
{
    const std::optional<QString> before = lastProblem(stepKey);
    if (before == problem)
        return;
    if (problem)
        lastProblem_[stepKey] = *problem;
    else
        lastProblem_.erase(stepKey);
    emit stepsChanged();
}

QCoro::Task<void> CodebaseDesignController::connectFolder(QString folder, QString stepKey)
{
    const Bound bound(this);
    std::optional<CheckoutInspection> inspection;
    std::exception_ptr failure;
    auto inspecting = service_.inspectCheckout(folder);
    co_await bound(keepingFailure(std::move(inspecting), inspection, failure));
    if (failure) {
        setLastProblem(stepKey, describe(failure));
        co_return;
    }
    const CodebaseConnection connection = store_.connect(inspection->root, inspection->reading.identity);
    setLastProblem(stepKey, std::nullopt);
    select(connection.id, stepKey);
    auto refreshing = store_.refreshStatus(connection, service_);
    co_await bound(std::move(refreshing));
}

void CodebaseDesignController::select(const QUuid& connectionID, const QString& stepKey)
{
    writesWithoutCodebase_.erase(stepKey);
    selections_[stepKey] = connectionID;
    emit stepsChanged();
}

void CodebaseDesignController::authorize(const QUuid& connectionID)
{
    store_.authorize(connectionID, QDateTime::currentDateTimeUtc());
}

QCoro::Task<void> CodebaseDesignController::forget(CodebaseConnection connection)
{
    co_await store_.forget(connection.id);
}

QCoro::Task<void> CodebaseDesignController::refreshChecks()
{
    const Bound bound(this);
    const std::vector<CodebaseConnection> connections = store_.connections();
    for (const CodebaseConnection& connection : connections) {
        auto refreshing = store_.refreshStatus(connection, service_);
        co_await bound(std::move(refreshing));
    }
}

} // namespace keldra
