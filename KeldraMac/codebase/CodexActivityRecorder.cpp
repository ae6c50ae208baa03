/*
 * Queues entries and drains them through a single writer coroutine, so one write finishes before
 * the next begins. record starts that coroutine only when none is running; writeQueued loops until
 * the queue is empty, then clears the flag and signals.
 */
#include "codebase/CodexActivityRecorder.h"

#include "codebase/CodexActivityLog.h"
#include "core/Detached.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

namespace keldra {

CodexActivityRecorder::CodexActivityRecorder(std::function<std::shared_ptr<AppDatabase>()> database, QObject* parent)
    : QObject(parent), database_(std::move(database))
{
}

void CodexActivityRecorder::record(Entry entry)
{
    queue_.push_back(std::move(entry));
    // exchange sets the flag and returns its old value; a writer already running reaches the new
    // entry in its own loop.
    if (std::exchange(writing_, true))
        return;
    detach(this, [this](Bound bound) -> QCoro::Task<void> { co_await bound(writeQueued()); },
           QStringLiteral("CodexActivityRecorder"));
}

QCoro::Task<void> CodexActivityRecorder::writeQueued()
{
    const Bound bound(this);
    while (!queue_.empty()) {
        Entry entry = std::move(queue_.front());
        queue_.pop_front();
        const std::shared_ptr<AppDatabase> database = database_ ? database_() : nullptr;
        // The entry has already left the queue, so skipping here drops it for good and the loop
        // still ends.
        if (!database)
            continue;
        std::exception_ptr failure;
        auto writing = database->dbQueue()->writeAsync([entry](SQLite::Database& db) {
            std::visit([&db](const auto& value) { CodexActivityLog::store(db, value); }, entry);
        });
        // A failed write rolls its entry back and drops it; the next ones still go in.
        co_await bound(keepingFailure(std::move(writing), failure));
    }
    // Cleared before the signal, so a slot that calls record starts a new writer instead of
    // leaving its entry waiting.
    writing_ = false;
    emit drained();
}

} // namespace keldra
