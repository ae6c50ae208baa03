/*
 * Runs a listening SingleInstance in the test's own process, sends it messages through handOff(),
 * as raw socket bytes and from the built program, and compares what it announced, answered and
 * logged. A message is one frame: a four-byte length, then lines of text. An accepted one is
 * answered with "ok", a refused one by closing the connection without an answer. The socket's path
 * follows from XDG_RUNTIME_DIR and TMPDIR, which the fixture replaces, so these must be set before
 * any start. Where both ends share the test's thread, a wait has to keep the event loop turning.
 */
#include "platform/SingleInstance.h"

#include "support/OutputCapture.h"
#include "support/RunTask.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace keldra {
namespace {

using test::OutputCapture;
using test::runTask;
using test::waitUntil;

// Must stay a part of callbackURL's text, and of the ignored links below: the log checks search
// for this piece, and would pass without proving anything if the links no longer held it.
const QString secretCode = QStringLiteral("c0de-SECRET");
const WrittenURL callbackURL(QStringLiteral("ai.keldraapp.mac://oauth/callback?code=c0de-SECRET&state=st4te"));

// What the running side announced.
struct Received {
    QList<WrittenURL> urls;
    int reopens = 0;
    QStringList shortcuts;
    // Grows together with shortcuts, so the same index means the same press. A press without a
    // token adds an empty string here.
    QStringList activationTokens;

