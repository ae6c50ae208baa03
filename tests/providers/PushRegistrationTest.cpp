/*
 * Follows push messages through their whole path: a device token is registered with the backend, a
 * push arrives over the channel, a desktop notification is shown, and its click becomes a route
 * that opens something. PushRegistration is one shared object for the process, so the fixture has
 * to undo what a test sets on it. Routes go to hooks when these are set and are held otherwise,
 * and a push for an account goes through the account switch first. Tests with real notifications
 * start a private bus and are skipped where that is not possible. Much of the work ends after the
 * call that began it, hence the frequent waitUntil.
 */
#include "api/catalog/DigestEndpoints.h"
#include "api/catalog/PushEndpoints.h"
#include "core/DigestLink.h"
#include "devserver/DevServer.h"
#include "providers/InstallationToken.h"
#include "providers/PushChannel.h"
#include "providers/PushRegistration.h"
#include "support/FileModes.h"
#include "support/PrivateNotificationBus.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/SplitRemoteLog.h"
#include "support/TestBackend.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace keldra;
using namespace keldra::test;

namespace {

using Route = PushRegistration::Route;
using Kind = PushRegistration::Route::Kind;

const std::string registerPath = "/api/private/providers/apn/register";

struct RecordedEntry {
    RemoteLog::Level level;
    QString message;
    QMap<QString, QString> fields;
};

// Collects log entries in memory, because for held and refused pushes the log is part of the
// behaviour under test. The third argument is left out of the record.
class RecordingLog final : public SplitRemoteLog {
public:
    void fielded(Level level, const QString& message, const QString&, const QMap<QString, QString>& fields) override
    {
        entries.push_back({level, message, fields});
    }
    std::vector<RecordedEntry> entries;
};

// These three helpers fill a route's fields in order: kind, identifier, thread link, digest link.
// Fields that do not belong to the kind stay empty, which matters because the tests compare whole
// routes.
Route importRoute(const char* id)
{
    return {Kind::importDraft, QString::fromLatin1(id), {}, {}};
}

Route threadRoute(const char* id, bool play = false)
{
    return {Kind::thread, {}, ThreadLink{QString::fromLatin1(id), play}, {}};
}

Route digestRoute(const char* date, bool listen)
{
    return {Kind::digest, {}, {}, DigestLink{QString::fromLatin1(date), listen}};
}

// The process-wide registration, put back to a fresh run's state around each test.
class PushRegistrationTest : public ::testing::Test {
protected:
    PushRegistrationTest()
    {
        RemoteLog::install(log);
        // Keeps the token in a temporary folder, so the tests neither read nor replace the one of
        // the user running them.
        push.installationTokenPath = folder.filePath(QStringLiteral("push-installation-token"));
    }
    ~PushRegistrationTest() override
    {
        // The channel is stopped first, while its client is still there. The hooks cleared after
        // it hold references to variables of the finished test body, so a late push must not reach
        // them.
        push.channel().stop();
        push.apiClient.reset();
        push.pendingToken.reset();
        push.sentToken.reset();
        push.showHome = {};
        push.openThread = {};
        push.pendingThread.reset();
        push.openDraft = {};
        push.pendingDraftId.reset();
        push.openImport = {};
        push.pendingImportId.reset();
        push.switchAccount = {};
        push.pendingAccountTap.reset();
        RemoteLog::install(nullptr);
        // The pending digest link lives outside the registration and is emptied by taking it.
        DigestLink::takePending();
    }

