/*
 * Keeps one local table in step with one server shape until a stop is requested. After start has
 * settled where to begin, run repeats step, which either fetches the next log page by an ordinary
 * request or, once caught up, follows the live stream. Catch-up pages gather in RunState until the
 * server says the shape is up to date, then go to the database in one write together with their
 * position; the stream is written batch by batch. Results and errors come back to step as values,
 * and fail decides how long to wait before the next round. After a must-refetch reply the shape is
 * read from the beginning, and refetchIds_ collects the ids seen so that a list can drop the rows
 * the server no longer has.
 */
#include "sync/ShapeSyncActor.h"

#include "api/RequestBuilder.h"
#include "api/TokenProvider.h"
#include "api/UnauthorizedResend.h"
#include "core/Console.h"
#include "core/JsonCoder.h"
#include "logging/RemoteLog.h"
#include "platform/EventStreamReader.h"
#include "platform/URLError.h"
#include "platform/URLSession.h"
#include "storage/DatabaseError.h"
#include "storage/DatabasePool.h"
#include "sync/ElectricSyncMonitor.h"
#include "sync/ShapeSyncError.h"

#include <QUtf8StringView>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <algorithm>

namespace keldra {

namespace {

// In seconds. fail doubles the delay after each wait up to the maximum, so failures in a row wait
// 5, 10, 20, 40, 60 and then 60 again.
constexpr std::uint64_t initialRetryDelay = 5;
constexpr std::uint64_t maximumRetryDelay = 60;
// Used in place of the retry delay while a detail shape waits for its base row. It is short
// because the row is expected from another sync, not from a server that has to recover.
constexpr std::chrono::milliseconds listRowWait{250};
constexpr std::chrono::seconds quickEndLimit{2};
// The pause is the count of quick ends less 2, in seconds: the third in a row waits 1 s, the
// fourth 2 s, and from the twelfth on it stays at 10 s.
constexpr std::int64_t quickEndsBeforeDamping = 3;
constexpr std::int64_t longestDampingSeconds = 10;

// A null reason means that the error's own user message is shown after the number.
struct CodeName {
    URLError::Code code;
    int number;
    const char* reason;
};

constexpr CodeName urlErrorCodes[] = {
    {URLError::Code::unknown, -1, nullptr},
    {URLError::Code::cancelled, -999, nullptr},
    {URLError::Code::badURL, -1000, nullptr},
    {URLError::Code::timedOut, -1001, "timed out"},
    {URLError::Code::unsupportedURL, -1002, nullptr},
    {URLError::Code::cannotFindHost, -1003, "cannot reach the server"},
    {URLError::Code::cannotConnectToHost, -1004, "cannot reach the server"},
    {URLError::Code::networkConnectionLost, -1005, "network connection lost"},
    {URLError::Code::notConnectedToInternet, -1009, "not connected to the internet"},
    {URLError::Code::badServerResponse, -1011, nullptr},
    {URLError::Code::secureConnectionFailed, -1200, "secure connection failed"},
};

// A timed out request reads "URLError -1001 timed out", whatever message the error carries. A code
// that is not in the table is shown as -1 with the error's own message.
QString describeURLError(const URLError& error)
{
    for (const CodeName& entry : urlErrorCodes) {
        if (entry.code == error.code())
            return QStringLiteral("URLError %1 %2")
                .arg(entry.number)
                .arg(entry.reason ? QString::fromLatin1(entry.reason) : error.userMessage());
    }
    return QStringLiteral("URLError -1 ") + error.userMessage();
}

QString describeDatabaseError(int resultCode, const QString& message)
{
    // SQLite keeps the primary code in the low byte of an extended one: 2067, a unique constraint
    // failure, gives 2067 & 0xff = 19, the general constraint code.
    const int primary = resultCode & 0xff;
    // The last two texts are filled in by one arg call, so a percent sign followed by a digit
    // inside the message is not taken for a placeholder.
    return QStringLiteral("DatabaseError %1 (%2): %3").arg(primary).arg(QString::fromUtf8(sqlite3_errstr(primary)), message);
}

// An exception_ptr can be examined only by throwing it again. It must not be null, which step
// ensures by calling fail only when there is a failure.
bool isCancellation(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const URLError& e) {
        return e.code() == URLError::Code::cancelled;
    } catch (...) {
        return false;
    }
}

bool isShapeSyncError(const std::exception_ptr& error, ShapeSyncError::Kind kind)
{
    try {
        std::rethrow_exception(error);
    } catch (const ShapeSyncError& e) {
        return e.kind() == kind;
    } catch (...) {
        return false;
    }
}

bool isUnreadableLine(const std::exception_ptr& error)
{
    return isShapeSyncError(error, ShapeSyncError::Kind::unreadableMessage);
}

bool isMissingBaseRow(const std::exception_ptr& error)
{
    return isShapeSyncError(error, ShapeSyncError::Kind::missingBaseRowForDetailSync);
}

// Without a current remote log the entry is dropped; nothing is queued for later.
void sendSyncLog(RemoteLog::Level level, const QString& message, const QMap<QString, QString>& fields)
{
    if (const auto log = RemoteLog::current())
        log->logFields(level, message, QStringLiteral("Sync"), fields);
}

// Counts UTF-16 units, so a character outside the basic plane counts as 2. Operations without a
// content text add nothing. The logs get this total in place of the text itself.
std::int64_t contentChars(const std::vector<ShapeOperation>& operations)
{
    std::int64_t total = 0;
    for (const ShapeOperation& operation : operations) {
        if (const QString* content = findString(operation.value, u"content"))
            total += content->size();
    }
    return total;
}

// Takes the id whatever the operation is. Being a set, it is unchanged when a repeated page or
// batch brings the same ids again.
void collectIds(std::set<QString>& ids, const std::vector<ShapeOperation>& operations)
{
    for (const ShapeOperation& operation : operations) {
        if (const QString* id = findString(operation.value, u"id"))
            ids.insert(*id);
    }
}

// Names every operation of the batch: built only while the sync category's debug is on.
void logLiveBatch(const QString& key, const QString& control, const std::vector<ShapeOperation>& pending)
{
    QStringList items;
    for (const ShapeOperation& operation : pending) {
        const QString* id = findString(operation.value, u"id");
        // The first 8 characters of the id are enough to find a row in the debug output; an
        // operation without an id text shows a question mark.
        items.append(operation.operation + QLatin1Char(':') + (id ? id->left(8) : QStringLiteral("?")));
    }
    printLine(lcSync, QtDebugMsg,
              QStringLiteral("[Electric] %1 SSE %2: applying %3 ops (%4)")
                  .arg(key, control, QString::number(pending.size()), items.join(QLatin1String(", "))));
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The shared parser's errors never quote the input, and it refuses lines nested too deeply to
// decode without running out of stack. A stream line is text: a byte that is not UTF-8 reads as
// U+FFFD rather than failing the line.
ShapeMessage decodeStreamLine(const QByteArray& payload)
{
    // Only a line with broken bytes pays for the round trip through QString, which swaps them for
    // U+FFFD and gives the parser valid UTF-8. A valid line is parsed from its original bytes.
    if (!QUtf8StringView(payload).isValidUtf8())
        return ShapeMessage::decode(json::parse(QString::fromUtf8(payload).toUtf8()));
    return ShapeMessage::decode(json::parse(payload));
}

std::optional<QString> headerText(const HTTPResponse& response, const char* name)
{
    const auto value = response.value(name);
    return value ? std::optional<QString>(QString::fromUtf8(*value)) : std::nullopt;
}

} // namespace

// Lives in the frame of run, which passes it by reference to the coroutines it awaits. They may
// hold the reference across suspensions because run does not go on until they finish.
struct ShapeSyncActor::RunState {
    // Where the next request starts. During catch-up it runs ahead of the position stored in the
    // database, since pages that are still pending have already moved it.
    ShapePosition position;
    // Operations fetched by ordinary requests and not yet written. They outlast a failed request
    // or write, and are dropped by a must-refetch or at the end of the run.
    std::vector<ShapeOperation> pending;
    // The change messages of the pending pages that named no row.
    int rowless = 0;
    // Set once a batch is applied or a stored position is resumed, and cleared when the shape has
    // to catch up again. With a forced refetch it decides whether stored asset content is kept
    // over an empty text.
    bool caughtUp = false;
    // Chooses the next step: the live stream when true, an ordinary request when false.
    bool live = false;
    bool stopped = false;
    // These two let the stream's end be judged: how long it lasted on the monotonic clock, and
    // whether its offset moved at all.
    std::chrono::steady_clock::time_point streamStart;
    QString streamFrom;
};

ShapeSyncActor::ShapeSyncActor(Settings settings)
    : settings_(std::move(settings)), session_(std::make_unique<URLSession>())
{
}

ShapeSyncActor::~ShapeSyncActor() = default;

ElectricSyncMonitor& ShapeSyncActor::monitor() const
{
    return settings_.monitor ? *settings_.monitor : ElectricSyncMonitor::shared();
}

// Reports reach the monitor as queued main-thread calls: the run never waits for them.
template <class Report>
void ShapeSyncActor::post(Report report) const
{
    // The monitor is also the context object, so Qt runs the call on the monitor's thread and
    // drops it if the monitor is destroyed first. A report runs after the caller has moved on, so
    // it must capture copies and not references to the run's state.
    ElectricSyncMonitor* target = &monitor();
    QMetaObject::invokeMethod(target, [target, report = std::move(report)] { report(*target); }, Qt::QueuedConnection);
}

void ShapeSyncActor::logDetail(const QString& message, QMap<QString, QString> fields) const
{
    // Remote detail entries are kept to filtered shapes of the asset table, so callers can log
    // without checking which shape they serve.
    if (!hasWhereClause() || settings_.localTable != QLatin1String("asset"))
        return;
    fields[QStringLiteral("shape")] = settings_.syncStateKey;
    sendSyncLog(RemoteLog::Level::info, message, fields);
}

void ShapeSyncActor::callCaughtUp()
{
    // The callback is taken out of the settings before it is called, so it runs at most once for
    // this actor, even if it leads back here. Later batches find it empty and do nothing.
    if (auto onCaughtUp = std::exchange(settings_.onCaughtUp, {}))
        onCaughtUp();
}

// Queued by the session: aborting a reply resumes the coroutine that reads it, which must not
// happen inside the caller that asked to stop.
void ShapeSyncActor::abortRequests()
{
    session_->abortAll();
}

QCoro::Task<void> ShapeSyncActor::run(std::stop_token stop)
{
    // Holds a reference for as long as the coroutine exists, so the actor cannot be destroyed
    // while run is suspended. The actor must therefore be owned by a shared_ptr.
    const auto self = shared_from_this();
    stop_ = stop;
    // Runs on the thread that requests the stop, or at once if the stop was already requested.
    // Declared after self, it is unregistered before that reference is released.
    std::stop_callback abortOnStop(stop, [this] { abortRequests(); });
    RunState state;
    co_await start(state);
    while (!state.stopped && !stop.stop_requested())
        co_await step(state);
    const QString key = settings_.syncStateKey;
    post([key](ElectricSyncMonitor& monitor) { monitor.shapeStopped(key); });
    abortRequests();
    state.pending.clear();
    state.rowless = 0;
}

QCoro::Task<void> ShapeSyncActor::start(RunState& state)
{
    retryDelay_ = initialRetryDelay;
    state.pending.clear();
    state.rowless = 0;
    const auto& pool = settings_.dbQueue;

    // A check that fails counts as nothing pending, so a database error here does not force the
    // whole shape to be read again.
    bool cleanupPending = false;
    if (settings_.localCleanup) {
        try {
            const ShapeLocalCleanup cleanup = *settings_.localCleanup;
            auto checking = pool->readAsync([cleanup](SQLite::Database& db) { return shape_rows::localCleanupPending(db, cleanup); });
            cleanupPending = co_await std::move(checking);
        } catch (...) {
        }
    }
    bool stored = false;
    const QString key = settings_.syncStateKey;
    // A pending clean-up or a forced refetch must not resume from the stored position. It is
    // cleared in the database and not loaded here; if the clearing fails, this run still ignores
    // it.
    if (cleanupPending || settings_.forceRefetch) {
        try {
            auto clearing = pool->writeAsync([key](SQLite::Database& db) { shape_rows::clearSyncState(db, key); });
            co_await std::move(clearing);
        } catch (...) {
        }
    } else {
        // A position that cannot be read is treated like one that was never stored: the run starts
        // from the default position.
        try {
            auto reading = pool->readAsync([key](SQLite::Database& db) { return shape_rows::readSyncState(db, key); });
            if (const auto position = co_await std::move(reading)) {
                state.position = *position;
                stored = true;
            }
        } catch (...) {
        }
    }

    const ShapePosition position = state.position;
    // Only a detail shape may skip catch-up, and only with a handle and an offset past "-1", the
    // start of the log. A list with a stored position still makes an ordinary request first, and
    // goes live when that reply is up to date.
    const bool resume = detailMode() && stored && position.handle && position.offset != QLatin1String("-1");
    logDetail(QStringLiteral("Detail sync started"),
              {{QStringLiteral("forceRefetch"), boolText(settings_.forceRefetch)},
               {QStringLiteral("resumedLive"), boolText(resume)},
               {QStringLiteral("offset"), position.offset},
               {QStringLiteral("hasHandle"), boolText(position.handle.has_value())}});
    // A resumed shape already has its rows from an earlier run, so whoever waits for the first
    // catch-up is told before any request is sent.
    if (resume) {
        logDetail(QStringLiteral("Detail sync treated as caught up on resume"), {{QStringLiteral("offset"), position.offset}});
        callCaughtUp();
    }
    const QString table = settings_.localTable;
    const bool isList = !hasWhereClause();
    post([key, table, isList, position, resume](ElectricSyncMonitor& monitor) {
        monitor.shapeStarted(key, table, isList, position.offset, position.handle, resume);
    });
    state.caughtUp = resume;
    state.live = resume;
}

// Makes one round: a request or a whole stream, then the handling of its result. Both kinds of
// error, from the network and from the database, end up in fail.
QCoro::Task<void> ShapeSyncActor::step(RunState& state)
{
    // co_await is not allowed inside a catch handler, so the error is kept here and fail is
    // awaited after the try blocks.
    std::exception_ptr failure;
    const ShapePosition from = state.position;
    if (state.live) {
        state.streamStart = settings_.clock->monotonicNow();
        state.streamFrom = from.offset;
        std::optional<StreamResult> result;
        try {
            auto streaming = streamShapeLog(from, false);
            result = co_await std::move(streaming);
        } catch (...) {
            failure = std::current_exception();
        }
        if (result) {
            // A reply that could be read ends the series of failures: the delay starts at 5 s
            // again, and the same error text will be logged anew if it returns.
            retryDelay_ = initialRetryDelay;
            reportedFailure_.reset();
            auto handling = handle(state, std::move(*result));
            failure = (co_await std::move(handling)).error;
        }
    } else {
        std::optional<FetchResult> result;
        try {
            auto fetching = fetchShapeLog(from, false, false);
            result = co_await std::move(fetching);
        } catch (...) {
            failure = std::current_exception();
        }
        if (result) {
            retryDelay_ = initialRetryDelay;
            reportedFailure_.reset();
            auto handling = handle(state, std::move(*result));
            failure = (co_await std::move(handling)).error;
        }
    }
    if (failure)
        co_await fail(state, failure);
}

QCoro::Task<ShapeSyncActor::Failure> ShapeSyncActor::handle(RunState& state, FetchResult result)
{
    if (auto* poll = std::get_if<shape_fetch::PollTimeout>(&result)) {
        // Only the cursor changes. Offset, handle and the pending operations stay, so the next
        // request goes on from the same place.
        state.position.cursor = poll->cursor;
        state.live = false;
        co_return Failure{};
    }
    if (auto* refetch = std::get_if<shape_fetch::MustRefetch>(&result)) {
        const std::optional<QString> handle = refetch->handle;
        co_return co_await invalidate(state, handle);
    }
    const bool upToDate = std::holds_alternative<shape_fetch::UpToDate>(result);
    // Two kinds of result are left here, a chunk and an up-to-date page. Both carry operations and
    // a position and differ only in whether more pages follow.
    auto* chunk = std::get_if<shape_fetch::BatchChunk>(&result);
    auto& operations = chunk ? chunk->operations : std::get<shape_fetch::UpToDate>(result).operations;
    const auto& position = chunk ? chunk->position : std::get<shape_fetch::UpToDate>(result).position;
    state.rowless += chunk ? chunk->rowless : std::get<shape_fetch::UpToDate>(result).rowless;
    if (refetchIds_)
        collectIds(*refetchIds_, operations);
    std::move(operations.begin(), operations.end(), std::back_inserter(state.pending));
    // A page without a handle keeps the one in use; losing it would leave the next request with an
    // offset but no log to apply it to.
    state.position = ShapePosition{position.offset, position.handle ? position.handle : state.position.handle,
                                   position.cursor};
    state.live = false;
    // Nothing is written until the up-to-date page arrives. Pages of 100, 100 and 20 operations
    // become one write of 220, so the table does not show a half-read shape.
    if (!upToDate)
        co_return Failure{};

    const auto& pool = settings_.dbQueue;
    // Applies to the catch-up of a filtered shape under a forced refetch. Once the shape has
    // caught up, an empty content text from the server is written as sent.
    const bool keepAssetContent = hasWhereClause() && settings_.forceRefetch && !state.caughtUp;
    const bool detail = detailMode();
    try {
        // The lambda refers to the run's state without copying it, which holds because this
        // coroutine stays suspended until the write is done.
        auto writing = pool->writeAsync([&](SQLite::Database& db) {
            return shape_rows::applyShapeBatch(db, settings_.localTable, settings_.syncStateKey, state.pending,
                                               state.position, detail, keepAssetContent);
        });
        ShapeBatchNotes notes = co_await std::move(writing);
        notes.rowless = std::exchange(state.rowless, 0);
        notes.print(settings_.syncStateKey);
    } catch (...) {
        // Pending operations, their rowless count and the position are all left in place. The next
        // request starts after them, and the next up-to-date page writes them together with
        // whatever it adds.
        co_return Failure{std::current_exception()};
    }
    // Runs after the batch is written, when the collected ids cover the whole list read since the
    // must-refetch; the rows not among them are gone on the server. A failure keeps both the ids
    // and the pending operations, so the write and the purge are repeated at the next up-to-date
    // page.
    if (!hasWhereClause() && refetchIds_) {
        try {
            auto purging = pool->writeAsync([&](SQLite::Database& db) {
                shape_rows::purgeRowsMissingFrom(db, *refetchIds_, settings_.localTable);
            });
            co_await std::move(purging);
        } catch (...) {
            co_return Failure{std::current_exception()};
        }
    }
    // Reset for detail shapes too: they collect ids after a must-refetch but do not purge by them.
    refetchIds_.reset();
    // Waits for an up-to-date list before removing stale rows. An error is not passed on, since
    // the batch is already written; the next up-to-date page tries again, and a clean-up that is
    // already recorded does nothing.
    if (!hasWhereClause() && settings_.localCleanup) {
        try {
            auto cleaning = pool->writeAsync([&](SQLite::Database& db) {
                shape_rows::runLocalCleanup(db, settings_.localTable, *settings_.localCleanup);
            });
            co_await std::move(cleaning);
        } catch (...) {
        }
    }
    logDetail(QStringLiteral("Detail sync snapshot applied"),
              {{QStringLiteral("ops"), QString::number(state.pending.size())},
               {QStringLiteral("contentChars"), QString::number(contentChars(state.pending))},
               {QStringLiteral("offset"), state.position.offset}});
    const QString key = settings_.syncStateKey;
    const ShapePosition written = state.position;
    // Counted before pending is cleared below; the queued report runs later and would otherwise
    // see 0.
    const auto applied = std::int64_t(state.pending.size());
    post([key, written, applied](ElectricSyncMonitor& monitor) {
        monitor.shapeUpToDate(key, written.offset, written.handle, applied);
    });
    state.pending.clear();
    callCaughtUp();
    state.caughtUp = true;
    state.live = true;
    co_return Failure{};
}

QCoro::Task<ShapeSyncActor::Failure> ShapeSyncActor::handle(RunState& state, StreamResult result)
{
    // Becomes a failure, so fail waits before the next attempt. The state stays live, and that
    // attempt opens the stream again.
    if (std::holds_alternative<shape_stream::Unauthorized>(result))
        co_return Failure{std::make_exception_ptr(ShapeSyncError::unauthorized())};
    if (auto* refetch = std::get_if<shape_fetch::MustRefetch>(&result)) {
        const std::optional<QString> handle = refetch->handle;
        co_return co_await invalidate(state, handle);
    }
    const auto& ended = std::get<shape_stream::StreamEnded>(result);
    const auto lasted = settings_.clock->monotonicNow() - state.streamStart;
    // Both conditions are needed: a stream that moved the offset did useful work however short it
    // was, and one that lasted 2 s or more without news is an ordinary idle end.
    if (ended.position.offset == state.streamFrom && lasted < quickEndLimit) {
        ++quickEnds_;
        // Equality reports the slowdown once per series of quick ends, while the pause below
        // applies to each further one.
        if (quickEnds_ == quickEndsBeforeDamping) {
            const QString key = settings_.syncStateKey;
            const QString message = QStringLiteral("Live stream keeps ending at once at %1; slowing reconnects").arg(ended.position.offset);
            post([key, message](ElectricSyncMonitor& monitor) { monitor.shapeUnreadable(key, message); });
        }
        if (quickEnds_ >= quickEndsBeforeDamping) {
            const std::chrono::seconds pause(std::min(quickEnds_ - 2, longestDampingSeconds));
            auto pausing = settings_.pause(pause, stop_);
            co_await std::move(pausing);
        }
    } else {
        quickEnds_ = 0;
    }
    // This is the last position written, not the last one received, so operations that were read
    // but not applied are sent again.
    state.position = ShapePosition{ended.position.offset,
                                   ended.position.handle ? ended.position.handle : state.position.handle,
                                   ended.position.cursor};
    // If 3 operations had arrived without their batch end, they were dropped with the stream, and
    // ordinary requests now fetch them again from the last written position.
    if (ended.incomplete) {
        const QString key = settings_.syncStateKey;
        const QString message = QStringLiteral("Live stream ended mid-batch at %1; catching up with ordinary requests")
                                    .arg(ended.position.offset);
        post([key, message](ElectricSyncMonitor& monitor) { monitor.shapeUnreadable(key, message); });
        state.caughtUp = false;
        state.live = false;
    } else {
        state.live = true;
    }
    co_return Failure{};
}

QCoro::Task<ShapeSyncActor::Failure> ShapeSyncActor::invalidate(RunState& state, const std::optional<QString>& handle)
{
    const QString key = settings_.syncStateKey;
    post([key](ElectricSyncMonitor& monitor) { monitor.shapeMustRefetch(key); });
    // An empty set, unlike no set, turns on the collecting of ids for the read that starts now.
    refetchIds_ = std::set<QString>();
    try {
        // The stored position goes first. If the program ends during the new read, the next start
        // cannot resume from the rejected handle. If the clearing fails, the state in memory is
        // left unchanged.
        auto clearing = settings_.dbQueue->writeAsync([key](SQLite::Database& db) { shape_rows::clearSyncState(db, key); });
        co_await std::move(clearing);
    } catch (...) {
        co_return Failure{std::current_exception()};
    }
    state.pending.clear();
    state.rowless = 0;
    // Back to the start of the log, with the handle the server named, if it named one. The cursor
    // belonged to the old log and is dropped.
    state.position = ShapePosition{QStringLiteral("-1"), handle, std::nullopt};
    state.caughtUp = false;
    state.live = false;
    co_return Failure{};
}

QCoro::Task<void> ShapeSyncActor::fail(RunState& state, std::exception_ptr error)
{
    // Checked first because stopping aborts the open requests: the errors this causes are the
    // expected end of the run and are not reported.
    if (stop_.stop_requested() || isCancellation(error)) {
        state.stopped = true;
        co_return;
    }
    reportShapeFailure(error, state.position.offset);
    // The pending operations wait until the row exists. This path leaves retryDelay_ alone, so
    // many short waits do not lengthen the delay of a later real failure.
    if (isMissingBaseRow(error)) {
        logDetail(QStringLiteral("Detail sync waiting for the list row"),
                  {{QStringLiteral("pendingOps"), QString::number(state.pending.size())}});
        auto pausing = settings_.pause(listRowWait, stop_);
        co_await std::move(pausing);
        co_return;
    }
    const std::chrono::seconds delay(retryDelay_);
    auto pausing = settings_.pause(delay, stop_);
    co_await std::move(pausing);
    // Doubled after the wait, so the delay given in the report above is the one that was actually
    // used.
    retryDelay_ = std::min(retryDelay_ * 2, maximumRetryDelay);
}

QCoro::Task<URLRequest> ShapeSyncActor::buildRequest(Endpoint endpoint)
{
    auto building = settings_.requestBuilder->build(endpoint);
    URLRequest request = co_await std::move(building);
    // The stop may arrive while the request is being built, when abortAll has no request of this
    // call to abort. Throwing here keeps a new one from being sent, and fail recognises the code
    // as a cancellation.
    if (stop_.stop_requested())
        throw URLError(URLError::Code::cancelled);
    co_return request;
}

// The position is taken by value, here and in the coroutines below, so that each frame owns its
// copy while suspended.
QCoro::Task<ShapeSyncActor::FetchResult> ShapeSyncActor::fetchShapeLog(ShapePosition from, bool live, bool retried)
{
    auto sending = sendCatchUp(from, live);
    DataReply reply = co_await std::move(sending);
    if (reply.response.statusCode == 401 && retried) {
        auto signalling = settings_.tokenProvider->signalAuthFailure();
        co_await std::move(signalling);
        throw ShapeSyncError::unauthorized();
    }
    if (reply.response.statusCode == 401) {
        auto resending = resendCatchUpAfterUnauthorized(from, live);
        reply = co_await std::move(resending);
    }
    co_return readCatchUpReply(reply, from);
}

QCoro::Task<DataReply> ShapeSyncActor::sendCatchUp(ShapePosition from, bool live)
{
    // Endpoint and request are built anew for each send, so a resend after a token refresh passes
    // through the request builder again and does not repeat the rejected request.
    const Endpoint endpoint = shape_protocol::catchUpEndpoint(settings_.shape, from, live);
    auto building = buildRequest(endpoint);
    const URLRequest request = co_await std::move(building);
    auto sending = session_->data(request);
    co_return co_await std::move(sending);
}

// The refresh's own error is thrown; a second 401 is unauthorized.
QCoro::Task<DataReply> ShapeSyncActor::resendCatchUpAfterUnauthorized(ShapePosition from, bool live)
{
    // The resend callback may return only a status code, so the full reply is handed out through
    // this variable.
    std::optional<DataReply> resent;
    // The captures of a coroutine lambda live in the lambda object, not in the coroutine's frame.
    // Keeping it in a named local until the run is awaited keeps them valid.
    const UnauthorizedResend::Resend resend = [this, from, live, &resent]() -> QCoro::Task<int> {
        auto sending = sendCatchUp(from, live);
        resent = co_await std::move(sending);
        co_return resent->response.statusCode;
    };
    auto running = UnauthorizedResend::run(*settings_.tokenProvider, resend);
    const UnauthorizedResend result = co_await std::move(running);
    if (result.outcome == UnauthorizedResend::Outcome::refreshFailed)
        std::rethrow_exception(result.refreshError);
    if (result.outcome == UnauthorizedResend::Outcome::unauthorizedAgain)
        throw ShapeSyncError::unauthorized();
    co_return std::move(*resent);
}

// Turns the status into a result or an exception. Results steer the state in handle, while
// exceptions lead to a report and a wait in fail.
ShapeSyncActor::FetchResult ShapeSyncActor::readCatchUpReply(const DataReply& reply, const ShapePosition& from) const
{
    const HTTPResponse& response = reply.response;
    switch (response.statusCode) {
    case 0:
        throw ShapeSyncError::invalidResponse();
    case 200:
        return shape_protocol::readCatchUpPage(response, reply.body, from, hasWhereClause());
    case 204:
        // Falls back to the cursor that was sent, because handle overwrites the state's cursor
        // with this value even when it is empty.
        return shape_fetch::PollTimeout{headerText(response, "electric-cursor") ? headerText(response, "electric-cursor")
                                                                                : from.cursor};
    case 409:
        // The handle in a 409 reply names the log to read instead; invalidate puts it into the
        // next request.
        return shape_fetch::MustRefetch{headerText(response, "electric-handle")};
    default:
        throw ShapeSyncError::httpError(response.statusCode);
    }
}

// Returns with the body still unread. The status is left to the callers, since a 401 has to be
// told apart from the other codes.
QCoro::Task<StreamReply> ShapeSyncActor::openShapeStream(ShapePosition from)
{
    const Endpoint endpoint = shape_protocol::streamEndpoint(settings_.shape, from);
    auto building = buildRequest(endpoint);
    const URLRequest request = co_await std::move(building);
    auto opening = session_->bytes(request);
    co_return co_await std::move(opening);
}

// The refresh's own error is thrown; no stream after a second 401.
QCoro::Task<std::optional<StreamReply>> ShapeSyncActor::reopenShapeStreamAfterUnauthorized(ShapePosition from)
{
    std::optional<StreamReply> reopened;
    const UnauthorizedResend::Resend resend = [this, from, &reopened]() -> QCoro::Task<int> {
        auto opening = openShapeStream(from);
        reopened = co_await std::move(opening);
        co_return reopened->response.statusCode;
    };
    auto running = UnauthorizedResend::run(*settings_.tokenProvider, resend);
    const UnauthorizedResend result = co_await std::move(running);
    if (result.outcome == UnauthorizedResend::Outcome::refreshFailed)
        std::rethrow_exception(result.refreshError);
    if (result.outcome == UnauthorizedResend::Outcome::unauthorizedAgain)
        co_return std::nullopt;
    co_return std::move(reopened);
}

// Follows one stream from opening to end, writing each complete batch as it arrives. If it throws,
// the state still holds the position the stream started from, so the next attempt starts there and
// batches written since then can come again.
QCoro::Task<ShapeSyncActor::StreamResult> ShapeSyncActor::streamShapeLog(ShapePosition from, bool retried)
{
    auto opening = openShapeStream(from);
    StreamReply reply = co_await std::move(opening);
    if (reply.response.statusCode == 401) {
        // Lets go of the rejected stream before another one is opened.
        reply.stream.reset();
        std::optional<StreamReply> reopened;
        if (retried) {
            auto signalling = settings_.tokenProvider->signalAuthFailure();
            co_await std::move(signalling);
        } else {
            auto reopening = reopenShapeStreamAfterUnauthorized(from);
            reopened = co_await std::move(reopening);
        }
        if (!reopened)
            co_return shape_stream::Unauthorized{};
        reply = std::move(*reopened);
    }
    const HTTPResponse& response = reply.response;
    switch (response.statusCode) {
    case 0:
        throw ShapeSyncError::invalidResponse();
    case 200:
        break;
    case 204:
        // No content counts as a stream that ended where it began. When it comes quickly and
        // repeatedly, handle slows the reconnects.
        co_return shape_stream::StreamEnded{from, false};
    case 409:
        co_return shape_fetch::MustRefetch{headerText(response, "electric-handle")};
    default:
        throw ShapeSyncError::httpError(response.statusCode);
    }

    // An opened stream is already a success. Without this, an error hours later would wait as long
    // as the failures before the connection.
    retryDelay_ = initialRetryDelay;
    ShapeStreamBatcher batcher(shape_protocol::streamStartPosition(response, from));
    // The last position in the database, as opposed to batcher.latest(), which moves with each
    // message received. Only this one may be resumed from, since operations beyond it may not be
    // stored.
    ShapePosition written = from;
    const QString& key = settings_.syncStateKey;
    printLine(lcSync, QtDebugMsg, QStringLiteral("[Electric] %1 SSE stream opened (offset=%2)").arg(key, from.offset));

    // Every data line is one message; the stream's lines are capped, so it cannot grow without bound.
    EventStreamReader events(EventStreamReader::Dispatch::perDataLine);
    bool ended = false;
    // When the stream ends, chunk is empty and finish() hands over what the reader still holds, so
    // the loop body runs once more before it leaves.
    while (!ended && !stop_.stop_requested()) {
        auto reading = reply.stream->next();
        const std::optional<QByteArray> chunk = co_await std::move(reading);
        ended = !chunk;
        const QList<QByteArray> payloads = chunk ? events.append(*chunk) : events.finish();
        for (const QByteArray& payload : payloads) {
            // One chunk can hold many lines, so the stop is looked at between them too.
            if (stop_.stop_requested())
                break;
            std::optional<ShapeMessage> message;
            std::exception_ptr unreadable;
            try {
                message = decodeStreamLine(payload);
            } catch (...) {
                unreadable = std::current_exception();
            }
            // One bad line does not end the stream: it is reported by its error and size, and
            // reading goes on with the next line.
            if (unreadable) {
                // The line itself stays out of reports: it may hold any user's row.
                const QString error = describeSyncError(unreadable);
                const QString withheld = QStringLiteral("(data withheld, %1 bytes)").arg(payload.size());
                post([key, error, withheld](ElectricSyncMonitor& monitor) {
                    monitor.shapeUnreadable(key, error + QLatin1String(" in: ") + withheld);
                });
                // Wrapped as unreadableMessage so that reportShapeFailure logs a skipped line and
                // not a coming retry. The error text is cut to 200 characters.
                reportShapeFailure(std::make_exception_ptr(ShapeSyncError::unreadableMessage(
                                       error.left(200) + QLatin1String(" in ") + withheld)),
                                   batcher.latest().offset);
                continue;
            }
            const auto step = batcher.handle(std::move(*message));
            // Operations still in the batcher are dropped with it; the new read from the start
            // brings their rows again.
            if (step == ShapeStreamBatcher::Step::mustRefetch)
                co_return shape_fetch::MustRefetch{batcher.latest().handle};
            if (step == ShapeStreamBatcher::Step::batchEnd) {
                auto writing = streamBatchEnd(batcher, written);
                co_await std::move(writing);
            }
        }
    }

    const auto pending = std::int64_t(batcher.pending().size());
    const bool cancelled = stop_.stop_requested();
    printLine(lcSync, QtDebugMsg, QStringLiteral("[Electric] %1 SSE stream ended (offset=%2, pending=%3)")
                  .arg(key, batcher.latest().offset, QString::number(pending)));
    if (pending > 0) {
        logDetail(QStringLiteral("Detail sync live ops dropped"),
                  {{QStringLiteral("ops"), QString::number(pending)},
                   {QStringLiteral("contentChars"), QString::number(contentChars(batcher.pending()))},
                   {QStringLiteral("resumeFrom"), written.offset},
                   {QStringLiteral("reachedOffset"), batcher.latest().offset},
                   {QStringLiteral("cancelled"), boolText(cancelled)}});
    }
    // A stop with operations pending is not marked incomplete: the run is ending, so there is no
    // catch-up to ask for.
    co_return shape_stream::StreamEnded{written, pending > 0 && !cancelled};
}

QCoro::Task<void> ShapeSyncActor::streamBatchEnd(ShapeStreamBatcher& batcher, ShapePosition& written)
{
    // Uses the offset of the batch, not the latest one received, so that the stored position
    // matches the rows written with it.
    const ShapePosition next{batcher.batchOffset(), batcher.latest().handle, batcher.latest().cursor};
    const QString key = settings_.syncStateKey;
    // A reference into the batcher: clearing it below is what empties the batch for the messages
    // that follow.
    std::vector<ShapeOperation>& pending = batcher.pending();
    const auto& pool = settings_.dbQueue;
    // Taken now: a batch that fails to be written comes again, and is counted again.
    const int rowless = batcher.takeRowless();
    if (pending.empty()) {
        // A batch without operations can still move the offset, which is then stored alone. If the
        // offset is unchanged no write is made, so idle batches cost nothing in the database; a
        // new cursor or handle is kept in memory.
        if (next.offset != written.offset) {
            auto writing = pool->writeAsync([&](SQLite::Database& db) {
                return shape_rows::applyShapeBatch(db, settings_.localTable, key, {}, next, false, false);
            });
            co_await std::move(writing);
        }
        ShapeBatchNotes notes;
        notes.rowless = rowless;
        notes.print(key);
    } else {
        if (lcSync().isDebugEnabled())
            logLiveBatch(key, batcher.batchControl(), pending);
        if (refetchIds_)
            collectIds(*refetchIds_, pending);
        const bool detail = detailMode();
        auto writing = pool->writeAsync([&](SQLite::Database& db) {
            return shape_rows::applyShapeBatch(db, settings_.localTable, key, pending, next, detail, false);
        });
        ShapeBatchNotes notes = co_await std::move(writing);
        notes.rowless = rowless;
        notes.print(key);
        logDetail(QStringLiteral("Detail sync live ops applied"),
                  {{QStringLiteral("ops"), QString::number(pending.size())},
                   {QStringLiteral("contentChars"), QString::number(contentChars(pending))},
                   {QStringLiteral("offset"), next.offset}});
        if (!hasWhereClause() && refetchIds_) {
            auto purging = pool->writeAsync([&](SQLite::Database& db) {
                shape_rows::purgeRowsMissingFrom(db, *refetchIds_, settings_.localTable);
            });
            co_await std::move(purging);
        }
        refetchIds_.reset();
        liveAppliedCount_ = std::int64_t(pending.size());
        pending.clear();
    }
    // Reads the count and sets it back to 0, so an empty batch that follows reports 0 applied and
    // not the previous number.
    const std::int64_t applied = std::exchange(liveAppliedCount_, 0);
    post([key, next, applied](ElectricSyncMonitor& monitor) {
        monitor.shapeUpToDate(key, next.offset, next.handle, applied);
    });
    // Moved last: if a write above throws, the caller's position does not claim a batch that was
    // not stored.
    written = next;
}

void ShapeSyncActor::reportShapeFailure(std::exception_ptr error, const QString& offset)
{
    const QString text = describeSyncError(error);
    const QString key = settings_.syncStateKey;
    // Taken before fail doubles the delay, so it is the wait that follows this failure.
    const std::uint64_t retryIn = retryDelay_;
    post([key, text, offset, retryIn](ElectricSyncMonitor& monitor) { monitor.shapeFailed(key, text, offset, retryIn); });
    // The monitor hears of every failure, but the logs only of a changed text. A server that stays
    // down gives one line, until a success in step clears the remembered text.
    if (reportedFailure_ == text)
        return;
    reportedFailure_ = text;
    // The rows of a failed request or write wait for the retry: the line says why they are not
    // applied yet. An unreadable stream line is skipped for good and the stream goes on. A detail
    // shape waiting for its list row is no failure of its own.
    if (isUnreadableLine(error))
        printLine(lcSync, QtWarningMsg,
                  QStringLiteral("[Electric] %1 skipped a stream line at offset %2: %3").arg(key, offset, text));
    else if (!isMissingBaseRow(error))
        printLine(lcSync, QtWarningMsg,
                  QStringLiteral("[Electric] %1 failed at offset %2: %3; retrying in %4 s")
                      .arg(key, offset, text, QString::number(retryIn)));
    sendSyncLog(RemoteLog::Level::warning, QStringLiteral("Shape sync failed"),
                {{QStringLiteral("shape"), key},
                 {QStringLiteral("error"), text},
                 {QStringLiteral("offset"), offset},
                 {QStringLiteral("retryInSeconds"), QString::number(retryIn)}});
}

QString ShapeSyncActor::describeSyncError(std::exception_ptr error)
{
    // Handlers are tried in order, so the specific types must stay above the general ones.
    // SQLite::Exception derives from std::exception: if that handler came first, the result code
    // would be lost from the text.
    try {
        std::rethrow_exception(error);
    } catch (const URLError& e) {
        return describeURLError(e);
    } catch (const ShapeSyncError& e) {
        return e.userMessage();
    } catch (const DatabaseError& e) {
        // One of the pool's own (closed, a bad folder) has no SQLite message: its kind says it.
        return describeDatabaseError(e.resultCode(), e.resultCode() > 0 ? e.message() : e.description());
    } catch (const SQLite::Exception& e) {
        return describeDatabaseError(e.getErrorCode(), QString::fromUtf8(e.what()));
    } catch (const DecodingError& e) {
        return e.description();
    } catch (const Error& e) {
        return e.userMessage();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace keldra
