#include "platform/UserNotificationCenter.h"
#include "support/RunTask.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

// The desktop's notification server on a private bus: it answers Notify with ids from 1 on (or the
// id it was asked to replace) and records every call.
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

    std::vector<QDBusMessage> calls;
    quint32 lastId = 0;

private:
    QDBusConnection bus_;
};

class UserNotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted() || !daemon.waitForReadyRead(5000))
            GTEST_SKIP() << "needs dbus-daemon";
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        desktopBus.emplace(QDBusConnection::connectToBus(address, QStringLiteral("fake-desktop")));
        clientBus.emplace(QDBusConnection::connectToBus(address, QStringLiteral("keldra-client")));
        ASSERT_TRUE(desktopBus->isConnected() && clientBus->isConnected());
        server = std::make_unique<FakeNotificationServer>(*desktopBus);
        ASSERT_TRUE(desktopBus->registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), server.get()));
        ASSERT_TRUE(desktopBus->registerService(QStringLiteral("org.freedesktop.Notifications")));
    }
    void TearDown() override
    {
        center.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("keldra-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-desktop"));
        daemon.kill();
        daemon.waitForFinished();
    }

    std::size_t callsNamed(const char* member) const
    {
        return std::count_if(server->calls.begin(), server->calls.end(),
                             [member](const QDBusMessage& call) { return call.member() == QLatin1String(member); });
    }

    QProcess daemon;
    std::optional<QDBusConnection> desktopBus;
    std::optional<QDBusConnection> clientBus;
    std::unique_ptr<FakeNotificationServer> server;
    std::unique_ptr<UserNotificationCenter> center;
};

TEST_F(UserNotificationCenterTest, PostsReplacesClosesAndRoutesAnswers)
{
    center = std::make_unique<UserNotificationCenter>(*clientBus);
    center->setNotificationCategories({{QStringLiteral("CAT"), {{QStringLiteral("STOP"), QStringLiteral("Stop")}}}});
    const UserNotificationCenter::Request request{QStringLiteral("recording-auto-stop"), QStringLiteral("CAT"),
                                                  QStringLiteral("Title"), QStringLiteral("Body"), true};
    std::vector<std::optional<QString>> outcomes;
    center->add(request, [&](std::optional<QString> error) { outcomes.push_back(error); });
    ASSERT_TRUE(waitUntil([&] { return outcomes.size() == 1; }));
    EXPECT_EQ(outcomes[0], std::nullopt);
    EXPECT_EQ(server->calls.back().arguments().value(5).toStringList(), (QStringList{"default", "", "STOP", "Stop"}))
        << "the request offers its category's actions";

    // Posting again under the identifier replaces the notification on screen.
    center->add(request, [&](std::optional<QString> error) { outcomes.push_back(error); });
    ASSERT_TRUE(waitUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(server->calls.back().arguments().value(1).toUInt(), 1u);

    std::vector<std::pair<QString, QString>> answers;
    QObject::connect(center.get(), &UserNotificationCenter::actionInvoked,
                     [&](const QString& identifier, const QString& category, const QString& action) {
                         answers.emplace_back(identifier + QLatin1Char('/') + category, action);
                     });
    server->invoke(1, QStringLiteral("STOP"));
    server->invoke(99, QStringLiteral("STOP"));
    ASSERT_TRUE(waitUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, (std::vector<std::pair<QString, QString>>{{"recording-auto-stop/CAT", "STOP"}}))
        << "another program's notification is not ours";

    center->remove(QStringLiteral("recording-auto-stop"));
    ASSERT_TRUE(waitUntil([&] { return callsNamed("CloseNotification") == 1; }));
    EXPECT_EQ(server->calls.back().arguments().value(0).toUInt(), 1u);

    // A removal that overtakes its own post still closes what the post showed.
    center->add(request);
    center->remove(QStringLiteral("recording-auto-stop"));
    ASSERT_TRUE(waitUntil([&] { return callsNamed("CloseNotification") == 2; }));
    EXPECT_EQ(server->calls.back().arguments().value(0).toUInt(), 2u);
}

} // namespace
} // namespace keldra::test