    // The connections hold this object's address, so it has to stay where it was built while the
    // instance can still announce something. Signals sent before it exists are not counted.
    explicit Received(SingleInstance& instance)
    {
        QObject::connect(&instance, &SingleInstance::shortcutReceived, [this](const QString& slot, const QString& token) {
            shortcuts.append(slot);
            activationTokens.append(token);
        });
        QObject::connect(&instance, &SingleInstance::urlReceived, [this](const WrittenURL& url) { urls.append(url); });
        QObject::connect(&instance, &SingleInstance::reopenRequested, [this] { ++reopens; });
    }
};

QByteArray lengthHeader(quint32 length)
{
    // The bytes may start uninitialized because the next call writes all four of them. A length of
    // 8 becomes 00 00 00 08.
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian(length, header.data());
    return header;
}

// The length counts the payload alone, not its own four bytes: "reopen" goes out as 00 00 00 06
// and six letters, ten bytes in all.
QByteArray framed(const QByteArray& payload)
{
    return lengthHeader(quint32(payload.size())) + payload;
}

// Sends raw bytes as a client and returns everything the running side wrote before it closed.
QByteArray exchange(const QByteArray& bytes)
{
    QLocalSocket socket;
    socket.connectToServer(SingleInstance::serverName().value());
    EXPECT_TRUE(socket.waitForConnected(2000));
    QByteArray reply;
    QObject::connect(&socket, &QLocalSocket::readyRead, [&] { reply += socket.readAll(); });
    socket.write(bytes);
    // The close ends the exchange, not the answer, so a refused message yields an empty array
    // instead of a wait for bytes that never come. The running side is served by this same event
    // loop, so a blocking wait here would keep it from reading.
    EXPECT_TRUE(waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    return reply + socket.readAll();
}

// A socket file with nobody behind it, as a crashed instance leaves it.
void leaveStaleSocket(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, because the copy below takes the terminating zero along. A failed ASSERT
    // leaves only this helper and the calling test goes on, which is why that test checks for the
    // file itself.
    ASSERT_LT(size_t(encoded.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()) + 1);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(descriptor, 0);
    // Binding creates the socket file, and closing the descriptor does not remove it. As nothing
    // ever listened on it, a later connection attempt is refused although the file exists.
    ASSERT_EQ(::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(descriptor);
}

bool anyLineContains(const QStringList& lines, const QString& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(text); });
}

// Every test gets its own runtime and temporary folders.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime_.isValid() && temporary_.isValid());
        // Saved before the first change. If the folders could not be made, the assertion above has
        // already ended SetUp, the list is empty and TearDown changes nothing.
        saved_ = {{"XDG_RUNTIME_DIR", qgetenv("XDG_RUNTIME_DIR")}, {"TMPDIR", qgetenv("TMPDIR")}};
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        qputenv("TMPDIR", temporary_.path().toUtf8());
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved_) {
            // qgetenv gives a null array for a variable that was not set and an empty one for a
            // variable set to nothing, so both states come back as they were.
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    // Both folders are made when the fixture is constructed, before SetUp changes TMPDIR, so
    // neither lies inside the other.
    QTemporaryDir runtime_;
    QTemporaryDir temporary_;
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsMessageToTheRunningOne)
{
    struct Case {
        const char* name;
        SingleInstance::Message message;
        QList<WrittenURL> delivered;
        int reopens;
    };
    const WrittenURL webLink(QStringLiteral("https://example.com/cb?code=c0de-SECRET"));
    const WrittenURL otherScheme(QStringLiteral("other-app://oauth/callback?code=c0de-SECRET"));
    const WrittenURL chatLink(QStringLiteral("ai.keldraapp.mac://chat/abc"));
    // The routes compare these pieces as written, so they arrive as written.
    const WrittenURL capitals(QStringLiteral("AI.KeldraApp.Mac://Digest/2025-03-14"));
    // A message with neither links nor a shortcut is a reopen. Links that are ignored still count
    // as handed over: handOff() returns true, and the message does not turn into a reopen, hence
    // the 0 in those rows.
    const Case cases[] = {
        {"sign-in callback", {{callbackURL}}, {callbackURL}, 0},
        {"reopen", {}, {}, 1},
        {"shortcut", {{}, QStringLiteral("create")}, {}, 0},
        {"shortcut with its activation token", {{}, QStringLiteral("search"), QStringLiteral("kwin-42_ab.c")}, {}, 0},
        {"web link is ignored", {{webLink}}, {}, 0},
        {"other scheme is ignored", {{otherScheme}}, {}, 0},
        {"only the program's links of several", {{webLink, callbackURL, otherScheme, chatLink}}, {callbackURL, chatLink}, 0},
        {"capitals as written", {{capitals}}, {capitals}, 0},
    };
    for (const Case& c : cases) {
        // Made anew for each case and gone at its end, so the next case can listen on the same
        // path and its counts start from nothing.
        SingleInstance running;
        ASSERT_EQ(running.start(), SingleInstance::Start::listening) << c.name;
        Received received(running);
        SingleInstance later;
        ASSERT_EQ(later.start(), SingleInstance::Start::anotherInstanceRuns) << c.name;
        EXPECT_FALSE(later.isListening()) << c.name;

        OutputCapture output;
        EXPECT_TRUE(runTask(SingleInstance::handOff(c.message))) << c.name;
        EXPECT_EQ(received.urls, c.delivered) << c.name;
        EXPECT_EQ(received.reopens, c.reopens) << c.name;
        EXPECT_EQ(received.shortcuts, c.message.shortcut ? QStringList{*c.message.shortcut} : QStringList{}) << c.name;
        EXPECT_EQ(received.activationTokens, c.message.shortcut ? QStringList{c.message.activationToken} : QStringList{})
            << c.name;
        // An empty token is left out because every line contains the empty string, so the check
        // would fail at the first logged line.
        EXPECT_FALSE(!c.message.activationToken.isEmpty() && anyLineContains(output.lines(), c.message.activationToken))
            << c.name;
        EXPECT_FALSE(anyLineContains(output.lines(), secretCode)) << c.name;
        EXPECT_FALSE(anyLineContains(output.lines(), QStringLiteral("example.com"))) << c.name;
        // Fewer links delivered than sent means that at least one was ignored. That has to leave a
        // line in the log, while the checks above keep the link's code and host out of it.
        if (c.delivered.size() < c.message.urls.size()) {
            EXPECT_FALSE(output.linesStartingWith(QStringLiteral("[SingleInstance] Ignored")).isEmpty()) << c.name;
        }
    }
}

