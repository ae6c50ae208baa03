/*
 * Speaks the framed command protocol with one service process over its channel. Commands go out
 * through the frame writer under a fresh ID; output chunks are split into frames, and each frame
 * settles a waiting request, starts a relay or becomes an event for the owner. The first close
 * fails the requests still waiting, closes the child's input and adds the last event. start() must
 * come first and once, since it installs the readers that replies depend on. Callers and the owner
 * are resumed or told only after the current step has finished, so they can't re-enter it.
 */
#include "codebase/ServiceConnection.h"

#include "codebase/ServiceChannel.h"
#include "codebase/ServiceChunkStream.h"
#include "codebase/WorkerRelay.h"
#include "codebase/protocol/ServiceCommandFrame.h"
#include "codebase/protocol/ServiceFrame.h"
#include "core/Detached.h"
#include "core/JsonCoder.h"
#include "platform/BootClock.h"

#include <QCoroFuture>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>

namespace keldra {

namespace {

const QString serviceNotWritable = QStringLiteral("The service could not be written to.");
// Counted in bytes of a chunk, before it is decoded to text.
constexpr qsizetype diagnosticBytes = 2000;

std::exception_ptr callError(ServiceConnection::CallError::Kind kind, std::optional<ServiceError> remote = std::nullopt)
{
    return std::make_exception_ptr(ServiceConnection::CallError(kind, std::move(remote)));
}

// Rethrowing is the only way to look inside an exception_ptr. The failure must not be null, so
// callers test that first.
bool failedWith(const std::exception_ptr& failure, ServiceConnection::CallError::Kind kind)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ServiceConnection::CallError& error) {
        return error.kind() == kind;
    } catch (...) {
        return false;
    }
}

RelayOutcome relayError(QString code, QString message)
{
    return {RelayOutcomeError{{std::move(code), WorkerRelay::cut(message), false}}};
}

// Runs the relay without touching the connection, which may be gone when it ends.
QCoro::Task<RelayOutcome> relayOutcome(std::shared_ptr<WorkerRelay> relay, RelayOperation operation)
{
    // Every failure becomes an outcome instead of leaving the coroutine, so the service gets an
    // answer either way. Refusal has to be caught ahead of the general handler to keep its own
    // code.
    try {
        ServiceControlJSON data = co_await relay->relay(std::move(operation));
        co_return RelayOutcome{RelayOutcomeOk{std::move(data)}};
    } catch (const WorkerRelay::Refusal& refusal) {
        co_return relayError(QStringLiteral("relay_forbidden"), refusal.message());
    } catch (...) {
        co_return relay->outcome(std::current_exception());
    }
}

// Whether the process exited within the limit: the exit raced against the boot clock.
QCoro::Task<bool> exitedWithin(QFuture<int> exit, std::chrono::milliseconds limit)
{
    const auto end = BootClock::now() + limit;
    // The exit is tested before the time, so a process already gone counts as exited even with no
    // time left. With a 50 ms limit the sleeps are about 20, 20 and 10 ms; less than a whole
    // millisecond left counts as none.
    while (!exit.isFinished()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - BootClock::now());
        if (left.count() <= 0)
            co_return false;
        co_await BootClock::sleep(std::min(left, std::chrono::milliseconds(20)));
    }
    co_return true;
}

// Asks in three steps, each harsher than the last: closed input, then terminate after 5 seconds,
// then kill after 3 more. It gives up waiting 2 seconds after the kill, so it takes about 10
// seconds at most and may return with the process still there.
QCoro::Task<void> shutDown(std::shared_ptr<ServiceChannel> channel, ServiceFrameWriter* writer)
{
    writer->closeInput();
    const QFuture<int> exit = channel->exitStatus();
    if (co_await exitedWithin(exit, std::chrono::seconds(5)))
        co_return;
    channel->terminate();
    if (co_await exitedWithin(exit, std::chrono::seconds(3)))
        co_return;
    channel->kill();
    co_await exitedWithin(exit, std::chrono::seconds(2));
}

// The one-field header every incoming line is read as first: none when it is not a frame at all.
std::optional<qint64> frameVersion(const json::Json& line)
{
    if (!line.is_object())
        return std::nullopt;
    const auto v = line.find("v");
    // Only a whole number that fits qint64 counts: {"v":1} gives 1, while {"v":"1"}, {"v":1.5} and
    // an unsigned value above INT64_MAX give none. The range is tested before the conversion,
    // which would otherwise change the number.
    if (v == line.end() || !v->is_number_integer() || (v->is_number_unsigned() && v->get<quint64>() > quint64(INT64_MAX)))
        return std::nullopt;
    return v->get<qint64>();
}

} // namespace

