#include "sandcell/KernelChannel.h"

#include "Sleep.h"
#include "Waiter.h"
#include "sandcell/CancelledError.h"
#include "sandcell/UnixSockets.h"

#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cerrno>

namespace sandcell {

namespace {

using Channel = KernelChannel;
using Code = Channel::ChannelError::Code;

constexpr auto channelRetryPause = std::chrono::milliseconds(100);
constexpr auto channelHelloWait = std::chrono::seconds(2);
constexpr auto channelInterruptPoll = std::chrono::milliseconds(20);

Channel::Status replyStatus(const JSONValue& reply)
{
    const JSONValue* statusValue = reply["status"];
    const std::optional<QString> status = statusValue ? statusValue->string() : std::nullopt;
    if (status == u"ok")
        return Channel::Status::ok;
    const JSONValue* ename = reply["ename"];
    if ((status == u"error" && ename && ename->string() == u"KeyboardInterrupt") || status == u"aborted")
        return Channel::Status::interrupted;
    return Channel::Status::error;
}

// The member of a member, when both are there.
const JSONValue* channelMember(const JSONValue& value, const char* outer, const char* inner)
{
    const JSONValue* first = value[QLatin1String(outer)];
    return first ? (*first)[QLatin1String(inner)] : nullptr;
}

} // namespace

struct KernelChannel::Pending {
    QString msgId;
    ExecutionOutputs outputs;
    std::optional<JSONValue> reply;
    bool idle = false;
    Instant startedAt;
    Waiter<std::variant<Outcome, ChannelError>> continuation;
};

const char* KernelChannel::ChannelError::what() const noexcept
{
    switch (code_) {
    case Code::closed: return "closed";
    case Code::busy: return "busy";
    case Code::kernelDied: return "kernelDied";
    }
    return "closed";
}

KernelChannel::KernelChannel(std::unique_ptr<KernelBridgeClient> client, std::chrono::milliseconds interruptGrace)
    : client_(std::move(client)), interruptGrace_(interruptGrace), pumpStopped_(std::make_shared<bool>(false))
{
}

KernelChannel::~KernelChannel()
{
    // The pump waits on the client's next message: closing ends its wait.
    *pumpStopped_ = true;
    client_->close();
}

KernelChannel::Instant KernelChannel::now()
{
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

QString KernelChannel::toRaw(Status status)
{
    switch (status) {
    case Status::ok: return QStringLiteral("ok");
    case Status::error: return QStringLiteral("error");
    case Status::interrupted: return QStringLiteral("interrupted");
    }
    return QStringLiteral("error");
}

std::optional<KernelChannel::Status> KernelChannel::statusFromRaw(const QString& raw)
{
    for (const Status status : {Status::ok, Status::error, Status::interrupted}) {
        if (raw == toRaw(status))
            return status;
    }
    return std::nullopt;
}

QCoro::Task<std::pair<std::shared_ptr<KernelChannel>, qint64>> KernelChannel::connect(
    QString path, double timeout, std::chrono::milliseconds interruptGrace, OnLost onLost, std::stop_token stop)
{
    const auto deadline = std::chrono::system_clock::now() + std::chrono::duration<double>(timeout);
    for (;;) {
        if (std::chrono::system_clock::now() >= deadline)
            throw UnixSockets::posixError(ETIMEDOUT, ETIMEDOUT);
        std::shared_ptr<KernelChannel> channel;
        try {
            channel = std::make_shared<KernelChannel>(std::make_unique<KernelBridgeClient>(path), interruptGrace);
        } catch (const std::system_error&) {
        }
        qint64 version = 0;
        if (channel) {
            channel->start(nullptr);
            try {
                version = co_await channel->hello(channelHelloWait);
            } catch (const std::system_error&) {
            }
            if (version > 0) {
                channel->onLost_ = std::move(onLost);
                co_return std::pair{channel, version};
            }
            channel->close();
        }
        co_await sleepFor(channelRetryPause);
        if (stop.stop_requested())
            throw CancelledError();
    }
}

void KernelChannel::start(OnLost onLost)
{
    onLost_ = std::move(onLost);
    if (pumpRunning_)
        return;
    pumpRunning_ = true;
    pump(weak_from_this(), client_, pumpStopped_);
}

QCoro::Task<void> KernelChannel::pump(std::weak_ptr<KernelChannel> channel, std::shared_ptr<KernelBridgeClient> client,
                                      std::shared_ptr<bool> stopped)
{
    for (;;) {
        const std::optional<KernelBridgeClient::Message> message = co_await client->nextMessage();
        if (!message || *stopped)
            co_return;
        const std::shared_ptr<KernelChannel> owner = channel.lock();
        if (!owner)
            co_return;
        owner->handle(*message);
    }
}

void KernelChannel::handle(const KernelBridgeClient::Message& message)
{
    using Client = KernelBridgeClient;
    if (const auto* jupyter = std::get_if<Client::Jupyter>(&message)) {
        handleJupyter(jupyter->channel, jupyter->msg);
    } else if (const auto* hello = std::get_if<Client::Hello>(&message)) {
        resolveHello(hello->protocolVersion);
    } else if (const auto* restarted = std::get_if<Client::Restarted>(&message)) {
        resolveRestarts(restarted->seconds);
    } else if (const auto* error = std::get_if<Client::BridgeError>(&message)) {
        if (error->message.startsWith(QStringLiteral("restart failed")))
            resolveRestarts(ChannelError(Code::kernelDied));
    } else if (std::holds_alternative<Client::KernelDied>(message) || std::holds_alternative<Client::Closed>(message)) {
        const bool died = std::holds_alternative<Client::KernelDied>(message);
        dead_ = true;
        failAll(ChannelError(died ? Code::kernelDied : Code::closed));
        if (onLost_)
            onLost_(died ? QStringLiteral("The Python kernel stopped unexpectedly") : QStringLiteral("The notebook's VM stopped"));
    }
}

void KernelChannel::resolveHello(qint64 version)
{
    for (const Waiter<qint64>& waiter : std::exchange(helloWaiters_, {}))
        waiter.resume(version);
}

void KernelChannel::resolveRestarts(const RestartResult& result)
{
    for (const Waiter<RestartResult>& waiter : std::exchange(restartWaiters_, {}))
        waiter.resume(result);
}

QCoro::Task<qint64> KernelChannel::hello(std::chrono::milliseconds timeout)
{
    const std::shared_ptr<KernelChannel> self = shared_from_this();
    client_->sendHello();
    const Waiter<qint64> answer;
    helloWaiters_.push_back(answer);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [weak = weak_from_this()] {
        if (const auto channel = weak.lock())
            channel->resolveHello(0);
    });
    timer.start(timeout);
    co_return co_await answer;
}

QCoro::Task<KernelChannel::Outcome> KernelChannel::execute(QString code, bool silent)
{
    const std::shared_ptr<KernelChannel> self = shared_from_this();
    if (dead_)
        throw ChannelError(Code::kernelDied);
    if (pending_)
        throw ChannelError(Code::busy);
    pending_ = std::make_unique<Pending>();
    pending_->msgId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    pending_->startedAt = now();
    const Waiter<std::variant<Outcome, ChannelError>> finished = pending_->continuation;
    try {
        client_->sendExecute(code, silent, pending_->msgId);
    } catch (const std::system_error&) {
        pending_.reset();
        throw ChannelError(Code::closed);
    }
    std::variant<Outcome, ChannelError> result = co_await finished;
    if (const auto* error = std::get_if<ChannelError>(&result))
        throw *error;
    co_return std::move(std::get<Outcome>(result));
}

void KernelChannel::handleJupyter(const QString& channel, const JSONValue& msg)
{
    if (!pending_)
        return;
    const JSONValue* parentId = channelMember(msg, "parent_header", "msg_id");
    if (!parentId || parentId->string() != pending_->msgId)
        return;
    const JSONValue* typeValue = channelMember(msg, "header", "msg_type");
    const QString type = typeValue ? typeValue->string().value_or(QString()) : QString();
    const JSONValue* contentValue = msg["content"];
    const JSONValue content = contentValue ? *contentValue : JSONValue(JSONValue::Object());
    if (channel == u"shell") {
        if (type == u"execute_reply")
            pending_->reply = content;
    } else if (type == u"status") {
        const JSONValue* state = content["execution_state"];
        if (state && state->string() == u"idle")
            pending_->idle = true;
    } else {
        pending_->outputs.add(type, content);
    }
    if (pending_->reply && pending_->idle)
        complete();
}

void KernelChannel::complete()
{
    const std::unique_ptr<Pending> done = std::move(pending_);
    const JSONValue* count = (*done->reply)["execution_count"];
    Outcome outcome{replyStatus(*done->reply), count ? count->integer() : std::nullopt, std::move(done->outputs),
                    done->startedAt, now(), false};
    done->continuation.resume(std::move(outcome));
}

void KernelChannel::failAll(ChannelError error)
{
    if (const std::unique_ptr<Pending> failed = std::move(pending_))
        failed->continuation.resume(error);
    resolveRestarts(error);
    resolveHello(0);
}

QCoro::Task<KernelChannel::InterruptResult> KernelChannel::interrupt()
{
    const std::shared_ptr<KernelChannel> self = shared_from_this();
    if (!pending_)
        co_return InterruptResult{InterruptResult::Kind::nothingRunning, {}};
    const QString msgId = pending_->msgId;
    try {
        client_->sendInterrupt();
    } catch (const std::system_error&) {
    }
    const auto stillRunning = [this, &msgId] { return pending_ && pending_->msgId == msgId; };
    const auto deadline = std::chrono::steady_clock::now() + interruptGrace_;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!stillRunning())
            co_return InterruptResult{InterruptResult::Kind::stopped, {}};
        co_await sleepFor(channelInterruptPoll);
    }
    if (!stillRunning())
        co_return InterruptResult{InterruptResult::Kind::stopped, {}};
    const RestartResult restarted = co_await restart();
    if (const auto* error = std::get_if<ChannelError>(&restarted))
        co_return InterruptResult{InterruptResult::Kind::failed, QString::fromLatin1(error->what())};
    co_return InterruptResult{InterruptResult::Kind::restarted, {}};
}

QCoro::Task<KernelChannel::RestartResult> KernelChannel::restart()
{
    const std::shared_ptr<KernelChannel> self = shared_from_this();
    try {
        client_->sendRestart();
    } catch (const std::system_error&) {
        co_return ChannelError(Code::closed);
    }
    if (const std::unique_ptr<Pending> cut = std::move(pending_)) {
        const JSONValue::Object error{{"ename", "KernelRestarted"}, {"evalue", restartedText}, {"traceback", JSONValue::Array()}};
        cut->outputs.add(QStringLiteral("error"), error);
        cut->continuation.resume(Outcome{Status::interrupted, std::nullopt, std::move(cut->outputs), cut->startedAt, now(), true});
    }
    const Waiter<RestartResult> answer;
    restartWaiters_.push_back(answer);
    co_return co_await answer;
}

void KernelChannel::close()
{
    closed_ = true;
    *pumpStopped_ = true;
    client_->close();
    failAll(ChannelError(Code::closed));
}

} // namespace sandcell
