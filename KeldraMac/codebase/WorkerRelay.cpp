/*
 * Passes each worker operation from relay() to the transport call that matches it, after checking
 * its ids. Two sets carry the rules between calls: a fit worker id in a registration reply joins
 * one, a fit investigation id in a claim reply or from adoptRecovered() joins the other. So
 * registration must come before claim, heartbeat and stop, and a claim or recovery before
 * complete. Claims and completions also tell the activity handler, while outcome() turns a thrown
 * failure into an error the service can read.
 */
#include "codebase/WorkerRelay.h"

#include "api/APIError.h"
#include "api/catalog/WorkerEndpoints.h"

#include <QDateTime>
#include <QTextBoundaryFinder>
#include <QUuid>

namespace keldra {

namespace {

// The limits count UTF-8 bytes, not characters. Both callers ask for at least one byte, so an
// empty id fails.
bool fitsBytes(const QString& id, qsizetype shortest, qsizetype longest, bool allowsDot)
{
    const QByteArray bytes = id.toUtf8();
    if (bytes.size() < shortest || bytes.size() > longest)
        return false;
    // Each byte of a non-ASCII character lies outside these ranges, so an accepted id is plain
    // ASCII and its byte count equals its length.
    return std::all_of(bytes.begin(), bytes.end(), [allowsDot](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || (allowsDot && c == '.');
    });
}

// Shared by worker and investigation ids. "abc-1234" passes with 8 bytes; "abc-123" is too short
// and "abc.1234" has a dot.
bool isWorkId(const QString& id)
{
    return fitsBytes(id, 8, 80, false);
}

// Looser than isWorkId(): a single character is enough and dots are allowed.
bool isRequestId(const QString& id)
{
    return fitsBytes(id, 1, 100, true);
}

// Used for heartbeat, stop and complete; register and claim send the id that came with the
// operation.
QString freshRequestId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Wall-clock time, so a change of the system clock can give a later report an earlier stamp.
std::int64_t nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// A value that is not a string counts as missing: a number under "id" gives none, just as no "id"
// does.
std::optional<QString> text(const std::optional<ServiceControlJSON>& value)
{
    if (!value)
        return std::nullopt;
    if (const auto* string = std::get_if<QString>(&value->value()))
        return *string;
    return std::nullopt;
}

// data.a.b..., absent where a member is missing or a value is no object.
std::optional<ServiceControlJSON> member(const ServiceControlJSON& data, std::initializer_list<const char*> path)
{
    std::optional<ServiceControlJSON> value = data;
    for (const char* key : path) {
        if (!value)
            return std::nullopt;
        value = (*value)[QString::fromLatin1(key)];
    }
    return value;
}

// The error outcomes built here all pass through cut(), so the length limit holds for the server's
// words too.
RelayOutcome errorOutcome(QString code, const QString& message, bool retryable)
{
    return {RelayOutcomeError{{std::move(code), WorkerRelay::cut(message), retryable}}};
}

// With no payload, status 503 gives the code "http_503" and may be retried, while 404 gives
// "http_404" and may not.
RelayOutcome serverOutcome(const APIError& error)
{
    const std::optional<ServerErrorPayload>& payload = error.payload();
    const int status = error.statusCode();
    QString code = payload && payload->code ? *payload->code : QStringLiteral("http_") + QString::number(status);
    // An empty body arrives as an empty server message: no words of the server's own.
    const QString serverMessage = error.serverMessage().value_or(QString());
    QString message = payload && payload->message ? *payload->message
        : !serverMessage.isEmpty()                 ? serverMessage
                                                   : QStringLiteral("Keldra refused the request.");
    // The payload's own flag wins over the status, so a 503 that says it is not retryable stays
    // so. Without it, 429 and 500 upwards are retryable.
    const bool retryable = payload && payload->retryable ? *payload->retryable : (status > 499 || status == 429);
    return errorOutcome(std::move(code), message, retryable);
}

RelayOutcome apiOutcome(const APIError& error)
{
    switch (error.kind()) {
    case APIError::Kind::serverError:
        return serverOutcome(error);
    case APIError::Kind::networkError:
    case APIError::Kind::timeout:
        return errorOutcome(QStringLiteral("network"), QStringLiteral("Keldra could not be reached."), true);
    case APIError::Kind::decodingError:
        return errorOutcome(QStringLiteral("protocol_error"),
                            QStringLiteral("Keldra's answer was not what the service expected."), false);
    case APIError::Kind::unauthorized:
        return errorOutcome(QStringLiteral("unauthorized"), QStringLiteral("Keldra no longer accepts this sign-in."), false);
    }
    // Reached only by a kind that none of the cases names.
    return errorOutcome(QStringLiteral("network"), QStringLiteral("The request to Keldra did not complete."), true);
}

} // namespace

WorkerRelay::WorkerRelay(std::shared_ptr<const WorkerRelayTransport> transport, ActivityHandler onActivity)
    : transport_(std::move(transport)), onActivity_(std::move(onActivity))
{
}

QString WorkerRelay::cut(const QString& message)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, message);
    int kept = 0;
    while (kept < messageCharacters && graphemes.toNextBoundary() != -1)
        ++kept;
    // Three characters end the loop with kept at 3 and come back whole; 2001 stop it at 2000, and
    // position() is then the UTF-16 index that left() needs.
    return kept < messageCharacters ? message : message.left(graphemes.position());
}

