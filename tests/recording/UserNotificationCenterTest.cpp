#include "platform/UserNotificationCenter.h"
#include "support/PrivateNotificationBus.h"
#include "support/RunTask.h"

#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

class UserNotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.start())
            GTEST_SKIP() << "needs dbus-daemon";
        clientBus = &*bus.clientBus;
        server = bus.server.get();
    }
    void TearDown() override { center.reset(); }

    std::size_t callsNamed(const char* member) const { return server->callsNamed(member); }

    PrivateNotificationBus bus;
    QDBusConnection* clientBus = nullptr;
    FakeNotificationServer* server = nullptr;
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
    // Another program's forgery of the server's answer is not the server's.
    QDBusConnection impostor = QDBusConnection::connectToBus(bus.address, QStringLiteral("impostor"));
    FakeNotificationServer(impostor).invoke(1, QStringLiteral("FORGED"));
    // A call to the bus returns once the bus has passed the forgery on, ahead of the server's answer.
    impostor.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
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

// Whether the server shows buttons is asked once of each process that serves the name, again when
// another takes it over, and is false while none serves it.
TEST_F(UserNotificationCenterTest, AsksEachServerOnceWhetherItShowsActions)
{
    center = std::make_unique<UserNotificationCenter>(*clientBus);
    // A server answers in order: once a post is answered, so is every question asked before it.
    const auto answered = [&] {
        std::optional<std::optional<QString>> posted;
        center->add({QStringLiteral("r"), QString(), QStringLiteral("T"), QString(), false},
                    [&](std::optional<QString> error) { posted = error; });
        return waitUntil([&] { return posted.has_value(); });
    };
    EXPECT_FALSE(center->showsActions()) << "not asked yet";
    center->askCapabilities();
    center->askCapabilities();
    ASSERT_TRUE(answered());
    EXPECT_TRUE(center->showsActions());
    center->askCapabilities();
    ASSERT_TRUE(answered());
    EXPECT_EQ(server->callsNamed("GetCapabilities"), 1u) << "the answer is kept for its server";

    const std::pair<QStringList, bool> servers[] = {{{QStringLiteral("body")}, false},
                                                    {{QStringLiteral("actions"), QStringLiteral("body")}, true},
                                                    {{}, false}};
    for (const auto& [capabilities, showsActions] : servers) {
        ASSERT_TRUE(bus.replaceServer(capabilities));
        ASSERT_TRUE(waitUntil([&] { return bus.server->callsNamed("GetCapabilities") == 1; }));
        ASSERT_TRUE(answered());
        EXPECT_EQ(center->showsActions(), showsActions) << capabilities.join(u' ').toStdString();
    }
}

} // namespace
} // namespace keldra::test
