#include "DatabaseObservation.h"

#include "DatabaseError.h"
#include "DatabasePool.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <map>
#include <mutex>
#include <utility>

namespace keldra {

// The shared reads in progress, by pool and fetch. An observation joins the one of its fetch rather
// than starting its own while that read still sees every commit published so far: it has not
// begun, or it began after the last commit.
class DatabaseObservation::SharedReads {
public:
    using Key = std::pair<DatabasePool*, SharingKey>;
    struct Read {
        std::shared_ptr<Outcome> outcome;
        QFuture<void> future;
        bool begun = false;
    };

    static SharedReads& instance()
    {
        // Never destroyed: a read may still end while static objects are being torn down.
        static auto* reads = new SharedReads;
        return *reads;
    }

    // The read of the key that sees every published commit, started by `start` when there is none.
    template <class Start>
    Read join(const Key& key, Start start)
    {
        // Held while the read is started, so that it cannot begin (or end) before it is listed.
        std::lock_guard lock(mutex_);
        auto found = reads_.find(key);
        if (found == reads_.end() || !seesEveryCommit(found->second, *key.first)) {
            auto outcome = std::make_shared<Outcome>();
            QFuture<void> future = start(outcome);
            found = reads_.insert_or_assign(key, Read{std::move(outcome), std::move(future)}).first;
        }
        return found->second;
    }

    // Called as the read begins, before its snapshot is taken.
    void begin(const Key& key, Outcome& outcome)
    {
        std::lock_guard lock(mutex_);
        outcome.commitsSeen = key.first->publishedCommits();
        if (auto found = find(key, outcome); found != reads_.end())
            found->second.begun = true;
    }

    void end(const Key& key, const Outcome& outcome)
    {
        std::lock_guard lock(mutex_);
        if (auto found = find(key, outcome); found != reads_.end())
            reads_.erase(found);
    }

private:
    static bool seesEveryCommit(const Read& read, const DatabasePool& pool)
    {
        return !read.begun || read.outcome->commitsSeen >= pool.publishedCommits();
    }

    // The listed read of the key if it is still this one: a newer read may have replaced it.
    std::map<Key, Read>::iterator find(const Key& key, const Outcome& outcome)
    {
        auto found = reads_.find(key);
        return found != reads_.end() && found->second.outcome.get() == &outcome ? found : reads_.end();
    }

