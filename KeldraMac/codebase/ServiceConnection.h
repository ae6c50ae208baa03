#pragma once

#include "codebase/ServiceFrameSplitter.h"
#include "codebase/ServiceFrameWriter.h"
#include "codebase/protocol/ServiceCommand.h"
#include "codebase/protocol/ServiceCommandStopReason.h"
#include "codebase/protocol/ServiceError.h"
#include "codebase/protocol/ServiceMessage.h"
#include "core/Error.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <variant>

namespace keldra {

class ServiceChannel;
class WorkerRelay;

// One conversation of "service-control/1" with one codebase service process: the handshake,
// heartbeats, requests matched to their replies by identifier, relayed worker calls, events for
// the owner, and the close. Never reopened. Lives on its owner's thread; frames are written by a
// thread of their own, so a service that stops reading never blocks the owner.
class ServiceConnection : public QObject {
    Q_OBJECT

public:
    using Duration = std::chrono::milliseconds;

    struct Configuration {
        QString instanceID;
        qint64 generation = 0;
        QString appVersion;
        QString dataRoot;
        Duration heartbeatInterval{};
        Duration handshakeTimeout{};
        Duration requestTimeout{};
    };

    struct CloseReason {
        enum class Kind { protocolFailure, closed, pipeClosed };
        Kind kind = Kind::closed;
        QString text;

        static CloseReason protocolFailure(QString text) { return {Kind::protocolFailure, std::move(text)}; }
        static CloseReason closed() { return {Kind::closed, {}}; }
        static CloseReason pipeClosed() { return {Kind::pipeClosed, {}}; }
        bool operator==(const CloseReason&) const = default;
    };

    struct Exited {
        int status = 0;
        bool operator==(const Exited&) const = default;
    };
    using Event = std::variant<ServiceMessage, CloseReason, Exited>;

    class CallError final : public Error {
    public:
        enum class Kind { remote, closed, timeout, oversize };

        explicit CallError(Kind kind, std::optional<ServiceError> remote = std::nullopt)
            : kind_(kind), remote_(std::move(remote))
        {
        }
        Kind kind() const { return kind_; }
        const std::optional<ServiceError>& remote() const { return remote_; }
        bool operator==(const CallError& other) const { return kind_ == other.kind_ && remote_ == other.remote_; }
        QString userMessage() const override;

    private:
        Kind kind_;
        std::optional<ServiceError> remote_;
    };

    struct StopOutcome {
        enum class Kind { stopped, alreadyClosed, timedOut };
        Kind kind = Kind::stopped;
        qint64 canceledAttempts = 0;
        bool operator==(const StopOutcome&) const = default;
    };

    ServiceConnection(std::shared_ptr<ServiceChannel> channel, Configuration configuration,
                      std::shared_ptr<WorkerRelay> relay, QObject* parent = nullptr);
    ~ServiceConnection() override;

    // Once, right after construction; connect to `event` first.
    QCoro::Task<ServiceMessageHello> start();
    // None: the configuration's request time-out.
    QCoro::Task<ServiceMessage> request(ServiceCommand command, std::optional<Duration> timeout = std::nullopt);
    QCoro::Task<StopOutcome> stop(ServiceCommandStopReason reason, Duration timeout);
    // Closes the input, then asks, then forces the process to end; returns within about 10 s.
    QCoro::Task<void> shutdownProcess();
    void close(CloseReason reason);

    const std::optional<CloseReason>& closedReason() const { return closed_; }

signals:
    // In order, never dropped; `CloseReason` is always the last.
    void eventArrived(keldra::ServiceConnection::Event event);

private:
    struct Pending;
    struct ReplyAwaiter;

    std::shared_ptr<Pending> beginRequest(const ServiceCommand& command, std::optional<Duration> timeout);
    void settle(const std::shared_ptr<Pending>& pending, std::optional<ServiceMessage> message, std::exception_ptr error);
    void failAllPending();
    void readOutputChunks();
    QString nextIdentifier();
    bool send(const ServiceCommand& command, const QString& id);
    void armTimeouts(std::chrono::nanoseconds deadline);
    void expireTimeouts();
    void fail(const QString& id, const std::exception_ptr& error);
    ServiceMessageHello finishHandshake(const std::optional<ServiceMessage>& reply, const std::exception_ptr& failure);
    void startReaders();
    void startHeartbeats();
    void readOutput();
    void readDiagnostics();
    void handleFrame(QByteArrayView line);
    void startRelay(const QString& relayId, const RelayOperation& operation);
    void writeRelayReply(const QString& relayId, const RelayOutcome& outcome);
    void addEvent(Event event);
    void deliverEvents();

    std::shared_ptr<ServiceChannel> channel_;
    Configuration configuration_;
    std::shared_ptr<WorkerRelay> relay_;
    ServiceFrameWriter::Handle writer_;
    std::map<QString, std::shared_ptr<Pending>> pending_;
    QTimer timeouts_;
    std::chrono::nanoseconds armedDeadline_{};
    qint64 sequence_ = 0;
    ServiceFrameSplitter splitter_;
    std::optional<CloseReason> closed_;
    bool started_ = false;
    bool eventsFinished_ = false;
    std::vector<Event> waitingEvents_;
    // Requests answered while the output is read resume once the reading is done.
    bool reading_ = false;
    std::vector<std::coroutine_handle<>> answered_;
    std::stop_source tasks_;
};

} // namespace keldra
