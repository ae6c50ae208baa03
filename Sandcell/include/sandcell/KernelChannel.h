#pragma once

#include "sandcell/ExecutionOutputs.h"
#include "sandcell/JSONValue.h"
#include "sandcell/KernelBridgeClient.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <variant>
#include <vector>

namespace sandcell {

template <class T>
class Waiter;

// The one way code reaches a notebook's kernel: one execution at a time over the bridge, with
// interrupt, restart and close. Lives on the main thread; hold it by shared pointer.
class KernelChannel : public std::enable_shared_from_this<KernelChannel> {
public:
    using Instant = std::chrono::sys_time<std::chrono::microseconds>;
    enum class Status { ok, error, interrupted };

    class ChannelError : public std::exception {
    public:
        enum class Code { closed, busy, kernelDied };
        explicit ChannelError(Code code) : code_(code) {}
        Code code() const { return code_; }
        // The case name, as the interrupt's failure reports it.
        const char* what() const noexcept override;
        bool operator==(const ChannelError& other) const { return code_ == other.code_; }

    private:
        Code code_;
    };

    struct Outcome {
        Status status = Status::ok;
        std::optional<qint64> executionCount;
        ExecutionOutputs outputs;
        Instant startedAt;
        Instant finishedAt;
        bool restarted = false;
    };
    struct InterruptResult {
        enum class Kind { failed, nothingRunning, stopped, restarted };
        Kind kind = Kind::nothingRunning;
        // Why, for failed.
        QString message;
        bool operator==(const InterruptResult&) const = default;
    };
    // The seconds the restart took, or why it failed.
    using RestartResult = std::variant<double, ChannelError>;
    // Told why the channel died; called on the main thread.
    using OnLost = std::function<void(const QString& reason)>;

    static inline const QString restartedText =
        QStringLiteral("The code didn't stop when interrupted, so Python was restarted and its variables were cleared.");

    KernelChannel(std::unique_ptr<KernelBridgeClient> client, std::chrono::milliseconds interruptGrace);
    ~KernelChannel();
    KernelChannel(const KernelChannel&) = delete;
    KernelChannel& operator=(const KernelChannel&) = delete;

    // Connects, shakes hands and returns a running channel with the bridge's protocol version;
    // ETIMEDOUT once the time has passed, CancelledError when the token stops.
    static QCoro::Task<std::pair<std::shared_ptr<KernelChannel>, qint64>> connect(QString path, double timeout,
                                                                                  std::chrono::milliseconds interruptGrace,
                                                                                  OnLost onLost,
                                                                                  std::stop_token stop = {});

    void start(OnLost onLost);
    // The bridge's protocol version, or 0 when no hello came in time; throws when it cannot be sent.
    QCoro::Task<qint64> hello(std::chrono::milliseconds timeout);
    bool isBusy() const { return pending_ != nullptr; }
    // Once the kernel died or the channel closed: nothing sent from then on reaches a kernel.
    bool isLost() const { return dead_ || closed_; }
    // Throws ChannelError.
    QCoro::Task<Outcome> execute(QString code, bool silent);
    QCoro::Task<InterruptResult> interrupt();
    QCoro::Task<RestartResult> restart();
    void close();

    static QString toRaw(Status status);
    static std::optional<Status> statusFromRaw(const QString& raw);
    // The wall clock to the microsecond, as outcomes and execution reports carry it.
    static Instant now();

private:
    struct Pending;

    std::shared_ptr<KernelBridgeClient> client_;
    std::chrono::milliseconds interruptGrace_;
    std::unique_ptr<Pending> pending_;
    std::vector<Waiter<RestartResult>> restartWaiters_;
    std::vector<Waiter<qint64>> helloWaiters_;
    bool dead_ = false;
    bool closed_ = false;
    std::shared_ptr<bool> pumpStopped_;
    bool pumpRunning_ = false;
    OnLost onLost_;

    static QCoro::Task<void> pump(std::weak_ptr<KernelChannel> channel, std::shared_ptr<KernelBridgeClient> client,
                                  std::shared_ptr<bool> stopped);
    void handle(const KernelBridgeClient::Message& message);
    void resolveHello(qint64 version);
    void resolveRestarts(const RestartResult& result);
    void handleJupyter(const QString& channel, const JSONValue& msg);
    void complete();
    void failAll(ChannelError error);
};

} // namespace sandcell
