/*
 * Registers the device for pushes, opens its event stream and decodes single events. Registration
 * goes through the client's JSON calls, while the stream uses a hand-built endpoint on the
 * client's transport. The stream is returned undecoded; PushEvent::decode turns the JSON of one
 * event into its fields.
 */
#include "api/catalog/PushEndpoints.h"

#include "api/APIClient.h"
#include "core/JsonCoder.h"

namespace keldra {

namespace {

struct DeviceRegistrationReply {
    bool success = false;
};

void from_json(const json::Json& j, DeviceRegistrationReply& reply)
{
    reply.success = json::required<bool>(j, "success");
}

// Every number becomes a double, so 7 arrives as 7.0 and integers beyond 2^53 may lose digits.
// Null, arrays and objects give an invalid QVariant, but their key still enters the map.
QVariant payloadValue(const json::Json& value)
{
    if (value.is_string())
        return json::JsonCoder<QString>::decode(value);
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>();
    return {};
}

} // namespace

void to_json(json::Json& j, const DeviceRegistration& registration)
{
    j = json::Json::object();
    json::put(j, "deviceToken", registration.deviceToken);
    json::put(j, "deviceName", registration.deviceName);
    json::put(j, "platform", registration.platform);
    json::put(j, "topic", registration.topic);
    json::put(j, "environment", registration.environment);
}

PushEvent PushEvent::decode(const QByteArray& data)
{
    const json::Json j = json::parse(data);
    PushEvent event;
    event.title = json::required<QString>(j, "title");
    event.body = json::required<QString>(j, "body");
    event.category = json::optional<QString>(j, "category");
    const auto userInfo = j.find("userInfo");
    // A missing "userInfo", or one that is not an object, leaves the map empty and does not fail
    // the event.
    if (userInfo != j.end() && userInfo->is_object()) {
        for (auto it = userInfo->begin(); it != userInfo->end(); ++it)
            event.userInfo.insert(QString::fromStdString(it.key()), payloadValue(it.value()));
    }
    return event;
}

QCoro::Task<bool> PushEndpoints::registerDevice(DeviceRegistration registration) const
{
    QString path = QStringLiteral("/api/private/providers/apn/register");
    const DeviceRegistrationReply reply = co_await client_.post<DeviceRegistrationReply>(std::move(path), std::move(registration));
    co_return reply.success;
}

QCoro::Task<StreamReply> PushEndpoints::openPushStream(const QString& deviceToken, QPointer<QObject> owner) const
{
    Endpoint endpoint;
    endpoint.path = QStringLiteral("/api/private/providers/apn/events/") + APIClient::pathSegment(deviceToken);
    endpoint.headers = {{QStringLiteral("Accept"), QStringLiteral("text/event-stream")}};
    // A failed opening is not repeated here, so reconnecting is up to the caller.
    endpoint.retryPolicy = RetryPolicy::none();
    endpoint.owner = std::move(owner);
    endpoint.longLived = true;
    // This shared pointer sits in the coroutine's frame and keeps the transport alive until the
    // opening has finished.
    const std::shared_ptr<APITransport> transport = client_.sharedTransport();
    auto streaming = transport->sendStreaming(std::move(endpoint));
    co_return co_await std::move(streaming);
}

} // namespace keldra
