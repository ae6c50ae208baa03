// A setting of the desktop's settings portal over the test's private session bus: read at start and
// followed as the desktop changes it, also when the portal comes up after the program, and never
// as another program says.

#include "platform/PortalSetting.h"
#include "support/RunTask.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

namespace keldra {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The portal's Settings interface: Read answers the current colour scheme, wrapped twice as the
// portal does.
class FakeSettingsPortal : public QDBusVirtualObject {
public:
    uint colorScheme = 0;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != settingsInterface || message.member() != u"Read")
            return false;
        const QDBusVariant inner(QVariant::fromValue(colorScheme));
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(inner)))));
        return true;
    }

    void change(const QDBusConnection& connection, const QString& group, const QString& key, uint value)
    {
        colorScheme = value;
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
        connection.send(signal);
    }
};

class PortalSettingTest : public ::testing::Test {
protected:
    ~PortalSettingTest() override
    {
        portal.unregisterService(portalService);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }

    bool startPortal()
    {
        portal = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
        return portal.isConnected() && portal.registerVirtualObject(portalPath, &settings) &&
               portal.registerService(portalService);
    }

    void follow(PortalSetting& setting)
    {
        QObject::connect(&setting, &PortalSetting::valueChanged, [this](const QVariant& value) {
            seen.push_back(value.toUInt());
        });
    }

    QDBusConnection portal{QStringLiteral("none")};
    FakeSettingsPortal settings;
    std::vector<uint> seen;
};

TEST_F(PortalSettingTest, TheColorSchemeIsReadAndFollowedAsTheDesktopChangesIt)
{
    settings.colorScheme = 2;
    ASSERT_TRUE(startPortal());
    PortalSetting setting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), nullptr);
    follow(setting);
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 1; }));
    settings.change(portal, QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1);
    settings.change(portal, QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 7);
    settings.change(portal, QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 7);
    settings.change(portal, QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 0);
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (std::vector<uint>{2, 1, 0}));
}

TEST_F(PortalSettingTest, AChangeFromAnotherSenderIsIgnored)
{
    settings.colorScheme = 2;
    ASSERT_TRUE(startPortal());
    PortalSetting setting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), nullptr);
    follow(setting);
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 1; }));
    QDBusConnection impostor = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("impostor"));
    FakeSettingsPortal forged;
    forged.change(impostor, QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1);
    // A call to the bus returns once the bus has passed the forged signal on, ahead of the portal's.
    impostor.interface()->isServiceRegistered(portalService);
    settings.change(portal, QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 0);
    ASSERT_TRUE(test::waitUntil([&] { return seen.back() == 0u; }));
    EXPECT_EQ(seen, (std::vector<uint>{2, 0}));
    QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
}

TEST_F(PortalSettingTest, APortalThatComesUpLaterIsFollowedToo)
{
    PortalSetting setting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), nullptr);
    follow(setting);
    ASSERT_TRUE(startPortal());
    // The bus tells the program of the portal's new owner by a signal of its own, which a change
    // sent at once can overtake: the desktop changes it again until one arrives.
    ASSERT_TRUE(test::waitUntil([&] {
        settings.change(portal, QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1);
        return !seen.empty();
    }));
    EXPECT_EQ(seen.front(), 1u);
}

} // namespace
} // namespace keldra
