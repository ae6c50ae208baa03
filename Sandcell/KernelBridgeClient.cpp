#include "sandcell/KernelBridgeClient.h"

#include "BridgeLineStream.h"
#include "Sleep.h"
#include "sandcell/CancelledError.h"
#include "sandcell/UnixSockets.h"

#include <cerrno>
#include <cstring>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sandcell {

namespace {

using Client = KernelBridgeClient;

QString bridgeString(const JSONValue& line, const char* key)
{
    const JSONValue* member = line[QLatin1String(key)];
    return member ? member->string().value_or(QString()) : QString();
}

double bridgeNumber(const JSONValue& line, const char* key)
{
    const JSONValue* member = line[QLatin1String(key)];
    return member ? member->number().value_or(0.0) : 0.0;
}

std::optional<Client::Message> decodeBridgeObject(JSONValue line)
{
    const JSONValue* typeValue = line["type"];
    const std::optional<QString> type = typeValue ? typeValue->string() : std::nullopt;
    if (!type)
        return std::nullopt;
    if (*type == u"jupyter") {
        JSONValue::Object* members = line.object();
        const auto msg = members->find(QStringLiteral("msg"));
        if (msg == members->end())
            return std::nullopt;
        // The line is ours alone: its message moves out rather than copying the whole tree.
        return Client::Jupyter{bridgeString(line, "channel"), std::move(msg->second)};
    }
    if (*type == u"hello") {
        const JSONValue* protocol = line["protocol"];
        const qint64 version = protocol ? protocol->integer().value_or(0) : 0;
        return Client::Hello{version, bridgeNumber(line, "kernelReadySeconds"), bridgeString(line, "runtime")};
    }
    if (*type == u"restarted")
        return Client::Restarted{bridgeNumber(line, "seconds")};
    if (*type == u"bridge_error")
        return Client::BridgeError{bridgeString(line, "message")};
    if (*type == u"pong")
        return Client::Pong{};
    if (*type == u"interrupt_sent")
        return Client::InterruptSent{};
    if (*type == u"kernel_died")
        return Client::KernelDied{};
    return std::nullopt;
}

// Splits the bytes read into lines; a line longer than the limit is dropped as it streams by, and an
// empty one is left out.
class BridgeLineSplitter {
public:
    // Appends the lines the bytes complete to `lines`, each with its line feed; returns how many.
    std::size_t feed(const char* bytes, qsizetype count, QByteArray& lines)
    {
        std::size_t completed = 0;
        qsizetype start = 0;
        while (start < count) {
            const void* found = std::memchr(bytes + start, '\n', static_cast<std::size_t>(count - start));
            if (!found) {
                keep(bytes + start, count - start);
                break;
            }
            const qsizetype end = static_cast<const char*>(found) - bytes;
            if (!dropping_ && pending_.size() + end - start > 0) {
                lines.append(pending_);
                lines.append(bytes + start, end + 1 - start);
                ++completed;
            }
            pending_.clear();
            dropping_ = false;
            start = end + 1;
        }
        return completed;
    }

private:
    QByteArray pending_;
    bool dropping_ = false;

    void keep(const char* bytes, qsizetype count)
    {
        if (dropping_)
            return;
        if (pending_.size() + count > KernelBridgeClient::maxLineBytes) {
            pending_.clear();
            pending_.squeeze();
            dropping_ = true;
            return;
        }
        pending_.append(bytes, count);
    }
};

// The reader thread: reads its own duplicate of the socket, so that the client may close its
// descriptor while a read is in progress without the number being reused under the reader.
void readBridgeLines(int fd, std::shared_ptr<BridgeLineStream> stream)
{
    std::vector<char> buffer(65536);
    BridgeLineSplitter splitter;
    for (;;) {
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        QByteArray lines;
        const std::size_t completed = splitter.feed(buffer.data(), count, lines);
        stream->push(std::move(lines), completed);
    }
    ::close(fd);
    stream->finish();
}

} // namespace

KernelBridgeClient::KernelBridgeClient(const QString& path)
    : fd_(UnixSockets::connect(path)), lines_(std::make_shared<BridgeLineStream>())
{
    const int readerFd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (readerFd < 0) {
        const int number = errno;
        ::close(fd_);
        throw UnixSockets::posixError(number, EIO);
    }
    std::thread(readBridgeLines, readerFd, lines_).detach();
}

KernelBridgeClient::~KernelBridgeClient()
{
    close();
}

QCoro::Task<std::unique_ptr<KernelBridgeClient>> KernelBridgeClient::connect(QString path, double timeout,
                                                                             std::stop_token stop)
{
    const auto deadline = std::chrono::system_clock::now() + std::chrono::duration<double>(timeout);
    for (;;) {
        try {
            co_return std::make_unique<KernelBridgeClient>(path);
        } catch (const std::system_error&) {
        }
        if (std::chrono::system_clock::now() > deadline)
            throw UnixSockets::posixError(ETIMEDOUT, ETIMEDOUT);
        co_await sleepFor(std::chrono::milliseconds(50));
        if (stop.stop_requested())
            throw CancelledError();
    }
}

QCoro::Task<std::optional<KernelBridgeClient::Message>> KernelBridgeClient::nextMessage()
{
    // The stream, not the client, is touched after a wait: the client may be gone by then.
    const std::shared_ptr<BridgeLineStream> stream = lines_;
    while (const std::optional<QByteArrayView> line = co_await stream->next()) {
        if (line->isEmpty())
            co_return Closed{};
        if (std::optional<Message> message = decodeLine(QByteArray::fromRawData(line->data(), line->size())))
            co_return message;
    }
    co_return std::nullopt;
}

void KernelBridgeClient::send(const JSONValue& value)
{
    QByteArray line = value.encoded();
    line.append('\n');
    const std::lock_guard held(lock_);
    if (closed_)
        throw UnixSockets::posixError(ENOTCONN, ENOTCONN);
    UnixSockets::writeAll(fd_, line);
}

void KernelBridgeClient::sendHello()
{
    send(JSONValue::Object{{"type", "hello"}});
}

void KernelBridgeClient::sendInterrupt()
{
    send(JSONValue::Object{{"type", "interrupt"}});
}

void KernelBridgeClient::sendRestart()
{
    send(JSONValue::Object{{"type", "restart"}});
}

QString KernelBridgeClient::sendExecute(const QString& code, bool silent, const QString& msgId)
{
    const JSONValue::Object header{{"msg_id", msgId}, {"msg_type", "execute_request"}};
    const JSONValue::Object content{{"code", code},
                                    {"silent", silent},
                                    {"store_history", !silent},
                                    {"allow_stdin", false},
                                    {"stop_on_error", true},
                                    {"user_expressions", JSONValue::Object()}};
    send(JSONValue::Object{{"type", "jupyter"},
                           {"channel", "shell"},
                           {"msg", JSONValue::Object{{"header", header}, {"content", content}}}});
    return msgId;
}

void KernelBridgeClient::close()
{
    {
        const std::lock_guard held(lock_);
        if (closed_)
            return;
        closed_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
    }
    // Nobody may read the stream any more: the reader must not wait for room to deliver its end.
    lines_->abandon();
}

std::optional<KernelBridgeClient::Message> KernelBridgeClient::decodeLine(const QByteArray& line)
{
    try {
        return decodeBridgeObject(JSONValue::parse(line));
    } catch (const JSONValue::ParseError&) {
        return std::nullopt;
    }
}

} // namespace sandcell
