#pragma once

#include "core/Clock.h"
#include "core/ShapePause.h"
#include "sync/ShapeLogProtocol.h"
#include "sync/ShapeRowWriter.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <vector>

namespace keldra {

class DatabasePool;
class ElectricSyncMonitor;
class RequestBuilder;
class TokenProvider;
class URLSession;
struct DataReply;
struct StreamReply;

// Keeps one shape of the backend in step with a local table: catches up with ordinary requests,
// writes the whole catch-up with its position in one transaction, then follows the live stream,
// retrying failures with a doubling pause. Runs on the main thread's event loop; the database work
// runs on the pool's threads. One actor serves one run.
class ShapeSyncActor : public std::enable_shared_from_this<ShapeSyncActor> {
public:
    using FetchResult = ShapeFetchResult;
    using StreamResult = ShapeStreamResult;

    struct Settings {
        QString localTable;
        QString syncStateKey;
        ShapeDefinition shape;
        std::shared_ptr<DatabasePool> dbQueue;
        std::shared_ptr<RequestBuilder> requestBuilder;
        std::shared_ptr<TokenProvider> tokenProvider;
        bool forceRefetch = false;
        // Called once, at the first catch-up of the run.
        std::function<void()> onCaughtUp;
        std::optional<ShapeLocalCleanup> localCleanup;
        // No other shape writes these rows: such a detail shape neither waits for a list row nor
        // resumes as caught up.
        bool ownsRows = false;
        // Where reports go; the shared monitor when none.
        ElectricSyncMonitor* monitor = nullptr;
        const Clock* clock = &Clock::system();
        ShapePause pause = pauseOnTimer;
    };

    explicit ShapeSyncActor(Settings settings);
    ~ShapeSyncActor();
    ShapeSyncActor(const ShapeSyncActor&) = delete;
    ShapeSyncActor& operator=(const ShapeSyncActor&) = delete;

    // Entries of the remote log, for detail shapes of the "asset" table only.
    void logDetail(const QString& message, QMap<QString, QString> fields) const;

    // Runs until stop is requested; never throws.
    QCoro::Task<void> run(std::stop_token stop);

    QCoro::Task<FetchResult> fetchShapeLog(ShapePosition from, bool live, bool retried);
    QCoro::Task<StreamResult> streamShapeLog(ShapePosition from, bool retried);
    void reportShapeFailure(std::exception_ptr error, const QString& offset);
    static QString describeSyncError(std::exception_ptr error);

    const QString& syncStateKey() const { return settings_.syncStateKey; }
    std::uint64_t retryDelay() const { return retryDelay_; }

private:
    struct RunState;
    // What a result's handling ran into; empty when it went well.
    struct Failure {
        std::exception_ptr error;
    };

    bool hasWhereClause() const { return settings_.shape.whereClause.has_value(); }
    bool detailMode() const { return hasWhereClause() && !settings_.ownsRows; }
    ElectricSyncMonitor& monitor() const;
    template <class Report>
    void post(Report report) const;
    void callCaughtUp();
    void abortRequests();

    QCoro::Task<void> start(RunState& state);
    QCoro::Task<void> step(RunState& state);
    QCoro::Task<Failure> handle(RunState& state, FetchResult result);
    QCoro::Task<Failure> handle(RunState& state, StreamResult result);
    QCoro::Task<Failure> invalidate(RunState& state, const std::optional<QString>& handle);
    QCoro::Task<void> fail(RunState& state, std::exception_ptr error);
    QCoro::Task<void> streamBatchEnd(ShapeStreamBatcher& batcher, ShapePosition& written);

    QCoro::Task<URLRequest> buildRequest(Endpoint endpoint);
    QCoro::Task<DataReply> sendCatchUp(ShapePosition from, bool live);
    QCoro::Task<DataReply> resendCatchUpAfterUnauthorized(ShapePosition from, bool live);
    FetchResult readCatchUpReply(const DataReply& reply, const ShapePosition& from) const;
    QCoro::Task<StreamReply> openShapeStream(ShapePosition from);
    QCoro::Task<std::optional<StreamReply>> reopenShapeStreamAfterUnauthorized(ShapePosition from);

    Settings settings_;
    std::uint64_t retryDelay_ = 5;
    std::unique_ptr<URLSession> session_;
    std::optional<std::set<QString>> refetchIds_;
    std::optional<QString> reportedFailure_;
    std::int64_t liveAppliedCount_ = 0;
    std::int64_t quickEnds_ = 0;
    std::stop_token stop_;
};

} // namespace keldra
