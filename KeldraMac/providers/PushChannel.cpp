#include "providers/PushChannel.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "core/DecodingError.h"
#include "core/Detached.h"
#include "platform/EventStreamReader.h"

#include <QCoroTimer>

namespace keldra {

void PushChannel::start(std::shared_ptr<APIClient> client, QString deviceToken)
{
    client_ = std::move(client);
    deviceToken_ = std::move(deviceToken);
    connection_ = std::make_unique<QObject>();
    const std::uint64_t generation = ++generation_;
    detach([this, generation]() { return run(generation); }, QStringLiteral("Push"));
}

void PushChannel::stop()
{
    ++generation_;
    connection_.reset();
}

// The channel belongs to the process-wide registration, so it outlives its own work; a newer
// start or a stop is told by the generation.
QCoro::Task<void> PushChannel::run(std::uint64_t generation)
{
    while (generation == generation_) {
        const bool known = co_await readOnce(generation);
        if (generation != generation_)
            co_return;
        if (!known) {
            stop();
            co_return;
        }
        co_await QCoro::sleepFor(reopenPause);
    }
}

QCoro::Task<bool> PushChannel::readOnce(std::uint64_t generation)
{
    const std::shared_ptr<APIClient> client = client_;
    try {
        const PushEndpoints endpoints(*client);
        const StreamReply reply = co_await endpoints.openPushStream(deviceToken_, connection_.get());
        EventStreamReader events;
        while (const std::optional<QByteArray> chunk = co_await reply.stream->next()) {
            for (const QByteArray& data : events.append(*chunk)) {
                if (generation != generation_)
                    co_return true;
                try {
                    deliver_(PushEvent::decode(data));
                } catch (const DecodingError&) {
                    // A push that does not read is dropped; the next one may.
                }
            }
        }
    } catch (const APIError& error) {
        co_return error.statusCode() != 404;
    } catch (const std::exception&) {
    }
    co_return true;
}

} // namespace keldra