TEST_F(SingleInstanceTest, DropsBadMessagesAndKeepsServing)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QByteArray reply;
    };
    QByteArray tooManyURLs;
    // Runs up to and including maxURLs, which gives one address more than allowed. Line endings
    // stand only between the addresses, so the frame is not refused for a trailing one, which has
    // its own case.
    for (qsizetype i = 0; i <= SingleInstance::maxURLs; ++i)
        tooManyURLs += (i ? "\n" : "") + QByteArray("open ai.keldraapp.mac://chat/") + QByteArray::number(i);
    // An empty reply means refused. Some rows differ from a good message in one point only: "bytes
    // past the frame" announces 6 bytes and sends 7, and "longer than allowed" announces one byte
    // over the limit but sends just five.
    const Case cases[] = {
        {"well formed", framed("open ai.keldraapp.mac://chat/abc"), "ok"},
        {"empty message", lengthHeader(0), ""},
        {"longer than allowed", lengthHeader(quint32(SingleInstance::maxMessageSize) + 1) + "open ", ""},
        {"unknown command", framed("launch ai.keldraapp.mac://chat/abc"), ""},
        {"reopen with more", framed("reopen\nopen ai.keldraapp.mac://chat/abc"), ""},
        {"empty address", framed("open "), ""},
        {"not an address", framed("open ai.keldraapp.mac://chat/a b"), ""},
        {"not UTF-8", framed("open ai.keldraapp.mac://chat/\xff"), ""},
        {"trailing line ending", framed("open ai.keldraapp.mac://chat/abc\n"), ""},
        {"too many addresses", framed(tooManyURLs), ""},
        {"bytes past the frame", framed("reopen") + "x", ""},
        {"unknown shortcut", framed("shortcut delete"), ""},
        {"shortcut with more", framed("shortcut search\nopen ai.keldraapp.mac://chat/abc"), ""},
        {"shortcut with a token", framed("shortcut create\nactivation-token t-1"), "ok"},
        {"token with a space", framed("shortcut search\nactivation-token t 1"), ""},
        {"empty token", framed("shortcut search\nactivation-token "), ""},
        {"token twice", framed("shortcut search\nactivation-token t-1\nactivation-token t-2"), ""},
        {"token without a shortcut", framed("activation-token t-1"), ""},
    };
    SingleInstance running;
    ASSERT_EQ(running.start(), SingleInstance::Start::listening);
    Received received(running);
    // One instance takes all the cases in turn, so a dropped connection must not keep it from
    // serving the next.
    for (const Case& c : cases) {
        OutputCapture output;
        EXPECT_EQ(exchange(c.bytes), c.reply) << c.name;
        if (c.reply.isEmpty()) {
            EXPECT_FALSE(output.linesStartingWith(QStringLiteral("[SingleInstance] Dropped")).isEmpty()) << c.name;
        }
    }
    // Several refused frames also hold a well-formed link, such as the one after "reopen". Only
    // the first case's link may arrive: a message counts as a whole or not at all.
    EXPECT_EQ(received.urls, QList<WrittenURL>{QStringLiteral("ai.keldraapp.mac://chat/abc")});
    EXPECT_EQ(received.reopens, 0);
    EXPECT_TRUE(runTask(SingleInstance::handOff({{callbackURL}})));
    EXPECT_EQ(received.urls.size(), 2);
}