// The state of one request, shared by the map of waiting requests and the caller's awaiter. It is
// taken out of the map before it is settled, and the awaiter's share keeps the result alive until
// the caller reads it.
struct ServiceConnection::Pending {
    std::optional<ServiceMessage> message;
    std::exception_ptr error;
    // Null until the caller suspends. A request settled before that only stores its result, and
    // the caller then goes on without suspending.
    std::coroutine_handle<> waiter;
    bool settled = false;
    // When the request times out, on the boot clock.
    std::chrono::nanoseconds deadline{};
};

struct ServiceConnection::ReplyAwaiter {
    std::shared_ptr<Pending> pending;

    bool await_ready() const { return pending->settled; }
    void await_suspend(std::coroutine_handle<> waiter) { pending->waiter = waiter; }
    // Runs once the request is settled, when either the error or the message is set. The message
    // is moved out, so a reply can be awaited only once.
    ServiceMessage await_resume()
    {
        if (pending->error)
            std::rethrow_exception(pending->error);
        return std::move(*pending->message);
    }
};

QString ServiceConnection::CallError::userMessage() const
{
    switch (kind_) {
    case Kind::remote:
        return remote_ ? remote_->message : QString();
    case Kind::closed:
        return QStringLiteral("The codebase service is not running.");
    case Kind::timeout:
        return QStringLiteral("The codebase service did not answer in time.");
    case Kind::oversize:
        return QStringLiteral("The request was too large for the codebase service.");
    }
    return {};
}

ServiceConnection::ServiceConnection(std::shared_ptr<ServiceChannel> channel, Configuration configuration,
                                     std::shared_ptr<WorkerRelay> relay, QObject* parent)
    : QObject(parent)
    , channel_(std::move(channel))
    , configuration_(std::move(configuration))
    , relay_(std::move(relay))
    , writer_(ServiceFrameWriter::start(channel_))
{
    connect(writer_.get(), &ServiceFrameWriter::failed, this,
            [this] { close(CloseReason::protocolFailure(serviceNotWritable)); }, Qt::QueuedConnection);
    timeouts_.setSingleShot(true);
    connect(&timeouts_, &QTimer::timeout, this, &ServiceConnection::expireTimeouts);
}

ServiceConnection::~ServiceConnection()
{
    // The channel is shared and can outlive this object, so its streams must drop their handlers
    // here, which hold a bare pointer to it.
    channel_->output().setReadyHandler(nullptr, {});
    channel_->diagnostics().setReadyHandler(nullptr, {});
    tasks_.request_stop();
    // Callers still waiting are resumed later from the event loop with a closed error, by a timer
    // that does not depend on this object.
    failAllPending();
}

QCoro::Task<ServiceMessageHello> ServiceConnection::start()
{
    Q_ASSERT(!started_);
    started_ = true;
    // The readers come before the hello, or its answer would have nobody to take it.
    startReaders();
    const Bound bound(this);
    std::optional<ServiceMessage> reply;
    std::exception_ptr failure;
    const ServiceCommand hello{ServiceCommandHello{{1}, configuration_.appVersion, configuration_.dataRoot}};
    co_await bound(keepingFailure(request(hello, configuration_.handshakeTimeout), reply, failure));
    co_return finishHandshake(reply, failure);
}

ServiceMessageHello ServiceConnection::finishHandshake(const std::optional<ServiceMessage>& reply,
                                                       const std::exception_ptr& failure)
{
    // The connection is closed before the error is thrown, so a caller that catches it already
    // finds every further request refused.
    if (failure) {
        close(CloseReason::protocolFailure(QStringLiteral("The service did not complete the handshake.")));
        std::rethrow_exception(failure);
    }
    const auto* hello = std::get_if<ServiceMessageHello>(&reply->value);
    if (!hello || hello->version != 1) {
        close(CloseReason::protocolFailure(QStringLiteral("The service answered the handshake with an unsupported protocol.")));
        std::rethrow_exception(callError(CallError::Kind::closed));
    }
    // Heartbeats begin only after an accepted handshake, so the hello is the first command written
    // by start().
    startHeartbeats();
    return *hello;
}

QCoro::Task<ServiceMessage> ServiceConnection::request(ServiceCommand command, std::optional<Duration> timeout)
{
    // Named, not a temporary of the co_await expression: g++ 12 destroys such temporaries twice.
    ReplyAwaiter reply{beginRequest(command, timeout)};
    co_return co_await reply;
}

