#pragma once

#include "api/models/PacketDocument.h"
#include "packets/LocalPacketCopy.h"
#include "packets/PacketFileFingerprint.h"
#include "packets/PacketPushOutcome.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace keldra {

class Bound;
class Clock;
class PacketFolderWatcher;

// Keeps the folder of an open packet's copy on this computer in step with the backend: a burst of
// changes becomes one push after a quiet interval, one push runs at a time, and a push is skipped
// when the watched files are as they were at the last synced push. Main thread only.
class PacketAutoPush : public QObject {
    Q_OBJECT

public:
    using OnPushed = std::function<QCoro::Task<void>()>;
    // Finds the packet's copy; the index of this process's environment unless replaced.
    using FindCopy = std::function<std::optional<LocalPacketCopy>(const QString& packetID)>;

    explicit PacketAutoPush(const Clock& clock, QObject* parent = nullptr);
    ~PacketAutoPush() override;

    void setFindCopy(FindCopy find) { findCopy_ = std::move(find); }
    void setDebounceInterval(std::chrono::milliseconds interval) { debounceInterval_ = interval; }

    // Off for an archived packet, without a pusher, or without an unarchived copy here. Again for
    // the same packet changes nothing.
    void start(const PacketSummary& packet, std::shared_ptr<PacketPushing> pusher, OnPushed onPushed);
    // A push under way is not interrupted; its result is dropped.
    void stop();
    void pushNow();
    void folderChanged();

    bool isOn() const { return copy_.has_value(); }
    const std::optional<LocalPacketCopy>& copy() const { return copy_; }
    const std::optional<PacketPushOutcome>& outcome() const { return outcome_; }
    Timestamp now() const { return now_; }
    bool isPushing() const { return running_; }
    const std::optional<PacketFileFingerprint>& lastPushed() const { return lastPushed_; }
    PacketFolderWatcher* watcher() const { return watcher_; }

signals:
    void outcomeChanged();
    void nowChanged();

private:
    void setOutcome(std::optional<PacketPushOutcome> outcome);
    void setNow(Timestamp now);
    void coalescedPush();
    QCoro::Task<void> pushAll(Bound bound, quint64 generation);
    // False when the pushes were stopped or moved to another packet meanwhile.
    QCoro::Task<bool> pushOnce(Bound bound, quint64 generation);

    const Clock& clock_;
    FindCopy findCopy_;
    std::chrono::milliseconds debounceInterval_{2000};
    std::optional<PacketPushOutcome> outcome_;
    Timestamp now_;
    std::optional<LocalPacketCopy> copy_;
    std::shared_ptr<PacketPushing> pusher_;
    OnPushed onPushed_;
    PacketFolderWatcher* watcher_ = nullptr;
    QTimer* debounce_;
    QTimer* tick_;
    bool running_ = false;
    bool pending_ = false;
    // Each stop starts a new one: a push loop of an earlier one touches nothing when it resumes.
    quint64 generation_ = 0;
    std::optional<PacketFileFingerprint> lastPushed_;
};

} // namespace keldra
