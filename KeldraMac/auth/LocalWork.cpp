#include "LocalWork.h"

#include <algorithm>

namespace keldra {

struct LocalWork::Quiescent {
    LocalWork* work;
    std::set<Kind> ignoring;
    std::shared_ptr<std::optional<bool>> result = std::make_shared<std::optional<bool>>();

    bool await_ready() const { return work->onlyIgnoredOpen(ignoring); }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        work->quiescenceWaiters_.emplace(QUuid::createUuid(), QuiescenceWaiter{ignoring, waiting, result});
    }
    bool await_resume() const { return result->value_or(true); }
};

const std::vector<LocalWork::Kind>& LocalWork::allCases()
{
    static const std::vector<Kind> cases{Kind::recording, Kind::finalizing, Kind::movingData, Kind::ownedService,
                                         Kind::importing, Kind::sendingEdits};
    return cases;
}

QString LocalWork::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::recording:
        return QStringLiteral("recording");
    case Kind::finalizing:
        return QStringLiteral("finalizing");
    case Kind::movingData:
        return QStringLiteral("movingData");
    case Kind::ownedService:
        return QStringLiteral("ownedService");
    case Kind::importing:
        return QStringLiteral("importing");
    case Kind::sendingEdits:
        break;
    }
    return QStringLiteral("sendingEdits");
}

std::optional<LocalWork::Kind> LocalWork::fromRawValue(const QString& rawValue)
{
    for (const Kind kind : allCases()) {
        if (LocalWork::rawValue(kind) == rawValue)
            return kind;
    }
    return std::nullopt;
}

QString LocalWork::waitReason(Kind kind)
{
    switch (kind) {
    case Kind::recording:
        return QStringLiteral("your recording to end");
    case Kind::finalizing:
        return QStringLiteral("your recording to finish saving");
    case Kind::movingData:
        return QStringLiteral("your data to finish moving");
    case Kind::ownedService:
        return QStringLiteral("local work to finish");
    case Kind::importing:
        return QStringLiteral("your import to finish uploading");
    case Kind::sendingEdits:
        break;
    }
    return QStringLiteral("your edits to finish saving");
}

const std::set<LocalWork::Kind>& LocalWork::accountSwitchBlockingKinds()
{
    static const std::set<Kind> kinds{Kind::recording, Kind::finalizing, Kind::importing, Kind::sendingEdits};
    return kinds;
}

LocalWork::LocalWork(QObject* parent) : QObject(parent) {}

// Waiters still suspended are never resumed: their frames belong to their callers.
LocalWork::~LocalWork() = default;

LocalWork& LocalWork::shared()
{
    static LocalWork* work = new LocalWork;
    return *work;
}

std::shared_ptr<LocalWork::Lease> LocalWork::begin(Kind kind)
{
    auto lease = std::make_shared<Lease>(QUuid::createUuid(), kind, this);
    active_.emplace(lease->id, kind);
    emit activeChanged();
    return lease;
}

std::shared_ptr<void> LocalWork::held(Kind kind)
{
    return std::shared_ptr<void>(nullptr, [lease = shared().begin(kind)](void*) {
        if (lease->owner)
            lease->owner->end(lease);
    });
}

void LocalWork::end(const std::shared_ptr<Lease>& lease)
{
    if (!lease || !active_.erase(lease->id))
        return;
    emit activeChanged();
    std::vector<QuiescenceWaiter> ready;
    for (auto it = quiescenceWaiters_.begin(); it != quiescenceWaiters_.end();) {
        if (onlyIgnoredOpen(it->second.ignoring)) {
            ready.push_back(std::move(it->second));
            it = quiescenceWaiters_.erase(it);
        } else {
            ++it;
        }
    }
    for (QuiescenceWaiter& waiter : ready) {
        *waiter.result = true;
        waiter.waiting.resume();
    }
}

QCoro::Task<bool> LocalWork::waitUntilQuiescent(std::set<Kind> ignoring)
{
    // Named, not a temporary of the co_await expression: g++ 12 destroys such temporaries twice.
    Quiescent quiescent{this, std::move(ignoring)};
    co_return co_await quiescent;
}

void LocalWork::resumeWaiters(bool value)
{
    const auto waiters = std::exchange(quiescenceWaiters_, {});
    for (const auto& [id, waiter] : waiters) {
        *waiter.result = value;
        waiter.waiting.resume();
    }
}

std::set<LocalWork::Kind> LocalWork::activeKinds() const
{
    std::set<Kind> kinds;
    for (const auto& [id, kind] : active_)
        kinds.insert(kind);
    return kinds;
}

bool LocalWork::onlyIgnoredOpen(const std::set<Kind>& ignoring) const
{
    return std::ranges::all_of(active_, [&](const auto& entry) { return ignoring.contains(entry.second); });
}

std::optional<QString> LocalWork::blockingReason() const
{
    const std::set<Kind> open = activeKinds();
    for (const Kind kind : allCases()) {
        if (open.contains(kind) && accountSwitchBlockingKinds().contains(kind))
            return QStringLiteral("Switching accounts waits for ") + waitReason(kind) + u'.';
    }
    return std::nullopt;
}

void LocalWork::setAdmissionClosed(bool closed)
{
    if (admissionClosed_ == closed)
        return;
    admissionClosed_ = closed;
    emit admissionClosedChanged(closed);
}

} // namespace keldra