std::shared_ptr<ServiceConnection::Pending> ServiceConnection::beginRequest(const ServiceCommand& command,
                                                                            std::optional<Duration> timeout)
{
    // Always gives back a state to await. When the connection is closed or the frame is too large
    // it is settled already, so the caller gets the error without suspending.
    auto pending = std::make_shared<Pending>();
    if (closed_) {
        settle(pending, std::nullopt, callError(CallError::Kind::closed));
        return pending;
    }
    const QString id = nextIdentifier();
    // Entered before sending, because fail() looks the request up by its ID and would do nothing
    // for one not in the map.
    pending_.emplace(id, pending);
    if (!send(command, id)) {
        fail(id, callError(CallError::Kind::oversize));
        return pending;
    }
    pending->deadline = BootClock::now() + timeout.value_or(configuration_.requestTimeout);
    // The timer moves only for an earlier deadline. With it armed for 30 seconds from now, a
    // request due in 5 re-arms it and one due in 60 does not; expireTimeouts() picks that one up
    // later.
    if (!timeouts_.isActive() || pending->deadline < armedDeadline_)
        armTimeouts(pending->deadline);
    return pending;
}

// A reply found while the output is read resumes its caller right after the reading; any other
// ending resumes it from the event loop, never from inside the step that ended it.
void ServiceConnection::settle(const std::shared_ptr<Pending>& pending, std::optional<ServiceMessage> message,
                               std::exception_ptr error)
{
    // The result is stored before the waiter is looked at, since await_resume() reads it as soon
    // as the caller resumes.
    pending->message = std::move(message);
    pending->error = std::move(error);
    pending->settled = true;
    if (!pending->waiter)
        return;
    if (reading_)
        answered_.push_back(pending->waiter);
    else
        QTimer::singleShot(0, [waiter = pending->waiter] { waiter.resume(); });
}

void ServiceConnection::failAllPending()
{
    // The map is emptied first, so the loop runs over a copy that nothing else can change.
    for (auto& [id, pending] : std::exchange(pending_, {}))
        settle(pending, std::nullopt, callError(CallError::Kind::closed));
}

QString ServiceConnection::nextIdentifier()
{
    // Requests, heartbeats and relay replies draw from the same count, giving c1, c2, c3 and so
    // on, so no ID repeats within a connection.
    return QStringLiteral("c") + QString::number(++sequence_);
}

// False when the frame would be over the limit: nothing is written. A failed write closes the
// connection once the writer reports it.
bool ServiceConnection::send(const ServiceCommand& command, const QString& id)
{
    const ServiceCommandFrame frame{1, configuration_.instanceID, configuration_.generation, id, command};
    auto line = frame.encoded();
    if (!line)
        return false;
    writer_->write(std::move(*line));
    return true;
}

// One timer for every request in flight, armed for the earliest deadline: a request costs no timer
// of its own. Qt's timers stop while the computer sleeps, so it wakes at least once a second to
// look at the boot clock. An answered request's deadline may still wake it once; it then finds
// nothing due and re-arms only for requests still waiting.
void ServiceConnection::armTimeouts(std::chrono::nanoseconds deadline)
{
    constexpr std::chrono::milliseconds step = std::chrono::seconds(1);
    // Rounded up so that the timer doesn't fire just before the deadline and find nothing due.
    // With 2.4 seconds left it wakes after 1 second, after another, then after the last 400 ms; a
    // deadline already past gives 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - BootClock::now());
    armedDeadline_ = deadline;
    timeouts_.start(std::clamp(left, std::chrono::milliseconds(0), step));
}

void ServiceConnection::expireTimeouts()
{
    const auto now = BootClock::now();
    // The due IDs are gathered first because fail() erases from the map, which would upset the
    // loop over it. The same pass finds the earliest deadline among the rest.
    std::vector<QString> due;
    std::optional<std::chrono::nanoseconds> next;
    for (const auto& [id, pending] : pending_) {
        if (pending->deadline <= now)
            due.push_back(id);
        else if (!next || pending->deadline < *next)
            next = pending->deadline;
    }
    for (const QString& id : due)
        fail(id, callError(CallError::Kind::timeout));
    if (next)
        armTimeouts(*next);
}

void ServiceConnection::fail(const QString& id, const std::exception_ptr& error)
{
    // An ID no longer in the map has been settled already, and a request is settled only once.
    const auto it = pending_.find(id);
    if (it == pending_.end())
        return;
    const auto pending = it->second;
    pending_.erase(it);
    settle(pending, std::nullopt, error);
}

