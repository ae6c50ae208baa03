#include "DirectQuitCoordinator.h"

#include "codebase/ManagedCodebaseService.h"
#include "core/Detached.h"
#include "launch/DirectUpdater.h"
#include "notebooks/SandcellService.h"

#include <QCoreApplication>

namespace keldra {

namespace {

class CodebaseQuitService final : public QuitManagedService {
public:
    bool isActive() const override { return ManagedCodebaseService::shared().isActive(); }
    QCoro::Task<StopResult> stop(ServiceCommandStopReason reason, bool byUser) override
    {
        const ManagedCodebaseService::StopOutcome result = co_await ManagedCodebaseService::shared().stop(reason, byUser);
        switch (result) {
        case ManagedCodebaseService::StopOutcome::stopped:
            co_return StopResult::stopped;
        case ManagedCodebaseService::StopOutcome::notRunning:
            co_return StopResult::nothingToStop;
        case ManagedCodebaseService::StopOutcome::didNotStop:
            break;
        }
        co_return StopResult::timedOut;
    }
    QCoro::Task<void> endWork() override { return ManagedCodebaseService::shared().endWork(); }
};

class SandcellQuit final : public QuitSandcell {
public:
    bool hasOpenNotebooks() const override { return SandcellService::shared().hasOpenNotebooks(); }
    QCoro::Task<void> shutdown(std::chrono::milliseconds limit) override
    {
        return SandcellService::shared().shutdown(limit);
    }
};

} // namespace

DirectQuitCoordinator& DirectQuitCoordinator::shared()
{
    static CodebaseQuitService service;
    static SandcellQuit notebooks;
    static DirectQuitCoordinator coordinator(service, DirectUpdater::shared(), &notebooks);
    return coordinator;
}

DirectQuitCoordinator::DirectQuitCoordinator(QuitManagedService& service, QuitUpdateWait& updater,
                                             QuitSandcell* notebooks)
    : chooseWhenStuck([]() -> QCoro::Task<StuckServiceChoice> { co_return StuckServiceChoice::cancelQuit; }),
      service_(service), updater_(updater), notebooks_(notebooks)
{
}

bool DirectQuitCoordinator::workRemains() const
{
    return service_.isActive() || updater_.shouldDrainBeforeQuit() || (notebooks_ && notebooks_->hasOpenNotebooks());
}

DirectQuitCoordinator::Answer DirectQuitCoordinator::shouldTerminate(Reply reply)
{
    if (isQuitting_)
        return Answer::terminateLater;
    if (!workRemains())
        return Answer::terminateNow;
    isQuitting_ = true;
    detach([this, reply = std::move(reply)]() { return quit(reply); }, QStringLiteral("quit"));
    return Answer::terminateLater;
}

QCoro::Task<void> DirectQuitCoordinator::quit(Reply reply)
{
    if (service_.isActive()) {
        const QuitManagedService::StopResult result = co_await service_.stop(ServiceCommandStopReason::quit, false);
        if (result == QuitManagedService::StopResult::timedOut) {
            const StuckServiceChoice choice = co_await chooseWhenStuck();
            if (choice == StuckServiceChoice::cancelQuit) {
                isQuitting_ = false;
                reply(false);
                co_return;
            }
            co_await service_.endWork();
        }
    }
    if (notebooks_ && notebooks_->hasOpenNotebooks())
        co_await notebooks_->shutdown(notebookShutdownLimit);
    if (updater_.shouldDrainBeforeQuit())
        co_await updater_.drainBeforeQuit();
    isQuitting_ = false;
    reply(true);
}

void DirectQuitCoordinator::requestTermination()
{
    const auto reply = [](bool terminate) {
        if (terminate)
            QCoreApplication::quit();
    };
    if (shared().shouldTerminate(reply) == Answer::terminateNow)
        QCoreApplication::quit();
}

} // namespace keldra
