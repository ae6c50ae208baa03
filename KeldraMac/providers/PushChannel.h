#pragma once

#include "api/catalog/PushEndpoints.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace keldra {

class APIClient;

// The device's pushes on a desktop without a remote push service: the backend's event stream for
// the device token, read while an account is signed in and opened again after it ends or fails,
// until the backend answers that it does not know the device. Main thread only.
class PushChannel : public QObject {
    Q_OBJECT

public:
    using Deliver = std::function<void(const PushEvent&)>;

    explicit PushChannel(Deliver deliver, QObject* parent = nullptr) : QObject(parent), deliver_(std::move(deliver)) {}

    // Reads the stream of the token through the client, ending any earlier reading: after a sign-in
    // the new account's stream is opened.
    void start(std::shared_ptr<APIClient> client, QString deviceToken);
    void stop();
    bool isRunning() const { return connection_ != nullptr; }

    std::chrono::milliseconds reopenPause = std::chrono::seconds(5);

private:
    QCoro::Task<void> run(std::uint64_t generation);
    // Reads one opening of the stream to its end; false when the backend does not know the device.
    QCoro::Task<bool> readOnce(std::uint64_t generation);

    Deliver deliver_;
    std::shared_ptr<APIClient> client_;
    QString deviceToken_;
    // Aborts the open request when a new reading starts or the channel stops.
    std::unique_ptr<QObject> connection_;
    std::uint64_t generation_ = 0;
};

} // namespace keldra
