/*
 * Follows one asset row until its email text is ready, by starting the row's detail sync and
 * polling the local database. Each round checks the deadline, pauses, checks for a stop and then
 * reads the row. The sync is tied to a scope object in the coroutine, so it ends on a result, an
 * error or a cancellation alike. waiter() packs the whole operation into a function that can
 * outlive the object it came from.
 */
#include "actions/EmailDraftWait.h"

#include "api/models/ActionAPIFailure.h"
#include "platform/URLError.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "sync/ShapeSyncManager.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <optional>
#include <utility>

namespace keldra {

namespace {

const QString draftTable = QStringLiteral("asset");
const QString draftColumn = QStringLiteral("id");

// Both fields are empty for a row that has not arrived as well as for null columns, so the poll
// treats the two alike and goes on.
struct DraftRowState {
    std::optional<QString> content;
    std::optional<QString> processingStatus;
};

DraftRowState readDraftRow(SQLite::Database& db, const QString& assetId)
{
    SQLite::Statement select(db, "SELECT content, processingStatus FROM asset WHERE id = ?");
    select.bind(1, assetId.toStdString());
    DraftRowState state;
    if (!select.executeStep())
        return state;
    if (!select.getColumn(0).isNull())
        state.content = QString::fromStdString(select.getColumn(0).getString());
    if (!select.getColumn(1).isNull())
        state.processingStatus = QString::fromStdString(select.getColumn(1).getString());
    return state;
}

// Made here rather than received, in the shape of a backend failure, so a caller handles both in
// one way.
ActionAPIFailure draftFailure(QString message)
{
    return ActionAPIFailure(502, QStringLiteral("generation_failed"), std::move(message));
}

// Ends the row's sync however the wait ends, unless the manager went first.
class DraftSyncScope {
public:
    DraftSyncScope(QPointer<ShapeSyncManager> sync, QString assetId) : sync_(std::move(sync)), assetId_(std::move(assetId))
    {
        if (sync_)
            sync_->startDetailSync(draftTable, assetId_, draftColumn);
    }
    ~DraftSyncScope()
    {
        if (sync_)
            sync_->stopDetailSync(draftTable, assetId_, draftColumn);
    }
    // A copy would stop the same sync a second time, and too early.
    DraftSyncScope(const DraftSyncScope&) = delete;
    DraftSyncScope& operator=(const DraftSyncScope&) = delete;

private:
    // Becomes null when the manager is destroyed, which makes the destructor skip the stop.
    QPointer<ShapeSyncManager> sync_;
    QString assetId_;
};

} // namespace

EmailDraftWait::EmailDraftWait(ShapeSyncManager& sync) : EmailDraftWait(sync, Options{}) {}

EmailDraftWait::EmailDraftWait(ShapeSyncManager& sync, Options options) : sync_(&sync), options_(std::move(options)) {}

QCoro::Task<QString> EmailDraftWait::waitForEmailDraft(QString assetId, std::stop_token stop) const
{
    // Copies: the wait may outlive this object.
    const QPointer<ShapeSyncManager> sync = sync_;
    const Options options = options_;
    // Declared before the first throw below, so every way out of the coroutine destroys it and
    // stops the sync.
    const DraftSyncScope scope(sync, assetId);
    const std::shared_ptr<AppDatabase> database = sync ? sync->database() : nullptr;
    if (!database)
        throw ActionAPIFailure::network();
    const std::shared_ptr<DatabasePool> pool = database->dbQueue();
    // Monotonic time, so a change to the system clock does not move the deadline. With the
    // defaults, 90 000 ms at 750 ms a pause allows at most 120 reads.
    const auto deadline = options.clock->monotonicNow() + options.timeLimit;
    while (true) {
        if (options.clock->monotonicNow() >= deadline)
            throw draftFailure(QStringLiteral("Writing the email is taking longer than expected. Try again in a moment."));
        auto pause = options.sleep(options.pollInterval, stop);
        co_await std::move(pause);
        // A stop cuts the pause short, so it is checked before the database is read again.
        if (stop.stop_requested())
            throw URLError(URLError::Code::cancelled);
        // The id is captured by value because the read runs asynchronously.
        auto reading = pool->readAsync([assetId](SQLite::Database& db) { return readDraftRow(db, assetId); });
        const DraftRowState row = co_await std::move(reading);
        // A row marked done but still without text does not end the wait; polling goes on until
        // the text arrives or the time runs out.
        if (row.processingStatus == QStringLiteral("done") && row.content && !row.content->isEmpty())
            co_return *row.content;
        if (row.processingStatus == QStringLiteral("failed"))
            throw draftFailure(QStringLiteral("Could not write the email. Try again."));
    }
}

EmailDraftWait::Waiter EmailDraftWait::waiter() const
{
    // Captures a copy of this object. No stop token is passed, and the default one never requests
    // a stop, so this wait ends by result, failure or time limit.
    return [wait = *this](QString assetId) { return wait.waitForEmailDraft(std::move(assetId)); };
}

} // namespace keldra
