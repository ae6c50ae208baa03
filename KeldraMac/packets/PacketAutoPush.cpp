/*
 * Turns changes in a packet's folder into pushes. A folder event restarts the quiet timer, and its
 * timeout, like pushNow, enters coalescedPush, which starts the push loop or marks another round
 * as pending. The loop in pushAll repeats pushOnce while that mark is set; pushOnce publishes the
 * outcome and then awaits the owner's callback. start and stop replace the state these coroutines
 * share, so each resumed step compares its generation before touching it.
 */
#include "packets/PacketAutoPush.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "packets/PacketFolderWatcher.h"

#include <QTimer>

namespace keldra {

PacketAutoPush::PacketAutoPush(const Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock), findCopy_(&LocalPacketCopy::find), now_(clock.now()),
      debounce_(new QTimer(this)), tick_(new QTimer(this))
{
    debounce_->setSingleShot(true);
    // A coarse timer may end up to a twentieth early; the quiet period is a lower bound.
    debounce_->setTimerType(Qt::PreciseTimer);
    connect(debounce_, &QTimer::timeout, this, [this] {
        if (copy_)
            coalescedPush();
    });
    // Only keeps the relative time of the status line current.
    tick_->setInterval(std::chrono::seconds(30));
    tick_->setTimerType(Qt::VeryCoarseTimer);
    connect(tick_, &QTimer::timeout, this, [this] { setNow(clock_.now()); });
}

PacketAutoPush::~PacketAutoPush() = default;

void PacketAutoPush::start(const PacketSummary& packet, std::shared_ptr<PacketPushing> pusher, OnPushed onPushed)
{
    // For the packet already on, the pusher and callback passed in are dropped and the first ones
    // stay.
    if (copy_ && copy_->id == packet.id)
        return;
    // Comes before the checks, so opening a packet that cannot be pushed still ends the pushes of
    // the previous one.
    stop();
    if (packet.state == PacketState::archived || !pusher)
        return;
    std::optional<LocalPacketCopy> copy = findCopy_ ? findCopy_(packet.id) : std::nullopt;
    if (!copy || copy->archived)
        return;
    copy_ = std::move(copy);
    pusher_ = std::move(pusher);
    onPushed_ = std::move(onPushed);
    watcher_ = new PacketFolderWatcher(copy_->folder, [this] { folderChanged(); }, this);
    watcher_->arm();
    tick_->start();
    // The first push waits for the event loop, so start returns before it begins; a stop in
    // between leaves pushNow without a copy and nothing happens.
    QTimer::singleShot(0, this, &PacketAutoPush::pushNow);
}

void PacketAutoPush::stop()
{
    ++generation_;
    delete std::exchange(watcher_, nullptr);
    debounce_->stop();
    tick_->stop();
    copy_.reset();
    pusher_.reset();
    onPushed_ = {};
    setOutcome(std::nullopt);
    lastPushed_.reset();
    running_ = false;
    pending_ = false;
}

void PacketAutoPush::pushNow()
{
    if (copy_)
        coalescedPush();
}

void PacketAutoPush::folderChanged()
{
    if (!copy_)
        return;
    // The folder's own watch also fires for files that are not pushed; those events end here.
    if (lastPushed_ && *lastPushed_ == PacketFileFingerprint::of(copy_->folder))
        return;
    // Restarting moves the deadline: with 2000 ms, events at 0 and 1500 ms give one push at about
    // 3500 ms.
    debounce_->start(debounceInterval_);
}

void PacketAutoPush::coalescedPush()
{
    if (running_) {
        // A flag, not a count: three requests during one push lead to a single further round.
        pending_ = true;
        return;
    }
    running_ = true;
    const quint64 generation = generation_;
    detach(this, [this, generation](Bound bound) { return pushAll(bound, generation); },
           QStringLiteral("packet auto-push"));
}

QCoro::Task<void> PacketAutoPush::pushAll(Bound bound, quint64 generation)
{
    bool current = co_await pushOnce(bound, generation);
    // current is tested first, because after a stop the pending mark may belong to a newer loop.
    while (current && std::exchange(pending_, false))
        current = co_await pushOnce(bound, generation);
    if (current)
        running_ = false;
}

QCoro::Task<bool> PacketAutoPush::pushOnce(Bound bound, quint64 generation)
{
    if (!copy_ || !pusher_)
        co_return true;
    const QString packetID = copy_->id;
    // Taken before the push, so a file saved while it runs differs from this fingerprint and its
    // event is not skipped.
    const PacketFileFingerprint before = PacketFileFingerprint::of(copy_->folder);
    // The pusher lives through the push even when auto-push stops meanwhile.
    const std::shared_ptr<PacketPushing> pusher = pusher_;
    const PacketPushOutcome outcome = co_await bound(pusher->push(packetID));
    if (generation != generation_ || !copy_ || copy_->id != packetID)
        co_return false;
    if (outcome.isSynced())
        lastPushed_ = before;
    setOutcome(outcome);
    setNow(clock_.now());
    if (onPushed_) {
        // A copy, since a stop during the await clears onPushed_ while the callback's coroutine
        // may still use its captures.
        const OnPushed onPushed = onPushed_;
        co_await bound(onPushed());
    }
    co_return generation == generation_;
}

void PacketAutoPush::setOutcome(std::optional<PacketPushOutcome> outcome)
{
    if (outcome == outcome_)
        return;
    outcome_ = std::move(outcome);
    emit outcomeChanged();
}

void PacketAutoPush::setNow(Timestamp now)
{
    if (now == now_)
        return;
    now_ = now;
    emit nowChanged();
}

} // namespace keldra
