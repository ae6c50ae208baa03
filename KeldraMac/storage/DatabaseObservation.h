#pragma once

#include <QFutureWatcher>
#include <QObject>

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeindex>

namespace SQLite {
class Database;
}

namespace keldra {

class DatabasePool;

// The untyped machinery of a value observation; ValueObservation<T> is its typed face.
//
// Lives on the thread that creates it (the main thread). It subscribes to the pool's commits before
// its first fetch, runs the fetch on a reader, learns from the statements which tables the fetch
// reads, and fetches again after every commit that changed one of them. Fetches of one observation
// never overlap: commits that arrive during a fetch cause one more fetch after it, which sees them
// all. Results queue without limit, in order, until taken.
class DatabaseObservation : public QObject {
    Q_OBJECT

public:
    using Value = std::shared_ptr<const void>;
    using Fetch = std::function<Value(SQLite::Database&)>;
    // Tells equal results apart when duplicates are to be dropped; empty to keep every result.
    using Equal = std::function<bool(const void*, const void*)>;
    // Names a fetch that reads only the database: its type and, for a function, its address.
    struct SharingKey {
        std::type_index type;
        std::uintptr_t function;
        auto operator<=>(const SharingKey&) const = default;
    };
    template <class T, class F>
    struct SharingTag {};

    // Observations given the same sharing key share reads that see the commits they were told of
    // (none shares without a key).
    DatabaseObservation(std::shared_ptr<DatabasePool> pool, Fetch fetchValue, Equal equal,
                        std::optional<SharingKey> sharing = std::nullopt);

    // A fetched value whose last owner, usually the main thread, hands its destruction to a
    // background thread: freeing a large result there would hold up the next results.
    template <class T>
    static std::shared_ptr<const T> share(T value)
    {
        return std::shared_ptr<const T>(new T(std::move(value)), [](const T* finished) {
            disposeInBackground([finished] { delete finished; });
        });
    }
    ~DatabaseObservation() override;

    bool hasResult() const { return !results_.empty(); }
    Value takeResult();
    // The commits the read of the result last taken saw (the first N published).
    std::uint64_t takenCommitsSeen() const { return takenCommitsSeen_; }
    // Finished: cancelled, failed (error() is set) or its pool closed (error() is a closed error).
    bool isFinished() const { return finished_; }
    std::exception_ptr error() const { return error_; }
    // A fetch is running (the first one, or one after a commit).
    bool isRefreshing() const { return fetching_; }
    void cancel();

    // Called by the pool from the writing thread.
    void notifyChange();
    void notifyClosed();

    // Awaits the next `updated`. The coroutine resumes from the event loop, never inside the call that
    // emitted it, and only if it still awaits this: an update queued for a waiter that has moved on
    // or gone is dropped.
    class Update {
    public:
        explicit Update(DatabaseObservation& observation) : observation_(&observation) {}
        // Unarmed: the compiler may copy an awaiter on its way to suspending on it.
        Update(const Update& other) : observation_(other.observation_) {}
        Update& operator=(const Update&) = delete;
        ~Update();

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting);
        void await_resume() const noexcept {}

    private:
        DatabaseObservation* observation_;
        QMetaObject::Connection connection_;
        // Expires with the awaiter, which disarms the queued resumption.
        std::shared_ptr<std::coroutine_handle<>> waiting_;
    };
    Update update() { return Update(*this); }

signals:
    // A result arrived or the observation finished.
    void updated();

private:
    static void disposeInBackground(std::function<void()> destroy);

    struct Outcome {
        Value value;
        std::set<std::string> tablesRead;
        std::exception_ptr error;
        // Commits published before the read began, all of which it sees.
        std::uint64_t commitsSeen = 0;
    };

    class SharedReads;

    void databaseChanged();
    void fetch();
    // Runs the fetch on a reader; a shared read is listed until it ends.
    QFuture<void> startRead(std::shared_ptr<Outcome> outcome);
    void fetched();
    void finish(std::exception_ptr error);

    std::shared_ptr<DatabasePool> pool_;
    // Shared with the running fetch rather than copied into each one.
    std::shared_ptr<const Fetch> fetch_;
    Equal equal_;
    std::optional<SharingKey> sharing_;
    std::uint64_t observerId_ = 0;
    // A change is already on its way to this thread: later commits ride on it.
    std::atomic<bool> changePending_ = false;
    QFutureWatcher<void> watcher_;
    std::shared_ptr<Outcome> outcome_;
    bool fetching_ = false;
    bool changedDuringFetch_ = false;
    bool finished_ = false;
    std::exception_ptr error_;
    // The tables last handed to the pool; the pool's copy changes only when they do.
    std::optional<std::set<std::string>> region_;
    // The previous result, kept only to tell duplicates apart.
    Value last_;
    struct Result {
        Value value;
        std::uint64_t commitsSeen = 0;
    };
    std::deque<Result> results_;
    std::uint64_t takenCommitsSeen_ = 0;
};

} // namespace keldra