// A running instance from before activation tokens refuses the token's line as a malformed message.
TEST_F(SingleInstanceTest, AnOlderRunningInstanceGetsThePressWithoutTheToken)
{
    QLocalServer older;
    ASSERT_TRUE(older.listen(SingleInstance::serverName().value()));
    QByteArrayList payloads;
    QObject::connect(&older, &QLocalServer::newConnection, [&] {
        QLocalSocket* socket = older.nextPendingConnection();
        // The socket pointer is captured by value, since the outer lambda's local is gone by the
        // time data arrives. The server and the list live as long as the test.
        QObject::connect(socket, &QLocalSocket::readyRead, [&, socket] {
            // readyRead may come with part of a frame. peek leaves the bytes in place, so the next
            // signal can judge the length again, and nothing is taken until the four header bytes
            // and the whole payload are there.
            if (socket->bytesAvailable() < 4 ||
                socket->bytesAvailable() < 4 + qFromBigEndian<quint32>(socket->peek(4).constData()))
                return;
            payloads.append(socket->readAll().mid(4));
            if (payloads.last() == "shortcut search")
                socket->write("ok");
            else
                socket->abort();
        });
    });
    EXPECT_TRUE(runTask(SingleInstance::handOff({{}, QStringLiteral("search"), QStringLiteral("tok-1")})));
    // Two payloads in this order show that the full message is tried first and that the refusal
    // leads to one more attempt, on a new connection, without the token line.
    EXPECT_EQ(payloads, (QByteArrayList{"shortcut search\nactivation-token tok-1", "shortcut search"}));
}

TEST_F(SingleInstanceTest, DropsAClientThatDoesNotFinishItsMessageInTime)
{
    // Stops at three points: before any byte, after two of the header's four, and after three of
    // eight promised payload bytes.
    const QByteArray partial[] = {QByteArray(), lengthHeader(8).left(2), lengthHeader(8) + "reo"};
    SingleInstance running;
    // Set before start(), and short because every case has to wait it out.
    running.setClientTimeout(std::chrono::milliseconds(20));
    ASSERT_EQ(running.start(), SingleInstance::Start::listening);
    Received received(running);
    for (const QByteArray& bytes : partial) {
        OutputCapture output;
        EXPECT_EQ(exchange(bytes), QByteArray()) << bytes.toHex().constData();
        EXPECT_EQ(output.linesStartingWith(QStringLiteral("[SingleInstance] Dropped a connection: no message in time")).size(), 1)
            << bytes.toHex().constData();
    }
    EXPECT_EQ(received.reopens, 0);
    EXPECT_TRUE(runTask(SingleInstance::handOff({})));
    EXPECT_EQ(received.reopens, 1);
}