void ServiceConnection::startReaders()
{
    channel_->output().setReadyHandler(this, [this] { readOutput(); });
    channel_->diagnostics().setReadyHandler(this, [this] { readDiagnostics(); });
    detach(
        this,
        [this](Bound bound) -> QCoro::Task<void> {
            const int status = co_await bound(channel_->waitUntilExit());
            // The exit is added before closing, since close() lets no later event in.
            addEvent(Exited{status});
            close(CloseReason::pipeClosed());
        },
        QStringLiteral("ServiceConnection"));
}

void ServiceConnection::startHeartbeats()
{
    detach(
        this,
        [this, stop = tasks_.get_token()](Bound bound) -> QCoro::Task<void> {
            while (!stop.stop_requested()) {
                co_await bound(BootClock::sleep(configuration_.heartbeatInterval, stop));
                // Looked at again after the sleep, as the connection may have closed in the
                // meantime.
                if (closed_ || stop.stop_requested())
                    co_return;
                // Sent without an entry among the waiting requests, so a reply to a heartbeat
                // would find no match and be dropped.
                if (!send(ServiceCommand{ServiceCommandHeartbeat{}}, nextIdentifier()))
                    close(CloseReason::protocolFailure(serviceNotWritable));
            }
        },
        QStringLiteral("ServiceConnection"));
}

void ServiceConnection::readOutput()
{
    // While this is set, settle() collects the callers to resume instead of posting them. They run
    // only after it is cleared, so a caller can't change the connection in the middle of a chunk.
    reading_ = true;
    readOutputChunks();
    reading_ = false;
    // The connection may be gone once the first caller has resumed.
    for (const auto waiter : std::exchange(answered_, {}))
        waiter.resume();
}

void ServiceConnection::readOutputChunks()
{
    const auto taken = channel_->output().take();
    for (const QByteArray& chunk : taken.chunks) {
        // A frame in an earlier chunk may have closed the connection; what was taken after it is
        // then left unread.
        if (closed_)
            return;
        splitter_.append(chunk, [this](const ServiceFrameSplitter::Item& item) {
            if (item.kind == ServiceFrameSplitter::Item::Kind::oversize)
                close(CloseReason::protocolFailure(QStringLiteral("The service sent a frame over the 512 KiB limit.")));
            else
                handleFrame(item.bytes);
            return !closed_;
        });
        if (closed_)
            return;
    }
    // The end counts only after the chunks taken with it, so replies written just before the
    // service exited still reach their callers.
    if (taken.ended)
        close(CloseReason::pipeClosed());
}

void ServiceConnection::readDiagnostics()
{
    for (const QByteArray& chunk : channel_->diagnostics().take().chunks) {
        // Cut per chunk and not per line: of a chunk of 3000 bytes the last 1000 are dropped.
        // Blank text makes no event.
        const QString line = QString::fromUtf8(chunk.left(diagnosticBytes)).trimmed();
        if (!line.isEmpty() && !closed_)
            addEvent(ServiceMessage{ServiceMessageDiagnostic{line}});
    }
}

void ServiceConnection::handleFrame(QByteArrayView line)
{
    json::Json parsed;
    std::optional<qint64> version;
    try {
        // Parsed in place: the line is a view of the output.
        parsed = json::parse(QByteArray::fromRawData(line.data(), line.size()));
        // The version is read before the full decoding, so a service with another protocol is
        // reported as such and not as sending a frame that can't be understood. A failed parse
        // leaves it empty.
        version = frameVersion(parsed);
    } catch (const DecodingError&) {
    }
    if (!version) {
        close(CloseReason::protocolFailure(QStringLiteral("The service sent something that is not a frame.")));
        return;
    }
    if (*version != 1) {
        close(CloseReason::protocolFailure(
            QStringLiteral("The service speaks protocol %1, not service-control/1.").arg(*version)));
        return;
    }
    ServiceFrame frame;
    try {
        frame = json::JsonCoder<ServiceFrame>::decode(parsed);
    } catch (const DecodingError&) {
        close(CloseReason::protocolFailure(QStringLiteral("The service sent a frame this app does not understand.")));
        return;
    }
    // A frame meant for another instance or generation is ignored without closing the connection.
    if (frame.serviceInstanceId != configuration_.instanceID || frame.generation != configuration_.generation)
        return;
    // Relay requests come from the service, so they are picked out before the replies and answered
    // under the frame's own ID.
    if (const auto* relay = std::get_if<ServiceMessageRelay>(&frame.message.value)) {
        startRelay(frame.id, relay->relay);
        return;
    }
    if (frame.replyTo) {
        const auto it = pending_.find(*frame.replyTo);
        // No request waits under this ID, for example because it timed out before the answer came.
        // The late reply is dropped and makes no event.
        if (it == pending_.end())
            return;
        if (const auto* error = std::get_if<ServiceMessageError>(&frame.message.value)) {
            fail(*frame.replyTo, callError(CallError::Kind::remote, error->error));
            return;
        }
        const auto pending = it->second;
        pending_.erase(it);
        settle(pending, std::move(frame.message), nullptr);
        return;
    }
    // The relay is told of the recovered investigations from the event loop, outside the reading,
    // and the owner gets the same message as an event.
    if (const auto* recovered = std::get_if<ServiceMessageRecovered>(&frame.message.value)) {
        std::vector<QString> ids;
        for (const auto& entry : recovered->entries)
            ids.push_back(entry.investigationId);
        QMetaObject::invokeMethod(
            this, [relay = relay_, ids = std::move(ids)]() mutable { relay->adoptRecovered(std::move(ids)); },
            Qt::QueuedConnection);
    }
    addEvent(std::move(frame.message));
}

