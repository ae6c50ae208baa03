#include "DatabaseObservation.h"

#include "DatabaseError.h"
#include "DatabasePool.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace keldra {

DatabaseObservation::DatabaseObservation(std::shared_ptr<DatabasePool> pool, Fetch fetchValue, Equal equal)
    : pool_(std::move(pool)), fetch_(std::make_shared<const Fetch>(std::move(fetchValue))), equal_(std::move(equal))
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
    Value value = std::move(results_.front());
    results_.pop_front();
    return value;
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
    outcome_ = std::make_shared<Outcome>();
    watcher_.setFuture(QtConcurrent::run(&pool_->readerThreads(), [pool = pool_.get(), fetch = fetch_, outcome = outcome_] {
        outcome->commitsSeen = pool->publishedCommits();
        try {
            pool->readTracked([&](SQLite::Database& db) { outcome->value = (*fetch)(db); }, outcome->tablesRead);
        } catch (...) {
            outcome->error = std::current_exception();
        }
    }));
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
    auto region = outcome->tablesRead.empty() ? std::nullopt
                                              : std::optional<std::set<std::string>>(std::move(outcome->tablesRead));
    if (region != region_) {
        region_ = std::move(region);
        pool_->setObservedRegion(observerId_, region_);
    }
    const bool duplicate = equal_ && last_ && equal_(last_.get(), outcome->value.get());
    if (equal_)
        last_ = outcome->value;
    if (!duplicate) {
        results_.push_back(outcome->value);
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