    PushRegistration& push = PushRegistration::shared();
    std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>();
    QTemporaryDir folder;
};

TEST(PushRouteTest, TheFirstRuleThatAppliesChoosesTheRoute)
{
    const QString thread = QStringLiteral("ai.keldraapp.mac://threads/t7?play=briefing");
    const QString digest = QStringLiteral("ai.keldraapp.mac://digest/2025-03-04?listen=1");
    const QString quietDigest = QStringLiteral("ai.keldraapp.mac://digest/2025-03-04");
    // An import wins over a thread, and a thread address wins over a digest date. A value has to
    // be a string to count for an import, and an empty import id falls through too; a thread id
    // counts even when empty. For a digest, listening comes from the LISTEN action or from the
    // address, while a separate digest date sets the day: date 2025-03-05 with an address for
    // 2025-03-04?listen=1 gives the 5th, listening.
    const struct {
        const char* name;
        QVariantMap userInfo;
        const char* action;
        Route route;
    } cases[] = {
        {"import before thread", {{"importId", "i1"}, {"threadId", "t1"}}, "default", importRoute("i1")},
        {"empty import falls through", {{"importId", ""}, {"assetId", "a1"}}, "default", {Kind::draft, "a1", {}, {}}},
        {"number import falls through", {{"importId", 4}, {"threadId", ""}}, "default", threadRoute("")},
        {"thread address before digest date", {{"url", thread}, {"digestDate", "2025-03-04"}}, "default", threadRoute("t7", true)},
        {"listen action over the address", {{"url", quietDigest}}, "LISTEN", digestRoute("2025-03-04", true)},
        {"plain tap keeps the address's listen", {{"url", digest}}, "default", digestRoute("2025-03-04", true)},
        {"digest date alone", {{"digestDate", "2025-03-05"}}, "default", digestRoute("2025-03-05", false)},
        {"digest date with the address's listen", {{"digestDate", "2025-03-05"}, {"url", digest}}, "default", digestRoute("2025-03-05", true)},
        {"nothing to open", {{"url", "https://example.com/x"}}, "default", {}},
        {"empty payload", {}, "default", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PushRegistration::route(c.userInfo, QString::fromLatin1(c.action)), c.route) << c.name;
}

TEST(PushRouteTest, ATapCarriesSortedKeysAndItsAccount)
{
    const auto tap = PushRegistration::tap({{"threadId", "t"}, {"accountUserId", ""}, {"accountServer", ""}, {"aps", 1}},
                                           QStringLiteral("CAT"), QStringLiteral("default"));
    // The keys come out in sorted order whatever the order in the payload, and carry no values, so
    // the log tells what a push contained without its content.
    EXPECT_EQ(tap.payloadKeys, QStringLiteral("accountServer,accountUserId,aps,threadId"));
    EXPECT_EQ(tap.accountUserId, std::nullopt) << "an empty user id names no account";
    // Equality with an empty string holds for a present but empty value; an absent one would
    // compare unequal.
    EXPECT_EQ(tap.accountServer, QString()) << "an empty server still counts";
}

TEST_F(PushRegistrationTest, RoutesWaitForTheirHooksAndSayHeld)
{
    // No hook is set yet, so the import and the thread are each held in a place of their own and
    // neither displaces the other.
    push.handle(PushRegistration::tap({{"importId", "i1"}}, QStringLiteral("IMPORT_READY"), QStringLiteral("default")));
    push.handle(PushRegistration::tap({{"threadId", "t1"}}, QString(), QStringLiteral("default")));
    EXPECT_EQ(push.pendingImportId, QStringLiteral("i1"));
    EXPECT_EQ(push.pendingThread, (ThreadLink{"t1", false}));
    ASSERT_EQ(log->entries.size(), 2u);
    EXPECT_EQ(log->entries[0].message, QStringLiteral("Push tapped"));
    // The entry says held because no hook could take the route. The import's identifier is left
    // out of the route text.
    EXPECT_EQ(log->entries[0].fields, (QMap<QString, QString>{{"route", "import"}, {"category", "IMPORT_READY"},
                                                              {"appReady", "held"}, {"payloadKeys", "importId"}}));

    std::vector<QString> opened;
    // Setting the hook does not deliver the import held earlier: the list checked below starts
    // with i2, not i1.
    push.openImport = [&](QString id) { opened.push_back(id); };
    push.showHome = [&] { opened.push_back(QStringLiteral("home")); };
    push.handle(PushRegistration::tap({{"importId", "i2"}}, QString(), QStringLiteral("default")));
    push.handle(PushRegistration::tap({{"digestDate", "2025-03-04"}}, QString(), QStringLiteral("LISTEN")));
    push.handle(PushRegistration::tap({}, QString(), QStringLiteral("default")));
    EXPECT_EQ(opened, (std::vector<QString>{"i2", "home"}));
    // A digest goes two ways: home is shown through its hook, and the day with its listen wish
    // waits in DigestLink for whoever takes it.
    EXPECT_EQ(DigestLink::pending(), (DigestLink{"2025-03-04", true}));
    EXPECT_EQ(log->entries.back().level, RemoteLog::Level::error) << "a push that opens nothing";
    EXPECT_EQ(log->entries.back().fields.value("route"), QStringLiteral("none"));
}

TEST_F(PushRegistrationTest, AnotherAccountsPushSwitchesFirst)
{
    std::vector<QString> opened;
    push.openThread = [&](ThreadLink link) { opened.push_back(link.threadId); };
    const auto forB = PushRegistration::tap({{"threadId", "t2"}, {"accountUserId", "user-b"}}, QString(), QStringLiteral("default"));
    push.handle(forB);
    // The whole tap is kept, not just its route, as the account is needed again when it is handled
    // later. The thread hook is set already, yet it is not called before a switch.
    EXPECT_EQ(push.pendingAccountTap, forB) << "held until accounts can be switched";
    EXPECT_TRUE(opened.empty());

    std::vector<QString> switched;
    // Captured by reference, so the test can make the next switch fail without replacing the hook.
    bool canSwitch = true;
    // A coroutine that takes the user id by value, so its frame owns the text for as long as it
    // runs. Its captures live in the stored hook, which has to outlast the call.
    push.switchAccount = [&](QString userId, std::optional<QString>) -> QCoro::Task<bool> {
        switched.push_back(userId);
        co_return canSwitch;
    };
    push.handle(forB);
    // The switch is a coroutine, so the thread may open after handle has returned.
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(switched, (std::vector<QString>{"user-b"}));

    canSwitch = false;
    push.handle(forB);
    ASSERT_TRUE(waitUntil([&] { return switched.size() == 2; }));
    // A refused switch leaves the count at one: the thread is not opened in the account that
    // happens to be current.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(log->entries.back().message, QStringLiteral("Push for an account that cannot be opened now"));
    EXPECT_EQ(log->entries.back().fields, (QMap<QString, QString>{{"route", "thread:t2"}, {"category", ""}}));

    // A category of its own reaches only its handler, account or not.
    std::vector<QString> answers;
    // The handler receives the action name alone. It captures a local list, and the fixture does
    // not clear this map, so the entry is erased at the end of the test.
    push.localCategories[QStringLiteral("REC")] = {{QStringLiteral("REC"), {}}, [&](QString action) { answers.push_back(action); }};
    push.handle(PushRegistration::tap({{"threadId", "t3"}, {"accountUserId", "user-b"}}, QStringLiteral("REC"), QStringLiteral("STOP")));
    EXPECT_EQ(answers, (std::vector<QString>{"STOP"}));
    EXPECT_EQ(switched.size(), 2u);
    push.localCategories.erase(QStringLiteral("REC"));
}

TEST_F(PushRegistrationTest, ATokenIsSentOnceAsLowerCaseHex)
{
    TestBackend backend;
    // The bytes 0A and FF become "0aff": two lower-case digits per byte, with the leading zero
    // kept.
    push.didRegister(QByteArray::fromHex("0aff"));
    EXPECT_EQ(push.pendingToken, QStringLiteral("0aff")) << "waits for a client";

    // The status is 200, but success is false, so the token must count as not sent.
    backend.server().failNext("POST", registerPath, scriptedReply(200, R"({"success":false})"));
    // Configuring with a client sends the waiting token without a further call. After the scripted
    // refusal it stays pending for another try.
    push.configure(backend.sharedClient());
    ASSERT_TRUE(waitUntil([&] { return backend.server().requests("POST", registerPath).size() == 1; }));
    EXPECT_EQ(push.pendingToken, QStringLiteral("0aff"));
    EXPECT_EQ(push.sentToken, std::nullopt);

    runTask(push.registerToken(QStringLiteral("0aff")));
    // The same token is now recorded as sent, so this call makes no request. The total stays at
    // two: the refused attempt and the accepted one.
    runTask(push.registerToken(QStringLiteral("0aff")));
    const auto sent = backend.server().requests("POST", registerPath);
    ASSERT_EQ(sent.size(), 2u);
    const auto body = nlohmann::json::parse(sent[1].body);
    EXPECT_EQ(body["deviceToken"], "0aff");
    EXPECT_EQ(body["platform"], "macos");
    EXPECT_EQ(body["environment"], "production");
    EXPECT_FALSE(body["deviceName"].get<std::string>().empty());
    EXPECT_EQ(push.sentToken, QStringLiteral("0aff"));
    EXPECT_EQ(push.pendingToken, std::nullopt);
}

TEST_F(PushRegistrationTest, APushBecomesANotificationWhoseClickOpensIt)
{
    PrivateNotificationBus bus;
    if (!bus.start())
        GTEST_SKIP() << "needs dbus-daemon";
    // Talks to the private bus rather than the desktop's own, so the notifications can be
    // inspected and clicked from here.
    UserNotificationCenter center(*bus.clientBus);
    push.installDelegate(&center);
    TestBackend backend;
    std::vector<QString> opened;
    push.openImport = [&](QString id) { opened.push_back(id); };
    push.configure(backend.sharedClient());
    runTask(push.requestAuthorization());
    // A push can reach this device once the backend knows its token, so the test waits for that
    // before sending one.
    ASSERT_TRUE(waitUntil([&] { return push.sentToken.has_value(); }));
    EXPECT_EQ(push.sentToken->size(), 64);

    backend.server().sendPush("demo-user", {{"title", "Your import is ready"}, {"body", "Notes <b>&</b> more"},
                                            {"category", "IMPORT_READY"}, {"userInfo", {{"importId", "imp-1"}}}});
    ASSERT_TRUE(waitUntil([&] { return bus.server->callsNamed("Notify") == 1; }));
    const QDBusMessage notify = bus.server->calls.back();
    // In a desktop notification call, argument 3 is the summary, 4 the body and 5 the list of
    // actions.
    EXPECT_EQ(notify.arguments().value(3).toString(), QStringLiteral("Your import is ready"));
    EXPECT_EQ(notify.arguments().value(4).toString(), QStringLiteral("Notes &lt;b&gt;&amp;&lt;/b&gt; more"))
        << "the server reads markup in a body";

    // Number 1 is the identifier of the first notification on this bus, and "default" is the
    // action reported for a click on the notification itself.
    bus.server->invoke(1, QStringLiteral("default"));
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, (std::vector<QString>{"imp-1"}));
    // The payload is kept from showing until the click and then let go, so handled notifications
    // do not pile up.
    EXPECT_EQ(push.shownPayloadCount(), 0u);

    // A notification dismissed without a click takes its payload with it.
    backend.server().sendPush("demo-user", {{"title", "Another import"}, {"body", "Ready"},
                                            {"category", "IMPORT_READY"}, {"userInfo", {{"importId", "imp-2"}}}});
    // Waits until the second payload is held; otherwise the count of zero tested next could be
    // true before the notification was even made.
    ASSERT_TRUE(waitUntil([&] { return push.shownPayloadCount() == 1; }));
    // Sent again until the center has heard the server's id for it.
    ASSERT_TRUE(waitUntil([&] {
        bus.server->close(2);
        return push.shownPayloadCount() == 0;
    }));
    // Still one: closing a notification frees its payload without opening the import.
    EXPECT_EQ(opened.size(), 1u);
}

// New mail on a Thread is pushed naming the Thread and its account; the click switches to that
// account before the Thread opens.
TEST_F(PushRegistrationTest, NewMailOnAThreadIsPushedAndItsClickOpensTheThreadInItsAccount)
{
    PrivateNotificationBus bus;
    if (!bus.start())
        GTEST_SKIP() << "needs dbus-daemon";
    UserNotificationCenter center(*bus.clientBus);
    push.installDelegate(&center);
    TestBackend backend;
    backend.server().seedDemoShapes();
    // Both hooks write to one list, so the order of switching and opening can be checked and not
    // just that both took place.
    std::vector<std::string> steps;
    push.openThread = [&](ThreadLink link) { steps.push_back("open:" + link.threadId.toStdString()); };
    push.switchAccount = [&](QString userId, std::optional<QString>) -> QCoro::Task<bool> {
        steps.push_back("switch:" + userId.toStdString());
        co_return true;
    };
    push.configure(backend.sharedClient());
    runTask(push.requestAuthorization());
    ASSERT_TRUE(waitUntil([&] { return push.sentToken.has_value(); }));

    // Placed before the mail that succeeds, so a push wrongly sent for the missing Thread would
    // show up in the counts that follow.
    EXPECT_FALSE(backend.server().addThreadMail("thr-missing", "Re: x", "y"));
    ASSERT_TRUE(backend.server().addThreadMail("thr-seed-0001", "Re: Pricing", "New numbers attached."));
    ASSERT_TRUE(waitUntil([&] { return bus.server->callsNamed("Notify") == 1; }));
    EXPECT_EQ(bus.server->calls.back().arguments().value(3).toString(), QStringLiteral("Re: Pricing"));
    EXPECT_EQ(bus.server->calls.back().arguments().value(4).toString(), QStringLiteral("New numbers attached."));

    bus.server->invoke(1, QStringLiteral("default"));
    // Waits for both steps, since opening follows only after the switch has finished.
    ASSERT_TRUE(waitUntil([&] { return steps.size() == 2; }));
    EXPECT_EQ(steps, (std::vector<std::string>{"switch:demo-user", "open:thr-seed-0001"}));
    EXPECT_EQ(bus.server->callsNamed("Notify"), 1u) << "mail on a Thread the user lacks pushes nothing";
}

TEST_F(PushRegistrationTest, TheDaysDigestIsPushedAndItsListenOpensIt)
{
    PrivateNotificationBus bus;
    if (!bus.start())
        GTEST_SKIP() << "needs dbus-daemon";
    UserNotificationCenter center(*bus.clientBus);
    push.installDelegate(&center);
    TestBackend backend;
    int homes = 0;
    push.showHome = [&] { ++homes; };
    push.configure(backend.sharedClient());
    runTask(push.requestAuthorization());
    ASSERT_TRUE(waitUntil([&] { return push.sentToken.has_value(); }));
    // Accepts the switch whatever the account, so a tap that names one goes on to the digest
    // instead of being held.
    push.switchAccount = [](QString, std::optional<QString>) -> QCoro::Task<bool> { co_return true; };

    // Fetching the digest is what makes the backend push it. The same request is made again below
    // to show that it does not push twice.
    runTask(DigestEndpoints(backend.client()).dailyDigest(std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return bus.server->callsNamed("Notify") == 1; }));
    EXPECT_EQ(bus.server->calls.back().arguments().value(3).toString(), QStringLiteral("Your daily digest is ready"));
    // The list holds pairs of key and label: a click on the notification itself with an empty
    // label, then the Listen button.
    EXPECT_EQ(bus.server->calls.back().arguments().value(5).toStringList(), (QStringList{"default", "", "LISTEN", "Listen"}));
    runTask(DigestEndpoints(backend.client()).dailyDigest(std::nullopt));