// Each operation is moved into the parameter of its handler, so a suspended coroutine owns its
// data. Register, claim and complete use this relay again after waiting, so it must outlive their
// tasks. The last branch takes whatever alternative remains; a new operation needs its own branch
// before it.
QCoro::Task<ServiceControlJSON> WorkerRelay::relay(RelayOperation operation)
{
    return std::visit(
        [this](auto&& op) -> QCoro::Task<ServiceControlJSON> {
            using Op = std::decay_t<decltype(op)>;
            if constexpr (std::is_same_v<Op, RelayOperationRegister>)
                return registerWorker(std::move(op));
            else if constexpr (std::is_same_v<Op, RelayOperationClaim>)
                return claim(std::move(op));
            else if constexpr (std::is_same_v<Op, RelayOperationHeartbeat>)
                return heartbeat(std::move(op));
            else if constexpr (std::is_same_v<Op, RelayOperationComplete>)
                return complete(std::move(op));
            else
                return stop(std::move(op));
        },
        std::move(operation.value));
}

// Throws before anything is sent. Only ids that pass isWorkId() enter the set.
void WorkerRelay::requireWorker(const QString& workerId) const
{
    if (!isWorkId(workerId) || !workers_.contains(workerId))
        throw Refusal(QStringLiteral("That worker was not registered by this service."));
}

QCoro::Task<ServiceControlJSON> WorkerRelay::registerWorker(RelayOperationRegister operation)
{
    if (!isRequestId(operation.requestId))
        throw Refusal(QStringLiteral("That request id is not allowed."));
    // Named before awaiting: g++ 12 destroys temporaries of a co_await expression twice.
    auto sending = transport_->registerWorker(operation.requestId, std::move(operation.body));
    ServiceControlJSON data = co_await std::move(sending);
    // A reply without a fit worker.id still goes back to the service, but later calls for that
    // worker are refused. If the transport throws, this line is not reached and the set stays as
    // it was.
    if (const std::optional<QString> id = text(member(data, {"worker", "id"})); id && isWorkId(*id))
        workers_.insert(*id);
    co_return data;
}

