#pragma once

#include "sandcell/JSONValue.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <variant>

namespace sandcell {

class BridgeLineStream;

// The host end of the kernel bridge: JSON objects, one per line, over a unix socket. Lines are read
// on a thread of the client's own and handed, in order, to one consumer, which decodes them.
class KernelBridgeClient {
public:
    struct Jupyter {
        QString channel;
        JSONValue msg;
        bool operator==(const Jupyter&) const = default;
    };
    struct Hello {
        qint64 protocolVersion = 0;
        double kernelReadySeconds = 0;
        QString runtime;
        bool operator==(const Hello&) const = default;
    };
    struct Restarted {
        double seconds = 0;
        bool operator==(const Restarted&) const = default;
    };
    struct BridgeError {
        QString message;
        bool operator==(const BridgeError&) const = default;
    };
    struct Pong {
        bool operator==(const Pong&) const = default;
    };
    struct InterruptSent {
        bool operator==(const InterruptSent&) const = default;
    };
    struct KernelDied {
        bool operator==(const KernelDied&) const = default;
    };
    // The connection ended; always the last message.
    struct Closed {
        bool operator==(const Closed&) const = default;
    };
    using Message = std::variant<Jupyter, Hello, Restarted, BridgeError, Pong, InterruptSent, KernelDied, Closed>;

    // A longer line is dropped as it arrives, and reading goes on after its line feed.
    static constexpr qsizetype maxLineBytes = qsizetype{32} << 20;

    // Connects and starts reading; throws the socket's std::system_error.
    explicit KernelBridgeClient(const QString& path);
    ~KernelBridgeClient();
    KernelBridgeClient(const KernelBridgeClient&) = delete;
    KernelBridgeClient& operator=(const KernelBridgeClient&) = delete;

    // Retries every 50 ms until connected; ETIMEDOUT once the time has passed (at least one
    // attempt); CancelledError when the token stops.
    static QCoro::Task<std::unique_ptr<KernelBridgeClient>> connect(QString path, double timeout,
                                                                    std::stop_token stop = {});

    // The next message in arrival order; Closed comes last, and none after it. One consumer.
    QCoro::Task<std::optional<Message>> nextMessage();

    void send(const JSONValue& value);
    void sendHello();
    void sendInterrupt();
    void sendRestart();
    QString sendExecute(const QString& code, bool silent, const QString& msgId);
    // Shuts the connection down; any number of times, from any thread.
    void close();

    // One line from the bridge as a message, or none for a line the protocol does not know.
    static std::optional<Message> decodeLine(const QByteArray& line);

private:
    int fd_;
    std::mutex lock_;
    bool closed_ = false;
    std::shared_ptr<BridgeLineStream> lines_;
};

} // namespace sandcell
