/*
 * Replaces the list of computers, the design backend and the synced rows with objects that answer
 * from public fields and record what they were asked. A test sets the fields first and reads the
 * records afterwards; a failure stays in force until the test clears it. Updates are not produced
 * by themselves but pushed through the watcher's report().
 */
#pragma once

#include "api/APIError.h"
#include "codebase/RemoteCodebaseDesigns.h"
#include "sandcell/NextTimeout.h"

#include <QTimer>

#include <functional>
#include <map>
#include <memory>

// Stand-ins for the backend and the synced rows of the remote designs.
namespace keldra::test::remote_design_fakes {

// The values fill the struct by position, so their order follows its members and not these
// parameters. Repository and reading name the same checkout, and the computer counts as ready even
// when its status is "paused".
inline CodebaseWorker worker(QString id, QString label, QString heartbeat, QString status = QStringLiteral("online"),
                      std::optional<QString> pauseReason = std::nullopt)
{
    return {std::move(id), std::move(label), std::move(status), std::move(pauseReason),
            {QStringLiteral("github.com/acme/shop"), QStringLiteral("main")},
            {QStringLiteral("github.com/acme/shop"), QStringLiteral("main"), QStringLiteral("c0ffee"), QStringLiteral("tree-1")},
            std::move(heartbeat), true};
}

class ListerFake final : public CodebaseWorkerListing {
public:
    QCoro::Task<std::optional<std::vector<CodebaseWorker>>> codebaseWorkers() override
    {
        // Counted on entry, so a held or failing request is included, whereas `answers` counts
        // only lists that are about to be returned.
        ++calls;
        // A held answer comes when the test starts the gate.
        if (gate)
            co_await sandcell::NextTimeout(gate.get());
        if (failure)
            std::rethrow_exception(failure);
        // Copied after the gate has opened, so a list changed while the request was held is the
        // one returned.
        std::optional<std::vector<CodebaseWorker>> answer = list;
        ++answers;
        co_return answer;
    }
    // No value means that the server offers no list, which differs from an empty list with no
    // computers in it.
    std::optional<std::vector<CodebaseWorker>> list;
    std::exception_ptr failure;
    int calls = 0;
    int answers = 0;
    // The waiting coroutine uses the timer by raw pointer, so a test must keep it until the held
    // request has answered.
    std::unique_ptr<QTimer> gate;
};

class StarterFake final : public RemoteDesignStarting, public RemoteDraftCancelling {
public:
    QCoro::Task<AssetGenerationAcknowledgment> generateAsset(AssetGenerateRequest request) override
    {
        requests.push_back(request);
        if (failure)
            std::rethrow_exception(failure);
        // Unless a test names another asset, the answer confirms the ID that the request proposed.
        AssetGenerationAcknowledgment answer{acknowledged.value_or(request.assetId), std::nullopt, alreadyFinished};
        co_return answer;
    }
    QCoro::Task<void> cancelAssetGeneration(QString assetID) override
    {
        cancelled.push_back(assetID);
        if (cancelFails)
            throw APIError::timeout();
        co_return;
    }
    std::vector<AssetGenerateRequest> requests;
    std::exception_ptr failure;
    std::optional<QString> acknowledged;
    bool alreadyFinished = false;
    std::vector<QString> cancelled;
    bool cancelFails = false;
};

class WatcherFake final : public RemoteRunWatching {
public:
    // One handler is kept per asset, and a second watch on the same one replaces the first.
    void watch(const QString& assetID, std::function<void(AssetRunUpdate)> onUpdate) override { handlers[assetID] = onUpdate; }
    void stopWatching(const QString& assetID) override
    {
        handlers.erase(assetID);
        stopped.push_back(assetID);
    }
    std::optional<QString> activeAssetID(const QString& taskID, const QString& actionID) const override
    {
        // Only the task and action used by the fixtures have a run to find, so a lookup with
        // swapped or wrong IDs comes back empty.
        return taskID == QLatin1String("task-1") && actionID == QLatin1String("act-1") ? active : std::nullopt;
    }
    void report(const QString& assetID, AssetRunUpdate update)
    {
        // An update for an asset that is not watched is dropped silently, as after stopWatching().
        if (handlers.contains(assetID))
            handlers[assetID](update);
    }
    std::map<QString, std::function<void(AssetRunUpdate)>> handlers;
    std::vector<QString> stopped;
    std::optional<QString> active;
};

inline WorkflowProgressData stage(const char* name, std::optional<QString> label = std::nullopt)
{
    WorkflowProgressData progress;
    progress.stage = QString::fromLatin1(name);
    progress.workerLabel = std::move(label);
    return progress;
}

} // namespace keldra::test::remote_design_fakes
