/*
 * Ends the work that would outlive the program before letting it quit. shouldTerminate() either
 * answers at once or starts one detached sequence that stops the codebase service, shuts down the
 * notebooks and drains the updater, in that order. The sequence and the timer of a system quit
 * share one reply slot, and whichever empties it first gives the answer. The adapters at the top
 * connect the sequence to the program's real services.
 */
#include "DirectQuitCoordinator.h"

#include "codebase/ManagedCodebaseService.h"
#include "core/Console.h"
#include "core/Detached.h"
#include "launch/DirectUpdater.h"
#include "notebooks/SandcellService.h"

#include <QCoreApplication>
#include <QTimer>

namespace keldra {

namespace {

class CodebaseQuitService final : public QuitManagedService {
public:
    bool isActive() const override { return ManagedCodebaseService::shared().isActive(); }
    QCoro::Task<StopResult> stop(ServiceCommandStopReason reason, bool byUser) override
    {
        const ManagedCodebaseService::StopOutcome result = co_await ManagedCodebaseService::shared().stop(reason, byUser);
        // A service that did not stop is reported as timed out, the one result that makes quit()
        // ask the user or end the work by force.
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
    // The coordinator keeps references to these, so they are built before it and, as statics,
    // destroyed after it.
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

DirectQuitCoordinator::Answer DirectQuitCoordinator::shouldTerminate(Reply reply, Origin origin)
{
    if (origin == Origin::system)
        printLine(lcApp, QtInfoMsg, QStringLiteral("[DirectQuitCoordinator] quit requested by the system"));
    // A second request starts no second sequence, and its own reply is not kept: the reply of the
    // first request answers for both.
    if (isQuitting_) {
        // A log-out while the user's quit runs (perhaps at the stuck-service alert) takes it over.
        if (origin == Origin::system && !fromSystem_) {
            fromSystem_ = true;
            startSystemGrace();
        }
        return Answer::terminateLater;
    }
    if (!workRemains())
        return Answer::terminateNow;
    isQuitting_ = true;
    fromSystem_ = origin == Origin::system;
    // Each sequence gets a new slot. The timer of an earlier one still holds its old slot, so it
    // cannot answer for a later quit.
    pendingReply_ = std::make_shared<Reply>(std::move(reply));
    if (fromSystem_)
        startSystemGrace();
    Reply once = [slot = pendingReply_](bool terminate) {
        // The slot is emptied before the call, so the other side of the race finds it empty and
        // does nothing, even if the reply leads back here.
        if (const Reply given = std::exchange(*slot, nullptr))
            given(terminate);
    };
    detach([this, once = std::move(once)]() { return quit(once); }, QStringLiteral("quit"));
    return Answer::terminateLater;
}

void DirectQuitCoordinator::startSystemGrace()
{
    // The timer is not stopped when the sequence ends in time. It then finds the slot empty and
    // returns without a word.
    QTimer::singleShot(systemQuitGrace, QCoreApplication::instance(), [slot = pendingReply_] {
        const Reply given = std::exchange(*slot, nullptr);
        if (!given)
            return;
        printLine(lcApp, QtWarningMsg,
                  QStringLiteral("[DirectQuitCoordinator] the system's quit grace ran out; quitting with work still running"));
        given(true);
    });
}

QCoro::Task<void> DirectQuitCoordinator::quit(Reply reply)
{
    // Each kind of work is checked again at its turn, since it may have ended or begun while the
    // steps before it were awaited.
    if (service_.isActive()) {
        const QuitManagedService::StopResult result = co_await service_.stop(ServiceCommandStopReason::quit, false);
        if (result == QuitManagedService::StopResult::timedOut) {
            StuckServiceChoice choice = StuckServiceChoice::endOwnedProcesses;
            if (!fromSystem_)
                choice = co_await chooseWhenStuck();
            // The origin is read a second time because a log-out can arrive while the alert is
            // open. The user's choice to cancel then no longer counts and the work is ended.
            if (choice == StuckServiceChoice::cancelQuit && !fromSystem_) {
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
    // Reset before the reply, so that a caller asking again from inside it meets a coordinator
    // that is not quitting.
    isQuitting_ = false;
    fromSystem_ = false;
    reply(true);
}

void DirectQuitCoordinator::requestTermination(Origin origin)
{
    const auto reply = [](bool terminate) {
        if (terminate)
            QCoreApplication::quit();
    };
    // For an immediate answer shouldTerminate() does not call the reply, so the event loop is
    // ended here instead.
    if (shared().shouldTerminate(reply, origin) == Answer::terminateNow)
        QCoreApplication::quit();
}

} // namespace keldra
