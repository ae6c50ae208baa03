#pragma once

#include "auth/LocalWork.h"
#include "launch/OwnedLocalService.h"

#include <QCoroTask>
#include <QObject>
#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace keldra {

// The result of one attempt to bring the program to rest before an update.
struct ReadinessOutcome {
    enum class Kind { ready, canceled, failed };
    Kind kind = Kind::canceled;
    QString message; // why, for failed

    static ReadinessOutcome ready() { return {Kind::ready, {}}; }
    static ReadinessOutcome canceled() { return {Kind::canceled, {}}; }
    static ReadinessOutcome failed(QString message) { return {Kind::failed, std::move(message)}; }
    bool operator==(const ReadinessOutcome&) const = default;
};

// Brings the program to a quiet state before a downloaded update replaces it: closes local-work
// admission, drains and stops the owned services, waits for local work, runs the flush steps.
// A newer attempt or cancel() supersedes the one running; the attempt's identity decides which may
// still change the shared state. Main thread only.
class UpdateReadiness : public QObject {
    Q_OBJECT

public:
    struct Phase {
        enum class Kind { failed, idle, waiting, preparing, ready, canceled };
        Kind kind = Kind::idle;
        QString message;
        bool operator==(const Phase&) const = default;
    };
    using FlushHandler = std::function<QCoro::Task<void>()>;

    static constexpr char stopFailurePrefix[] = "Codebase access could not stop: ";

    explicit UpdateReadiness(LocalWork& work, QObject* parent = nullptr);
    static UpdateReadiness& shared();

    const Phase& phase() const { return phase_; }
    LocalWork& work() const { return work_; }
    std::optional<QUuid> attempt() const { return attempt_; }

    void registerService(OwnedLocalService& service);
    void unregisterService(OwnedLocalService& service);
    void addFlushHandler(FlushHandler handler);

    QCoro::Task<ReadinessOutcome> prepareForInstall();
    void cancel();

    // One phrase per kind, in the set's order ("your recording to end", ...).
    static std::vector<QString> waitingReasons(const std::set<LocalWork::Kind>& kinds);

signals:
    void phaseChanged();

private:
    QCoro::Task<bool> waitForLocalWork(QUuid id);
    void setPhase(Phase phase);
    bool isCurrent(QUuid id) const { return attempt_ == id; }
    ReadinessOutcome abandon(QUuid id);
    ReadinessOutcome fail(QUuid id, ReadinessOutcome failure);
    void finish(Phase phase);

    LocalWork& work_;
    Phase phase_;
    std::map<OwnedLocalService*, OwnedLocalService*> services_;
    std::vector<OwnedLocalService*> draining_;
    std::vector<FlushHandler> flushHandlers_;
    std::optional<QUuid> attempt_;
};

} // namespace keldra
