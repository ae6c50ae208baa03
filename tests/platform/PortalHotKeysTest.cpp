// Global shortcuts through the desktop portal, against a fake portal on the test's private session
// bus: one session binds the whole set, a press comes back as the slot's, and whatever the portal
// leaves out is refused after the grab answered.

#include "platform/hotkeys/PortalHotKeys.h"
#include "support/RunTask.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

namespace keldra::portal_test {

// One entry of the portal's a(sa{sv}) lists.
struct PortalShortcut {
    QString id;
    QVariantMap options;
};

// The structure makes the two fields one (sa{sv}) entry; without it they would be written as two
// separate values and the list would have the wrong signature.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.options;
    argument.endStructure();
    return argument;
}

// Has to read the fields in the order in which the operator above writes them.
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.options;
    argument.endStructure();
    return argument;
}

} // namespace keldra::portal_test

// Specialises a template of Qt's, so it has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(keldra::portal_test::PortalShortcut)

namespace keldra::portal_test {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

constexpr quint32 keyK = 40, keySpace = 49, keyF4 = 118;
constexpr quint32 ctrl = 0x100, shift = 0x200, alt = 0x800, super = 0x1000;

// A shortcut as the portal was offered it, with the two options the tests look at taken out of the
// map.
struct Offered {
    QString id;
    QString trigger;
    QString description;
};

// The portal's GlobalShortcuts: sessions and requests under the caller's name and tokens. It binds
// what it is offered unless told to refuse some ids or the whole binding.
class FakeShortcutsPortal : public QDBusVirtualObject {
public:
    // One entry for each BindShortcuts call in order of arrival, including calls that are then
    // answered with a refusal.
    std::vector<std::vector<Offered>> binds;
    // The object paths on which Close was called, in order.
    std::vector<QString> closed;
    std::set<QString> refuseIds;
    // The answer to BindShortcuts: 1 is the user's cancel.
    uint bindResponse = 0;
    // The path of the newest session; each CreateSession overwrites it, so a test that needs the
    // earlier one has to copy it first.
    QString session;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Close is called on a session's own path and belongs to another interface, so it has to
        // be handled before the interface check below, which would turn it away.
        if (message.member() == u"Close") {
            closed.push_back(message.path());
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() != shortcutsInterface)
            return false;
        // Both CreateSession and BindShortcuts carry their options as the last argument.
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().constLast());
        // The portal's rule for paths: the caller's unique name loses its colon and its dots
        // become underscores, so :1.42 gives 1_42. With its own token added, the caller can work
        // out the request's path and listen there before it calls.
        const QString sender = message.service().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request = portalPath + "/request/" + sender + "/" + options.value("handle_token").toString();
        // The call itself returns only the request's path; the result follows as a Response signal
        // from that path.
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QVariantMap results;
        if (message.member() == u"CreateSession") {
            session = portalPath + "/session/" + sender + "/" + options.value("session_handle_token").toString();
            results.insert("session_handle", session);
        } else if (message.member() == u"BindShortcuts") {
            results.insert("shortcuts", QVariant::fromValue(bind(message.arguments().at(1).value<QDBusArgument>())));
        }
        QDBusMessage answer = QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
        // Only the binding can be made to fail; creating a session is answered with 0, success.
        // The results list the bound shortcuts even when the response is 1, so the caller has to
        // go by the response and not by the list.
        answer << (message.member() == u"BindShortcuts" ? bindResponse : 0u) << results;
        connection.send(answer);
        return true;
    }

    // Sends Activated with a fixed time of 1234. The session is a parameter, so that a test can
    // also send presses that belong to another session.
    void press(const QDBusConnection& connection, const QString& inSession, const QString& id,
               const QVariantMap& options = {})
    {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, shortcutsInterface, "Activated");
        signal << QVariant::fromValue(QDBusObjectPath(inSession)) << id << qulonglong(1234) << options;
        connection.send(signal);
    }

