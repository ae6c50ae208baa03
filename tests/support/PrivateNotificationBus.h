#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace keldra::test {

// The desktop's notification server on a private bus: it answers Notify with ids from 1 on (or the
// id it was asked to replace), GetCapabilities with its capabilities, and records every call.
class FakeNotificationServer final : public QDBusVirtualObject {
public:
    explicit FakeNotificationServer(QDBusConnection bus) : bus_(bus) {}

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        calls.push_back(message);
        if (message.member() == QLatin1String("Notify")) {
            const quint32 replaces = message.arguments().value(1).toUInt();
            connection.send(message.createReply(QVariant::fromValue(replaces ? replaces : ++lastId)));
        } else if (message.member() == QLatin1String("GetCapabilities")) {
            connection.send(message.createReply(capabilities));
        } else {
            connection.send(message.createReply());
        }
        return true;
    }

    void invoke(quint32 id, const QString& action)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << action;
        bus_.send(signal);
    }

    // The notification leaves the screen; 2 is the user's dismissal.
    void close(quint32 id, quint32 reason = 2)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("NotificationClosed"));
        signal << id << reason;
        bus_.send(signal);
    }

    std::size_t callsNamed(const char* member) const
    {
        return std::count_if(calls.begin(), calls.end(),
                             [member](const QDBusMessage& call) { return call.member() == QLatin1String(member); });
    }

    std::vector<QDBusMessage> calls;
    quint32 lastId = 0;
    // Without "actions" the server shows no buttons, as some desktops' servers do.
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("sound")};

private:
    QDBusConnection bus_;
};

// A private session bus with the fake server on it, and the connection the program's center uses.
class PrivateNotificationBus {
public:
    ~PrivateNotificationBus()
    {
        server.reset();
        clientBus.reset();
        desktopBus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("keldra-client"));
        QDBusConnection::disconnectFromBus(desktopName());
        if (daemon.state() != QProcess::NotRunning) {
            daemon.kill();
            daemon.waitForFinished();
        }
    }

    // False without a dbus-daemon to start.
    bool start()
    {
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted() || !daemon.waitForReadyRead(5000))
            return false;
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        clientBus.emplace(QDBusConnection::connectToBus(address, QStringLiteral("keldra-client")));
        return clientBus->isConnected() && startServer();
    }

    // The desktop's server ends and another process's takes its name, with these capabilities.
    bool replaceServer(QStringList capabilities)
    {
        server.reset();
        desktopBus.reset();
        QDBusConnection::disconnectFromBus(desktopName());
        ++generation;
        return startServer(std::move(capabilities));
    }

    QProcess daemon;
    QString address;
    int generation = 0;
    std::optional<QDBusConnection> desktopBus;
    std::optional<QDBusConnection> clientBus;
    std::unique_ptr<FakeNotificationServer> server;

private:
    QString desktopName() const { return QStringLiteral("fake-desktop-%1").arg(generation); }
    bool startServer(std::optional<QStringList> capabilities = std::nullopt)
    {
        desktopBus.emplace(QDBusConnection::connectToBus(address, desktopName()));
        if (!desktopBus->isConnected())
            return false;
        server = std::make_unique<FakeNotificationServer>(*desktopBus);
        if (capabilities)
            server->capabilities = std::move(*capabilities);
        return desktopBus->registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), server.get())
            && desktopBus->registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
};

} // namespace keldra::test