    std::mutex mutex_;
    std::map<Key, Read> reads_;
};

DatabaseObservation::DatabaseObservation(std::shared_ptr<DatabasePool> pool, Fetch fetchValue, Equal equal,
                                         std::optional<SharingKey> sharing)
    : pool_(std::move(pool)),
      fetch_(std::make_shared<const Fetch>(std::move(fetchValue))),
      equal_(std::move(equal)),
      sharing_(sharing)
{
    connect(&watcher_, &QFutureWatcher<void>::finished, this, &DatabaseObservation::fetched);
    if (pool_->isClosed()) {
        finish(std::make_exception_ptr(DatabaseError(DatabaseError::Kind::closed)));
        return;
    }
    // Subscribed before the first fetch, so that no commit falls between the fetch and the
    // subscription.
    observerId_ = pool_->addObserver(this);
    fetch();
}

DatabaseObservation::~DatabaseObservation()
{
    pool_->removeObserver(observerId_);
    // A fetch still running only touches its own outcome and the pool, which outlives it.
    watcher_.disconnect(this);
}

DatabaseObservation::Update::~Update()
{
    QObject::disconnect(connection_);
}

void DatabaseObservation::Update::await_suspend(std::coroutine_handle<> waiting)
{
    waiting_ = std::make_shared<std::coroutine_handle<>>(waiting);
    DatabaseObservation* observation = observation_;
    connection_ = connect(
        observation, &DatabaseObservation::updated, observation,
        [observation, armed = std::weak_ptr(waiting_)] {
            QMetaObject::invokeMethod(
                observation,
                [armed] {
                    if (const auto handle = armed.lock())
                        handle->resume();
                },
                Qt::QueuedConnection);
        },
        Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
}

void DatabaseObservation::disposeInBackground(std::function<void()> destroy)
{
    // Once the application is going away the global pool may be gone too.
    QThreadPool* threads = QCoreApplication::instance() ? QThreadPool::globalInstance() : nullptr;
    if (threads)
        threads->start(std::move(destroy));
    else
        destroy();
}

DatabaseObservation::Value DatabaseObservation::takeResult()
{
    Result result = std::move(results_.front());
    results_.pop_front();
    takenCommitsSeen_ = result.commitsSeen;
    return std::move(result.value);
}

void DatabaseObservation::notifyChange()
{
    if (changePending_.exchange(true))
        return;
    QMetaObject::invokeMethod(this, &DatabaseObservation::databaseChanged, Qt::QueuedConnection);
}

void DatabaseObservation::notifyClosed()
{
    QMetaObject::invokeMethod(
        this, [this] { finish(std::make_exception_ptr(DatabaseError(DatabaseError::Kind::closed))); },
        Qt::QueuedConnection);
}

void DatabaseObservation::cancel()
{
    finish(nullptr);
}

void DatabaseObservation::databaseChanged()
{
    changePending_ = false;
    if (finished_)
        return;
    if (fetching_)
        changedDuringFetch_ = true;
    else
        fetch();
}

void DatabaseObservation::fetch()
{
    fetching_ = true;
    changedDuringFetch_ = false;
    if (!sharing_) {
        outcome_ = std::make_shared<Outcome>();
        watcher_.setFuture(startRead(outcome_));
        return;
    }
    const auto start = [this](std::shared_ptr<Outcome> outcome) { return startRead(std::move(outcome)); };
    auto read = SharedReads::instance().join({pool_.get(), *sharing_}, start);
    outcome_ = std::move(read.outcome);
    watcher_.setFuture(read.future);
}

QFuture<void> DatabaseObservation::startRead(std::shared_ptr<Outcome> outcome)
{
    std::optional<SharedReads::Key> listed;
    if (sharing_)
        listed = SharedReads::Key{pool_.get(), *sharing_};
    ++pool_->observationReads_;
    return QtConcurrent::run(&pool_->readerThreads(), [pool = pool_.get(), fetch = fetch_, outcome, listed] {
        if (listed)
            SharedReads::instance().begin(*listed, *outcome);
        else
            outcome->commitsSeen = pool->publishedCommits();
        try {
            pool->readTracked([&](SQLite::Database& db) { outcome->value = (*fetch)(db); }, outcome->tablesRead);
        } catch (...) {
            outcome->error = std::current_exception();
        }
        if (listed)
            SharedReads::instance().end(*listed, *outcome);
    });
}

void DatabaseObservation::fetched()
{
    fetching_ = false;
    const auto outcome = std::move(outcome_);
    if (finished_)
        return;
    if (outcome->error) {
        finish(outcome->error);
        return;
    }
    // A fetch that names no table (a count, say) is refreshed after every commit.
    // The outcome may be shared with other observations: its tables are copied, not taken.
    auto region = outcome->tablesRead.empty() ? std::nullopt
                                              : std::optional<std::set<std::string>>(outcome->tablesRead);
    if (region != region_) {
        region_ = std::move(region);
        pool_->setObservedRegion(observerId_, region_);
    }
    const bool duplicate = equal_ && last_ && equal_(last_.get(), outcome->value.get());
    if (equal_)
        last_ = outcome->value;
    if (!duplicate) {
        results_.push_back({outcome->value, outcome->commitsSeen});
        emit updated();
    }
    // A notice that arrived while the fetch waited for a reader may be for a commit it already saw.
    if (changedDuringFetch_ && pool_->publishedCommits() > outcome->commitsSeen)
        fetch();
}

void DatabaseObservation::finish(std::exception_ptr error)
{
    if (finished_)
        return;
    finished_ = true;
    error_ = std::move(error);
    pool_->removeObserver(observerId_);
    emit updated();
}

} // namespace keldra