private:
    // Records everything it was offered, but returns only what is not in refuseIds. A refused
    // shortcut is simply left out of the answer, with no error for it.
    QList<PortalShortcut> bind(const QDBusArgument& offered)
    {
        std::vector<Offered> seen;
        QList<PortalShortcut> bound;
        for (const PortalShortcut& shortcut : qdbus_cast<QList<PortalShortcut>>(offered)) {
            seen.push_back({shortcut.id, shortcut.options.value("preferred_trigger").toString(),
                            shortcut.options.value("description").toString()});
            if (!refuseIds.contains(shortcut.id))
                bound.push_back({shortcut.id, {{"description", shortcut.options.value("description")}}});
        }
        binds.push_back(seen);
        return bound;
    }
};

class PortalHotKeysTest : public ::testing::Test {
protected:
    // The session bus outlives the test, so the service name and the named connection are given up
    // for the next test's fake.
    ~PortalHotKeysTest() override
    {
        portal.unregisterService(portalService);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-shortcuts-portal"));
    }

    void SetUp() override
    {
        // QtDBus can only read and write the entry and its list once both are registered, so this
        // comes before any traffic.
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        portal = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-shortcuts-portal"));
        ASSERT_TRUE(portal.isConnected());
        // SubPath brings calls on paths below the portal's to the fake as well; without it a Close
        // on a session would not arrive.
        ASSERT_TRUE(portal.registerVirtualObject(portalPath, &fake, QDBusConnection::SubPath));
        ASSERT_TRUE(portal.registerService(portalService));
        hotKeys = PortalHotKeys::connect();
        ASSERT_NE(hotKeys, nullptr);
        // The callbacks are set before any test grabs a key, because results and refusals come
        // through them later, from the event loop.
        hotKeys->pressed = [this](quint32 id, const HotKeyPress& press) { presses.push_back({id, press}); };
        hotKeys->refusedLate = [this](quint32 id) { refused.push_back(id); };
        hotKeys->describe = [](quint32 id) { return QStringLiteral("Shortcut %1").arg(id); };
    }

    // QDBusConnection has no default constructor, so this holds an unconnected placeholder until
    // SetUp() replaces it.
    QDBusConnection portal{QStringLiteral("none")};
    FakeShortcutsPortal fake;
    std::unique_ptr<PortalHotKeys> hotKeys;
    std::vector<std::pair<quint32, HotKeyPress>> presses;
    std::vector<quint32> refused;
};

TEST(PortalHotKeysTriggerTest, CombinationsAreOfferedInTheShortcutFormat)
{
    // The modifiers come out in a fixed order whatever order they were combined in: super | shift
    // becomes SHIFT+LOGO. A key code without a name, such as 999, gives no trigger.
    EXPECT_EQ(PortalHotKeys::trigger(keyK, ctrl | alt), QStringLiteral("CTRL+ALT+k"));
    EXPECT_EQ(PortalHotKeys::trigger(keySpace, super | shift), QStringLiteral("SHIFT+LOGO+space"));
    EXPECT_EQ(PortalHotKeys::trigger(keyF4, alt), QStringLiteral("ALT+F4"));
    EXPECT_EQ(PortalHotKeys::trigger(999, ctrl), std::nullopt);
}