void ServiceConnection::startRelay(const QString& relayId, const RelayOperation& operation)
{
    // The ID and operation are copied because the frame they come from ends with handleFrame().
    // Reading goes on meanwhile, so several relays can run at once and their answers may go out in
    // another order than the requests came.
    detach(
        this,
        [this, relayId, operation](Bound bound) -> QCoro::Task<void> {
            const RelayOutcome outcome = co_await bound(relayOutcome(relay_, operation));
            writeRelayReply(relayId, outcome);
        },
        QStringLiteral("ServiceConnection"));
}

void ServiceConnection::writeRelayReply(const QString& relayId, const RelayOutcome& outcome)
{
    if (closed_)
        return;
    if (send(ServiceCommand{ServiceCommandRelayReply{relayId, outcome}}, nextIdentifier()))
        return;
    // Nothing was written for the oversized answer, so a short error goes out under the same relay
    // ID to keep the service from waiting for it.
    const RelayOutcome tooLarge = relayError(QStringLiteral("protocol_error"), QStringLiteral("Keldra's answer was too large to relay."));
    send(ServiceCommand{ServiceCommandRelayReply{relayId, tooLarge}}, nextIdentifier());
}

QCoro::Task<ServiceConnection::StopOutcome> ServiceConnection::stop(ServiceCommandStopReason reason, Duration timeout)
{
    const Bound bound(this);
    if (closed_) {
        // A closed connection has only had the child's input closed; the process may still run, so
        // it is shut down here too.
        co_await bound(shutdownProcess());
        co_return StopOutcome{StopOutcome::Kind::alreadyClosed, 0};
    }
    std::optional<ServiceMessage> reply;
    std::exception_ptr failure;
    co_await bound(keepingFailure(request(ServiceCommand{ServiceCommandStop{reason}}, timeout), reply, failure));
    // Only a timeout leaves the process running and the connection open. After any other failure
    // the shutdown goes ahead, with 0 cancelled attempts reported.
    if (failure && failedWith(failure, CallError::Kind::timeout))
        co_return StopOutcome{StopOutcome::Kind::timedOut, 0};
    const auto* stopped = reply ? std::get_if<ServiceMessageStopped>(&reply->value) : nullptr;
    const qint64 canceled = stopped ? stopped->canceledAttempts : 0;
    co_await bound(shutdownProcess());
    // Has no effect if the process's exit has closed the connection during the shutdown; the first
    // reason stays.
    close(CloseReason::closed());
    co_return StopOutcome{StopOutcome::Kind::stopped, canceled};
}

QCoro::Task<void> ServiceConnection::shutdownProcess()
{
    return shutDown(channel_, writer_.get());
}

void ServiceConnection::close(CloseReason reason)
{
    if (closed_)
        return;
    // Set before the requests are failed, so one begun from here on is refused at once. The reason
    // is added before events are shut off, which makes it the last one the owner gets.
    closed_ = reason;
    failAllPending();
    writer_->closeInput();
    addEvent(std::move(reason));
    eventsFinished_ = true;
    tasks_.request_stop();
}

// Events reach the owner from the event loop, never from inside the step that made them.
void ServiceConnection::addEvent(Event event)
{
    if (eventsFinished_)
        return;
    waitingEvents_.push_back(std::move(event));
    // Only the first waiting event posts a delivery, and that delivery takes the others added
    // before it runs, in their order.
    if (waitingEvents_.size() == 1)
        QMetaObject::invokeMethod(this, [this] { deliverEvents(); }, Qt::QueuedConnection);
}

void ServiceConnection::deliverEvents()
{
    // The list is emptied before the signals go out, so an event added by a receiver posts a new
    // delivery of its own.
    for (const Event& waiting : std::exchange(waitingEvents_, {}))
        emit eventArrived(waiting);
}

} // namespace keldra
