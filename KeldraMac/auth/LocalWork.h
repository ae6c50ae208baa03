#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <coroutine>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace keldra {

// The register of local work that must not be cut short (a recording, its saving, a data move, a
// service the program owns, an import upload). It records and reports only: an account switch
// reads blockingReason(), the updater closes admission and waits for quiescence. Main thread only.
class LocalWork : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool admissionClosed READ admissionClosed WRITE setAdmissionClosed NOTIFY admissionClosedChanged)
    Q_PROPERTY(QString blockingReason READ blockingReasonText NOTIFY activeChanged)

public:
    enum class Kind { recording, finalizing, movingData, ownedService, importing, sendingEdits };

    // Ends only through LocalWork::end(); dropping it does not end the work.
    class Lease {
    public:
        Lease(QUuid id, Kind kind, LocalWork* owner) : id(id), kind(kind), owner(owner) {}
        const QUuid id;
        const Kind kind;
        const QPointer<LocalWork> owner;
    };

    static const std::vector<Kind>& allCases();
    static QString rawValue(Kind kind);
    static std::optional<Kind> fromRawValue(const QString& rawValue);
    static QString waitReason(Kind kind);
    static const std::set<Kind>& accountSwitchBlockingKinds();

    explicit LocalWork(QObject* parent = nullptr);
    ~LocalWork() override;
    static LocalWork& shared();

    std::shared_ptr<Lease> begin(Kind kind);
    void end(const std::shared_ptr<Lease>& lease);
    // A lease of `kind` that ends when the last copy of what it returns goes.
    static std::shared_ptr<void> held(Kind kind);
    // True at once when only ignored kinds are open; otherwise true when the last other lease
    // ends, or the value given to resumeWaiters().
    QCoro::Task<bool> waitUntilQuiescent(std::set<Kind> ignoring);
    void resumeWaiters(bool value);

    std::set<Kind> activeKinds() const;
    const std::map<QUuid, Kind>& active() const { return active_; }
    // "Switching accounts waits for ..." for the first open recording, finalizing or importing lease.
    std::optional<QString> blockingReason() const;
    QString blockingReasonText() const { return blockingReason().value_or(QString()); }

    bool admissionClosed() const { return admissionClosed_; }
    void setAdmissionClosed(bool closed);

signals:
    void activeChanged();
    void admissionClosedChanged(bool closed);

private:
    struct QuiescenceWaiter {
        std::set<Kind> ignoring;
        std::coroutine_handle<> waiting;
        std::shared_ptr<std::optional<bool>> result;
    };
    struct Quiescent;

    bool onlyIgnoredOpen(const std::set<Kind>& ignoring) const;

    std::map<QUuid, Kind> active_;
    bool admissionClosed_ = false;
    std::map<QUuid, QuiescenceWaiter> quiescenceWaiters_;
};

} // namespace keldra
