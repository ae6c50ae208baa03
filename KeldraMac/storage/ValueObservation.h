#pragma once

#include "DatabaseObservation.h"
#include "DatabasePool.h"

#include <QCoroTask>

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <typeindex>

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
    // A fetch that carries no state of its own (a function, or a lambda that captures nothing) must
    // read only the database, so observations of the same one share a read that sees every commit
    // published when they ask: one read after a commit serves them all, each still getting its
    // results in order.
    template <class F>
        requires std::is_invocable_r_v<T, F&, SQLite::Database&>
    ValueObservation(std::shared_ptr<DatabasePool> pool, F fetch, ObservationOptions options = {})
        : ValueObservation(std::move(pool), sharingKey(fetch), std::move(fetch), options)
    {
    }

    // The next value; none once cancelled. Throws the observation's error (DatabaseError
    // Kind::closed when the pool closes, or what the fetch threw).
    QCoro::Task<std::shared_ptr<const T>> next()
    {
        DatabaseObservation* core = core_.get();
        while (!core->hasResult() && !core->isFinished()) {
            // Named, not a temporary of the co_await expression: g++ 12 destroys such temporaries twice.
            DatabaseObservation::Update update = core->update();
            co_await update;
        }
        if (core->hasResult())
            co_return std::static_pointer_cast<const T>(core->takeResult());
        if (core->error())
            std::rethrow_exception(core->error());
        co_return std::shared_ptr<const T>();
    }

    void cancel() { core_->cancel(); }
    // The commits the value next() handed over last was read after: it shows a write whose
    // DatabasePool::lastWriteCommit() is at most this. A newer value follows any commit it missed.
    std::uint64_t commitsSeen() const { return core_->takenCommitsSeen(); }
    bool isRefreshing() const { return core_->isRefreshing(); }
    // A value waits that next() would hand over at once.
    bool hasValue() const { return core_->hasResult(); }
    bool isFinished() const { return core_->isFinished() && !core_->hasResult(); }

private:
    template <class F>
    ValueObservation(std::shared_ptr<DatabasePool> pool, std::optional<DatabaseObservation::SharingKey> key, F&& fetch,
                     const ObservationOptions& options)
        : core_(std::make_unique<DatabaseObservation>(
              std::move(pool),
              [fetch = std::forward<F>(fetch)](SQLite::Database& db) mutable -> DatabaseObservation::Value {
                  return DatabaseObservation::share<T>(fetch(db));
              },
              equality(options), key))
    {
    }

    template <class F>
    static std::optional<DatabaseObservation::SharingKey> sharingKey(const F& fetch)
    {
        // The result type is part of the key: a function may be observed for values of several types.
        const std::type_index type = typeid(DatabaseObservation::SharingTag<T, F>);
        if constexpr (std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>)
            return DatabaseObservation::SharingKey{type, reinterpret_cast<std::uintptr_t>(fetch)};
        else if constexpr (std::is_empty_v<F>)
            return DatabaseObservation::SharingKey{type, 0};
        else
            return std::nullopt;
    }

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

// Awaits the observation's next value into `value` (none once cancelled), as a step a Bound can
// await. Throws what next() throws.
template <class T>
QCoro::Task<void> nextObservedValue(std::shared_ptr<ValueObservation<T>> observation, std::shared_ptr<const T>& value)
{
    auto next = observation->next();
    value = co_await std::move(next);
}

} // namespace keldra