// A crash during a start also leaves the start's lock file behind, as an older edition wrote it.
TEST_F(SingleInstanceTest, ReplacesTheSocketOfACrashedInstance)
{
    const QString name = SingleInstance::serverName().value();
    leaveStaleSocket(name);
    // Makes sure there is a leftover to replace; without it the start below would succeed on an
    // empty folder and prove nothing.
    ASSERT_TRUE(QFile::exists(name));
    QFile lock(name + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("4242\nkeldra\nsomehost\n");
    lock.close();

    SingleInstance running;
    ASSERT_EQ(running.start(), SingleInstance::Start::listening);
    EXPECT_FALSE(lock.exists()) << "the lock goes with the start that held it";
    Received received(running);
    EXPECT_TRUE(runTask(SingleInstance::handOff({{callbackURL}})));
    EXPECT_EQ(received.urls, QList<WrittenURL>{callbackURL});

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask 077 keeps the group's and others' bits: 0700 leaves 0, while 0755 would leave 055
    // and fail.
    EXPECT_EQ(info.st_mode & 077, 0u) << "only this user may connect";
}

TEST_F(SingleInstanceTest, KeepsTheSocketInAFolderOnlyThisUserCanEnter)
{
    const QString fallback = temporary_.path() + QStringLiteral("/keldra-") + QString::number(::getuid());
    struct Case {
        const char* name;
        bool runtimeSet;
        mode_t runtimeMode;
        std::optional<mode_t> fallbackMode; // made beforehand, with this mode
        // Empty when neither folder is acceptable; then there is no server name and start() must
        // fail instead of listening somewhere open to others.
        std::optional<QString> folder;
    };
    const Case cases[] = {
        {"runtime folder", true, 0700, std::nullopt, runtime_.path()},
        {"no runtime folder", false, 0700, std::nullopt, fallback},
        {"runtime folder open to others", true, 0755, std::nullopt, fallback},
        {"fallback made private beforehand", false, 0700, 0700, fallback},
        {"fallback open to others", false, 0700, 0755, std::nullopt},
        {"both open to others", true, 0755, 0777, std::nullopt},
    };
    // rmdir removes only an empty folder, so the mkdir below also depends on the previous round's
    // instance having taken its socket away when it was destroyed.
    for (const Case& c : cases) {
        ::rmdir(QFile::encodeName(fallback).constData());
        if (c.fallbackMode) {
            ASSERT_EQ(::mkdir(QFile::encodeName(fallback).constData(), 0700), 0) << c.name;
            // The mode given to mkdir is narrowed by the process's umask, so 0777 might not come
            // out as such; chmod sets it exactly.
            ASSERT_EQ(::chmod(QFile::encodeName(fallback).constData(), *c.fallbackMode), 0) << c.name;
        }
        ASSERT_EQ(::chmod(QFile::encodeName(runtime_.path()).constData(), c.runtimeMode), 0) << c.name;
        if (c.runtimeSet)
            qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        else
            qunsetenv("XDG_RUNTIME_DIR");

        const auto expected = c.folder ? std::optional(*c.folder + QStringLiteral("/keldra.socket")) : std::nullopt;
        EXPECT_EQ(SingleInstance::serverName(), expected) << c.name;
        SingleInstance instance;
        EXPECT_EQ(instance.start(),
                  c.folder ? SingleInstance::Start::listening : SingleInstance::Start::failed)
            << c.name;
    }
    ::chmod(QFile::encodeName(runtime_.path()).constData(), 0700);
}

// A later start of the built program hands its links, or a plain reopen, to the running one.
TEST_F(SingleInstanceTest, TheProgramHandsItsStartOverToTheRunningOne)
{
    SingleInstance instance;
    ASSERT_EQ(instance.start(), SingleInstance::Start::listening);
    Received received(instance);
    for (const bool withLink : {true, false}) {
        QProcess program;
        // The program inherits the fixture's XDG_RUNTIME_DIR and so finds this test's instance,
        // not one the user is running.
        program.start(QStringLiteral(KELDRA_PROGRAM_PATH),
                      withLink ? QStringList{callbackURL.text()} : QStringList{});
        // Waits with events running, because the program exits only after the instance in this
        // process has answered it.
        ASSERT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; }, std::chrono::seconds(30)));
        const QString output = QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << qPrintable(output);
        EXPECT_FALSE(output.contains(secretCode)) << qPrintable(output);
    }
    EXPECT_EQ(received.urls, QList<WrittenURL>{callbackURL});
    EXPECT_EQ(received.reopens, 1);
    for (const auto& [name, exitCode] : {std::pair{"search", 0}, std::pair{"delete", 2}}) {
        QProcess program;
        // The desktop starts its shortcut's command with the activation token of the press.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("gnome-shell/tok-9"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(KELDRA_PROGRAM_PATH), {QStringLiteral("--shortcut"), QString::fromLatin1(name)});
        ASSERT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; }, std::chrono::seconds(30)));
        EXPECT_EQ(program.exitCode(), exitCode) << name;
    }
    // The unknown name "delete" ends the program with code 2 and announces nothing here, so only
    // the press of "search" is listed.
    EXPECT_EQ(received.shortcuts, QStringList{QStringLiteral("search")});
    EXPECT_EQ(received.activationTokens, QStringList{QStringLiteral("gnome-shell/tok-9")});
}

} // namespace
} // namespace keldra