    bus.server->invoke(1, QStringLiteral("LISTEN"));
    // Home opens once, and the digest is left pending with its listen wish set by the button,
    // since the action is LISTEN and not a plain click.
    ASSERT_TRUE(waitUntil([&] { return homes == 1; }));
    ASSERT_TRUE(DigestLink::pending());
    EXPECT_TRUE(DigestLink::pending()->listen);
    EXPECT_EQ(bus.server->callsNamed("Notify"), 1u) << "a day's digest is told once";
}

TEST_F(PushRegistrationTest, TheChannelStopsForADeviceTheBackendDoesNotKnow)
{
    TestBackend backend;
    // A channel of its own, apart from the shared registration's. Its handler ignores events, as
    // nothing but the running state is looked at.
    PushChannel channel([](const PushEvent&) {});
    channel.start(backend.sharedClient(), QStringLiteral("never-registered"));
    // Nothing here calls stop: the channel has to end by itself when the backend refuses the
    // device, rather than trying again without end.
    ASSERT_TRUE(waitUntil([&] { return !channel.isRunning(); }));
}

TEST(InstallationTokenTest, MadeOnceAndReadableOnlyByTheUser)
{
    QTemporaryDir folder;
    // The data folder does not exist yet, so loading has to create it along with the token.
    const QString path = folder.filePath(QStringLiteral("data/push-installation-token"));
    const auto made = InstallationToken::load(path);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->size(), InstallationToken::size);
    // Read and write for the owner and nothing for group or others.
    EXPECT_EQ(modeOf(path), 0600);
    // The second load reads the stored token back. A fresh one at each start would make the
    // backend see a new device.
    EXPECT_EQ(InstallationToken::load(path), made);

    QFile broken(path);
    // Truncating leaves just the five bytes written next, which is not the expected size.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("short");
    // Closed before loading, so the bytes have reached the file and are not still in the buffer.
    broken.close();
    // A stored token of the wrong length is replaced by a new one instead of being returned or
    // reported as a failure.
    const auto remade = InstallationToken::load(path);
    ASSERT_TRUE(remade);
    EXPECT_EQ(remade->size(), InstallationToken::size);
    EXPECT_NE(remade, made);
}

} // namespace