TEST_F(PortalHotKeysTest, OneSessionBindsBothGrabsAndAPressComesBackAsItsSlotWithItsToken)
{
    // Both grabs answer registered before the portal has been asked. No events are processed
    // between them, so they end up in one BindShortcuts call with two entries.
    EXPECT_EQ(hotKeys->grab(1, keyK, ctrl | alt).outcome, HotKeyBackend::Grab::Outcome::registered);
    EXPECT_EQ(hotKeys->grab(2, keySpace, super | shift).outcome, HotKeyBackend::Grab::Outcome::registered);
    ASSERT_TRUE(test::waitUntil([&] { return fake.binds.size() == 1; }));
    ASSERT_EQ(fake.binds[0].size(), 2u);
    EXPECT_EQ(fake.binds[0][0].trigger, QStringLiteral("CTRL+ALT+k"));
    EXPECT_EQ(fake.binds[0][0].description, QStringLiteral("Shortcut 1"));
    EXPECT_EQ(fake.binds[0][1].trigger, QStringLiteral("SHIFT+LOGO+space"));

    // A press of another session, or of an id never offered, is nobody's.
    fake.press(portal, portalPath + "/session/other/keldra1", fake.binds[0][0].id);
    fake.press(portal, fake.session, QStringLiteral("slot-7"));
    fake.press(portal, fake.session, fake.binds[0][1].id);
    // A portal that knows the press's activation token passes it on; the portal's time is no X time.
    fake.press(portal, fake.session, fake.binds[0][0].id, {{QStringLiteral("activation_token"), QStringLiteral("tok-7_a.b")}});
    // Messages from one sender arrive in the order they were sent, so once the last two presses
    // are here, the two foreign ones have been dealt with too. Had one been accepted, it would
    // stand in the list.
    ASSERT_TRUE(test::waitUntil([&] { return presses.size() == 2; }));
    // The time stays 0 although the signal carried 1234; only the token is taken over, and a press
    // without one stays empty.
    EXPECT_EQ(presses, (std::vector<std::pair<quint32, HotKeyPress>>{{2, {}}, {1, {0, QStringLiteral("tok-7_a.b")}}}));
    EXPECT_TRUE(refused.empty());

    // A change closes that session and binds what is left in a new one.
    const QString first = fake.session;
    hotKeys->release(1);
    ASSERT_TRUE(test::waitUntil([&] { return fake.binds.size() == 2; }));
    EXPECT_EQ(fake.closed, std::vector<QString>{first});
    ASSERT_EQ(fake.binds[1].size(), 1u);
    EXPECT_EQ(fake.binds[1][0].trigger, QStringLiteral("SHIFT+LOGO+space"));
    EXPECT_NE(fake.session, first);
}

TEST_F(PortalHotKeysTest, WhatThePortalLeavesOutOrRefusesIsRefusedLate)
{
    // Slot 1 is bound and slot 2 is missing from the answer, so only 2 is reported, after both
    // grabs have returned.
    fake.refuseIds = {QStringLiteral("slot-2")};
    hotKeys->grab(1, keyK, ctrl | alt);
    hotKeys->grab(2, keySpace, super | shift);
    ASSERT_TRUE(test::waitUntil([&] { return !refused.empty(); }));
    EXPECT_EQ(refused, std::vector<quint32>{2});

    // The user cancels the next binding: every shortcut offered in it is refused, and a refused one
    // is not offered again.
    fake.bindResponse = 1;
    // Slot 2 is already out, so this binding offers 1 and 3. The cancel covers the whole set, so
    // slot 1 is lost as well although it was bound before, and the list grows from 2 to 2, 1, 3.
    hotKeys->grab(3, keyF4, alt);
    ASSERT_TRUE(test::waitUntil([&] { return refused.size() == 3; }));
    EXPECT_EQ(refused, (std::vector<quint32>{2, 1, 3}));
    fake.bindResponse = 0;
    // A new grab puts slot 1 back on offer. Slot 3 stays out after its refusal, so the third
    // binding holds one entry.
    hotKeys->grab(1, keyK, ctrl | alt);
    ASSERT_TRUE(test::waitUntil([&] { return fake.binds.size() == 3; }));
    ASSERT_EQ(fake.binds[2].size(), 1u);
    EXPECT_EQ(fake.binds[2][0].id, QStringLiteral("slot-1"));
}

TEST_F(PortalHotKeysTest, WithoutAPortalEveryGrabIsRefusedLate)
{
    // The service goes away only after connect() has succeeded, so the refusal has to come from
    // the failing call and reach the program through refusedLate.
    portal.unregisterService(portalService);
    hotKeys->grab(1, keyK, ctrl | alt);
    ASSERT_TRUE(test::waitUntil([&] { return !refused.empty(); }));
    EXPECT_EQ(refused, std::vector<quint32>{1});
    EXPECT_TRUE(fake.binds.empty());
}

} // namespace
} // namespace keldra::portal_test
