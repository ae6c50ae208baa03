#pragma once

#include "platform/LocalConnection.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace keldra {

// Hands an address that carries a secret to the browser without putting it on a command line:
// the browser is opened on a one-time loopback address, which answers its first visit with a
// redirect to the real address and then stops listening. Nothing of the target is logged. Unvisited,
// it stops after its lifetime. Main thread only.
class LoopbackRedirect : public QObject {
    Q_OBJECT

public:
    // The address to open, or none when no loopback port could be opened.
    static std::optional<QUrl> start(QUrl target, std::chrono::milliseconds lifetime = std::chrono::minutes(5));

private:
    LoopbackRedirect(QUrl target, QString path);

    void accept();
    void read(LocalConnection* socket);
    void answer(LocalConnection* socket, const QByteArray& head);

    LocalServer server_;
    const QUrl target_;
    const QString path_;
    bool served_ = false;
};

} // namespace keldra