QCoro::Task<ServiceControlJSON> WorkerRelay::claim(RelayOperationClaim operation)
{
    requireWorker(operation.workerId);
    if (!isRequestId(operation.requestId))
        throw Refusal(QStringLiteral("That request id is not allowed."));
    auto sending = transport_->claim(operation.workerId, operation.requestId, std::move(operation.body));
    ServiceControlJSON data = co_await std::move(sending);
    const std::optional<QString> id = text(member(data, {"assignment", "investigationId"}));
    // A reply that assigns nothing is handed on with nothing recorded or reported.
    if (!id || !isWorkId(*id))
        co_return data;
    // Recorded even when the question is missing, so the result can still be delivered; and
    // recorded before the report, so a handler that reads investigations() finds the id.
    investigations_.insert(*id);
    if (const std::optional<QString> question = text(member(data, {"assignment", "question"}))) {
        const QString designRunId = text(member(data, {"assignment", "designRunId"})).value_or(QString());
        report(InvestigationAsked{*id, designRunId, *question, nowMs()});
    }
    co_return data;
}

// Not a coroutine, and neither is stop(): a refusal is thrown at the call itself, while register,
// claim and complete keep theirs in the task until it is awaited.
QCoro::Task<ServiceControlJSON> WorkerRelay::heartbeat(RelayOperationHeartbeat operation)
{
    requireWorker(operation.workerId);
    return transport_->heartbeat(operation.workerId, freshRequestId(), std::move(operation.body));
}

// The worker stays in the set, so a later call naming it still passes requireWorker().
QCoro::Task<ServiceControlJSON> WorkerRelay::stop(RelayOperationStop operation)
{
    requireWorker(operation.workerId);
    return transport_->stop(operation.workerId, freshRequestId());
}

// Past the id check, one InvestigationFinished is reported whether delivery works or not. The id
// is not removed afterwards, so a second attempt after a network failure passes the check again.
QCoro::Task<ServiceControlJSON> WorkerRelay::complete(RelayOperationComplete operation)
{
    const QString id = operation.investigationId;
    if (!isWorkId(id) || !investigations_.contains(id))
        throw Refusal(QStringLiteral("That investigation was not claimed by this service."));
    std::optional<ServiceControlJSON> data;
    std::exception_ptr failure;
    try {
        auto sending = transport_->complete(id, freshRequestId(), std::move(operation.body));
        data = co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The std::get below needs the error alternative, which outcome() gives on both its paths;
        // an override must keep to that.
        const RelayOutcome failed = outcome(failure);
        report(InvestigationFinished{id, QStringLiteral("not_delivered"),
                                     std::get<RelayOutcomeError>(failed.value).error.message, nowMs()});
        // The caller gets the original exception, not the outcome made for the report.
        std::rethrow_exception(failure);
    }
    // A missing "delivery" compares unequal to "late" and takes the other branch, where a missing
    // state counts as "answered".
    if (text(member(*data, {"delivery"})) == QStringLiteral("late")) {
        report(InvestigationFinished{id, QStringLiteral("late"), std::nullopt, nowMs()});
    } else {
        const QString state = text(member(*data, {"investigation", "state"})).value_or(QStringLiteral("answered"));
        report(InvestigationFinished{id, state, text(member(*data, {"investigation", "failure", "message"})), nowMs()});
    }
    co_return std::move(*data);
}

// A new relay starts with empty sets, so without this call complete() would refuse work claimed
// before the restart. Repeated ids have no further effect.
void WorkerRelay::adoptRecovered(std::vector<QString> investigationIDs)
{
    for (QString& id : investigationIDs) {
        if (isWorkId(id))
            investigations_.insert(std::move(id));
    }
}

// Rethrows to learn the type, so the pointer must not be null. A Refusal would come out as a
// retryable network error; callers must handle it before calling this.
RelayOutcome WorkerRelay::outcome(std::exception_ptr failure) const
{
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& error) {
        return apiOutcome(error);
    } catch (...) {
        return errorOutcome(QStringLiteral("network"), QStringLiteral("The request to Keldra did not complete."), true);
    }
}

// The handler may be empty. It runs inside the call that reports, before the relay's reply is
// returned.
void WorkerRelay::report(InvestigationActivity activity) const
{
    if (onActivity_)
        onActivity_(std::move(activity));
}

} // namespace keldra
