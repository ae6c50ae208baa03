/*
 * Runs the steps that quiet the program before an update as one coroutine, prepareForInstall. Each
 * attempt stores a fresh id in attempt_ and compares it after suspensions, so a canceled or
 * superseded one stops early. Services are stopped twice, before and after the wait for local
 * work. Success leaves admission closed and services draining until cancel() or a new attempt,
 * while failure and cancellation reopen both through finish.
 */
#include "launch/UpdateReadiness.h"

#include "codebase/ManagedCodebaseService.h"
#include "launch/OwnedCodebaseService.h"

#include <QCoreApplication>

namespace keldra {

UpdateReadiness::UpdateReadiness(LocalWork& work, QObject* parent) : QObject(parent), work_(work) {}

// The application object must exist before the first call, because it becomes the parent.
UpdateReadiness& UpdateReadiness::shared()
{
    static UpdateReadiness* readiness = [] {
        auto* made = new UpdateReadiness(LocalWork::shared(), QCoreApplication::instance());
        // Its prepared designs hold local-work leases: it is drained and stopped before an install.
        static OwnedCodebaseService codebase(ManagedCodebaseService::shared());
        made->registerService(codebase);
        return made;
    }();
    return *readiness;
}

// Keyed by address, so registering twice has no further effect. The pointer isn't owned: a service
// must be unregistered before it is destroyed.
void UpdateReadiness::registerService(OwnedLocalService& service)
{
    services_[&service] = &service;
}

void UpdateReadiness::unregisterService(OwnedLocalService& service)
{
    services_.erase(&service);
    std::erase(draining_, &service);
}

void UpdateReadiness::addFlushHandler(FlushHandler handler)
{
    flushHandlers_.push_back(std::move(handler));
}

void UpdateReadiness::setPhase(Phase phase)
{
    if (phase == phase_)
        return;
    phase_ = std::move(phase);
    emit phaseChanged();
}

// True when no local work is left and the attempt is still current.
QCoro::Task<bool> UpdateReadiness::waitForLocalWork(QUuid id)
{
    // Returns without checking the id, which holds because callers check it just before and
    // nothing suspends in between.
    if (work_.active().empty())
        co_return true;
    setPhase({Phase::Kind::waiting, {}});
    const bool quiet = co_await work_.waitUntilQuiescent({});
    co_return quiet && isCurrent(id);
}

QCoro::Task<ReadinessOutcome> UpdateReadiness::prepareForInstall()
{
    const QUuid id = QUuid::createUuid();
    attempt_ = id;
    work_.setAdmissionClosed(true);
    draining_.clear();
    for (const auto& [key, service] : services_) {
        draining_.push_back(service);
        service->setDraining(true);
    }
    // Iterates over a copy, because draining_ can change while the coroutine is suspended. A
    // timeout in this round isn't fatal: endWork follows, and the second round decides.
    for (OwnedLocalService* service : std::vector(draining_)) {
        if (co_await service->stop(ServiceCommandStopReason::update, false) == OwnedLocalService::StopResult::timedOut)
            co_await service->endWork();
        if (!isCurrent(id))
            co_return abandon(id);
    }
    if (!co_await waitForLocalWork(id))
        co_return abandon(id);
    setPhase({Phase::Kind::preparing, {}});
    for (const auto& [key, service] : std::map(services_)) {
        if (co_await service->stop(ServiceCommandStopReason::update, false) == OwnedLocalService::StopResult::timedOut)
            co_return fail(id, ReadinessOutcome::failed(QLatin1String(stopFailurePrefix) + service->stopTimeoutDescription()));
        if (!isCurrent(id))
            co_return abandon(id);
    }
    if (!co_await waitForLocalWork(id))
        co_return abandon(id);
    for (const FlushHandler& handler : std::vector(flushHandlers_))
        co_await handler();
    if (!isCurrent(id))
        co_return abandon(id);
    setPhase({Phase::Kind::ready, {}});
    co_return ReadinessOutcome::ready();
}

// After cancel() attempt_ is empty, so the stopped attempt restores the shared state here. If a
// newer attempt holds attempt_, that state is the newer one's and stays untouched.
ReadinessOutcome UpdateReadiness::abandon(QUuid id)
{
    if (!attempt_ || *attempt_ == id)
        finish({Phase::Kind::canceled, {}});
    return ReadinessOutcome::canceled();
}

ReadinessOutcome UpdateReadiness::fail(QUuid id, ReadinessOutcome failure)
{
    if (isCurrent(id)) {
        attempt_.reset();
        finish({Phase::Kind::failed, failure.message});
    }
    return failure;
}

void UpdateReadiness::finish(Phase phase)
{
    // Admission reopens before the phase signal, so a slot that reacts to it can start work.
    work_.setAdmissionClosed(false);
    setPhase(std::move(phase));
    for (OwnedLocalService* service : std::exchange(draining_, {}))
        service->setDraining(false);
}

void UpdateReadiness::cancel()
{
    if (!attempt_)
        return;
    // Noted before the waiters resume, since a resumed attempt may change phase_. A ready attempt
    // has already returned, so cancel() must finish for it; a running one does so through abandon.
    const Phase noted = phase_;
    attempt_.reset();
    work_.resumeWaiters(false);
    if (noted.kind == Phase::Kind::ready)
        finish({Phase::Kind::canceled, {}});
}

std::vector<QString> UpdateReadiness::waitingReasons(const std::set<LocalWork::Kind>& kinds)
{
    std::vector<QString> reasons;
    for (const LocalWork::Kind kind : kinds)
        reasons.push_back(LocalWork::waitReason(kind));
    return reasons;
}

} // namespace keldra
