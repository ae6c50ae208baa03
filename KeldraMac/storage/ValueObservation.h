#pragma once

#include "DatabaseObservation.h"
#include "DatabasePool.h"

#include <QCoroSignal>
#include <QCoroTask>

#include <concepts>
#include <memory>
#include <stdexcept>

namespace keldra {

struct ObservationOptions {
    // Skip a result equal to the one before it (the value type needs ==).
    bool removeDuplicates = false;
};

// The live result of a read: first the value when the observation starts, then a new value after
// every committed transaction that changed a table the read reads (a rolled-back one notifies
// nobody). Each value is fetched on a reader of the pool and handed over, in order, on the thread
// that created the observation. Several commits in quick succession may yield one value that
// reflects them all.
//
// Keep the observation alive while a coroutine awaits next(); cancel() ends a waiting next().
template <class T>
class ValueObservation {
public:
    using Fetch = std::function<T(SQLite::Database&)>;

    ValueObservation(std::shared_ptr<DatabasePool> pool, Fetch fetch, ObservationOptions options = {})
        : core_(std::make_unique<DatabaseObservation>(
              std::move(pool),
              [fetch = std::move(fetch)](SQLite::Database& db) -> DatabaseObservation::Value {
                  return DatabaseObservation::share(fetch(db));
              },
              equality(options)))
    {
    }

    // The next value; none once cancelled. Throws the observation's error (DatabaseError
    // Kind::closed when the pool closes, or what the fetch threw).
    QCoro::Task<std::shared_ptr<const T>> next()
    {
        DatabaseObservation* core = core_.get();
        while (!core->hasResult() && !core->isFinished())
            co_await qCoro(core, &DatabaseObservation::updated);
        if (core->hasResult())
            co_return std::static_pointer_cast<const T>(core->takeResult());
        if (core->error())
            std::rethrow_exception(core->error());
        co_return std::shared_ptr<const T>();
    }

    void cancel() { core_->cancel(); }
    bool isRefreshing() const { return core_->isRefreshing(); }
    bool isFinished() const { return core_->isFinished() && !core_->hasResult(); }

private:
    static DatabaseObservation::Equal equality(const ObservationOptions& options)
    {
        if (!options.removeDuplicates)
            return {};
        if constexpr (std::equality_comparable<T>) {
            return [](const void* a, const void* b) { return *static_cast<const T*>(a) == *static_cast<const T*>(b); };
        } else {
            throw std::invalid_argument("removeDuplicates needs a value type with ==");
        }
    }

    std::unique_ptr<DatabaseObservation> core_;
};

} // namespace keldra
