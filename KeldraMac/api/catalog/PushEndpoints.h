#pragma once

#include "core/JsonFwd.h"
#include "platform/URLSession.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace keldra {

class APIClient;

// The device as the backend's push service knows it.
struct DeviceRegistration {
    QString deviceToken;
    QString deviceName;
    QString platform;
    std::optional<QString> topic;
    QString environment;
};

void to_json(json::Json& j, const DeviceRegistration& registration);

// One push the backend sent to the device: what the notification shows, its category and the
// payload a click routes by (texts stay texts; numbers and booleans keep their type).
struct PushEvent {
    QString title;
    QString body;
    std::optional<QString> category;
    QVariantMap userInfo;

    bool operator==(const PushEvent&) const = default;

    // Throws DecodingError for anything but an object with a text "title" and "body".
    static PushEvent decode(const QByteArray& data);
};

// Registration of the device for pushes, and the device's push stream. Sends through the client it
// is given, which must outlive every call.
class PushEndpoints {
public:
    explicit PushEndpoints(const APIClient& client) : client_(client) {}

    // True when the backend accepted the device.
    QCoro::Task<bool> registerDevice(DeviceRegistration registration) const;
    // The device's stream of pushes, one event each; aborted once the owner is gone. Throws
    // APIError 404 for a device the backend does not know.
    QCoro::Task<StreamReply> openPushStream(const QString& deviceToken, QPointer<QObject> owner) const;

private:
    const APIClient& client_;
};

} // namespace keldra
