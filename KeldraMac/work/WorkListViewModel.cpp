/*
 * Keeps the work list current by following the database in a coroutine and rebuilding on new
 * input, on each clock tick and on runtime changes. Every path ends in rebuild, which uses the
 * last stored input, and setSnapshot drops a result equal to the present one. Starting and
 * stopping share an Observation with the coroutine, which is how a stop reaches a wait in
 * progress.
 */
#include "work/WorkListViewModel.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "storage/ValueObservation.h"
#include "work/WorkSeen.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace keldra {

// Owned jointly by the model and its coroutine, so it outlives whichever lets go first. `cancel`
// is filled only while the coroutine has an observation to cancel.
struct WorkListViewModel::Observation {
    std::function<void()> cancel;
    bool cancelled = false;
};

WorkListViewModel::WorkListViewModel(std::shared_ptr<AppDatabase> database, LocalRuntime localRuntime, Now now,
                                     QObject* parent)
    : QObject(parent)
    , database_(std::move(database))
    , localRuntime_(std::move(localRuntime))
    , now_(now ? std::move(now) : Now([] { return Clock::system().now(); }))
    , clock_(this)
{
    clock_.setTimerType(Qt::PreciseTimer);
    clock_.setInterval(clockInterval);
    connect(&clock_, &QTimer::timeout, this, &WorkListViewModel::rebuild);
}

WorkListViewModel::~WorkListViewModel()
{
    stop();
}

void WorkListViewModel::start(std::shared_ptr<AppDatabase> database)
{
    // Another database ends the old following first. Null keeps the present one, so a stopped
    // model can resume with it.
    if (database && database != database_) {
        stop();
        database_ = std::move(database);
    }
    // A set observation_ means following was already started; a second coroutine would deliver
    // each input twice.
    if (!database_ || observation_)
        return;
    startObservation();
    clock_.start();
}

void WorkListViewModel::stop()
{
    if (observation_) {
        // The flag is set before the call, as `cancel` may still be empty and an input may already
        // be on its way; the coroutine checks the flag after each wait.
        observation_->cancelled = true;
        if (observation_->cancel)
            observation_->cancel();
        observation_.reset();
    }
    clock_.stop();
}

void WorkListViewModel::startObservation()
{
    // A fresh object for each start: a coroutine from before a stop still sees its own raised
    // flag.
    observation_ = std::make_shared<Observation>();
    detach(
        this,
        [this, pool = database_->dbQueue(), observation = observation_](Bound) {
            return followInput(this, pool, observation);
        },
        QStringLiteral("WorkListViewModel"));
}

void WorkListViewModel::receive(const WorkInput& input)
{
    // Kept so that clock ticks and runtime changes can rebuild without a read.
    input_ = input;
    // Loading ends before the rebuild, so a directly connected slot still sees the former list.
    if (isLoading_) {
        isLoading_ = false;
        emit isLoadingChanged();
    }
    rebuild();
}

void WorkListViewModel::rebuild()
{
    const WorkLocalRuntime runtime = localRuntime_ ? localRuntime_() : WorkLocalRuntime::empty();
    setSnapshot(WorkListSnapshot{WorkListSnapshot::build(input_, runtime, now_())});
}

void WorkListViewModel::localRuntimeChanged()
{
    // Three calls before the event loop turns give one rebuild, because the later two find the
    // flag set.
    if (rebuildQueued_)
        return;
    rebuildQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so a change raised during the rebuild queues another.
        rebuildQueued_ = false;
        rebuild();
    });
}

void WorkListViewModel::setSnapshot(WorkListSnapshot snapshot)
{
    if (snapshot == snapshot_)
        return;
    snapshot_ = std::move(snapshot);
    emit snapshotChanged();
}

QCoro::Task<void> WorkListViewModel::markSeen(QString assetId, bool report)
{
    const Bound bound(this);
    // The mark is recorded before the report; if recording throws, nothing is reported.
    co_await bound(recordWorkSeen(database_, assetId, now_()));
    if (report)
        co_await seenReporter_.report(assetId);
}

QCoro::Task<bool> WorkListViewModel::assetIsGone(QString assetId) const
{
    if (!database_)
        co_return false;
    const std::shared_ptr<DatabasePool> pool = database_->dbQueue();
    auto readGone = [assetId](SQLite::Database& db) {
        SQLite::Statement query(db, "SELECT deletedAt FROM asset WHERE id = ?");
        query.bind(1, assetId.toStdString());
        // Gone means no row came back or deletedAt is not null; a row with a null deletedAt gives
        // false.
        return !query.executeStep() || !query.getColumn(0).isNull();
    };
    try {
        // Started outside the awaited expression: g++ 12 corrupted the heap with the capturing lambda
        // written inline there.
        QCoro::Task<bool> read = pool->readAsync(std::move(readGone));
        const bool gone = co_await std::move(read);
        co_return gone;
    } catch (const std::exception&) {
        co_return false;
    }
}

QCoro::Task<void> WorkListViewModel::followInput(WorkListViewModel* model, std::shared_ptr<DatabasePool> pool,
                                                 std::shared_ptr<Observation> observation)
{
    ValueObservation<WorkInput> inputs(std::move(pool), &fetchWorkInput, ObservationOptions{true});
    // Refers to a local of this coroutine, so it must be emptied before `inputs` goes.
    observation->cancel = [&inputs] { inputs.cancel(); };
    const Bound bound(model);
    try {
        while (true) {
            auto next = inputs.next();
            std::shared_ptr<const WorkInput> input = co_await bound(std::move(next));
            // The flag is read again after the wait, since stop may have run meanwhile and its
            // list must not change any more.
            if (!input || observation->cancelled)
                break;
            model->receive(*input);
        }
    } catch (const std::exception&) {
        // A failed read ends the following quietly; the list keeps its last value.
    }
    observation->cancel = {};
}

} // namespace keldra
