/*
 * Runs real child processes through ProcessServiceChannel and checks what they are given, what
 * comes back from them and how their end is reported. The process tests write a small Python or
 * shell program into a temporary folder, construct a channel on its path, then write, drain and
 * wait for the exit status. The order of these calls is often the very thing checked: waiting for
 * the exit before reading, or writing before reading, hangs or loses bytes if the channel moves
 * output only when asked. The closing test needs no process and feeds a ServiceChunkStream
 * directly.
 */
#include "codebase/ProcessServiceChannel.h"
#include "codebase/ServiceChannelSupport.h"
#include "codebase/ServiceLaunchError.h"
#include "support/OutputCapture.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace keldra {
namespace {

using test::drainStream;
using test::OutputCapture;
using test::runTask;

class ProcessServiceChannelTest : public ::testing::Test {
protected:
    // A Python program of the test's own, started with its arguments and environment.
    QString script(const QString& name, const QByteArray& body, QFile::Permissions permissions = executable)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The shebang must be the very first bytes, because the kernel takes the interpreter from
        // them. The imports follow so that a body can use them without its own.
        file.write("#!/usr/bin/python3\nimport os, sys, signal, time, json\n" + body);
        file.close();
        file.setPermissions(permissions);
        return path;
    }

    QString shell(const QString& name, const QByteArray& body)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(executable);
        return path;
    }

    // This is also the default argument of script() above, which may name a later member because
    // default arguments see the complete class.
    static constexpr QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Removed with the fixture, which outlives the channels made in the test bodies, so no program
    // disappears under a running channel.
    QTemporaryDir folder;
};

TEST_F(ProcessServiceChannelTest, APathThatNamesNoExecutableFileStartsNothing)
{
    const QString plain = script(QStringLiteral("plain"), "print('ran')\n", QFile::ReadOwner | QFile::WriteOwner);
    // Four ways to have nothing to run: no such file, a file without its execute bit, a directory,
    // and a null path. A directory usually carries execute bits of its own, so those bits alone do
    // not tell it from a program.
    for (const QString& path : {folder.filePath(QStringLiteral("missing")), plain, folder.path(), QString()}) {
        try {
            ProcessServiceChannel channel(path, {}, {});
            ADD_FAILURE() << "started " << path.toStdString();
        } catch (const ServiceLaunchError& error) {
            EXPECT_EQ(error, ServiceLaunchError(ServiceLaunchError::Case::notExecutable)) << path.toStdString();
        }
    }
}

// The child gets only the given environment, default SIGPIPE, an empty mask and no descriptor of
// ours, whatever the program has set for itself.
TEST_F(ProcessServiceChannelTest, TheChildStartsCleanWithOnlyWhatItIsGiven)
{
    // Signal n is bit n - 1 of the masks in /proc, so SIGPIPE, number 13, is bit 12. Four
    // descriptors are expected in the listing: the three standard ones and the one that listdir
    // itself holds open on the directory while reading it.
    const QString path = script(QStringLiteral("world"), R"(
fds = sorted(int(fd) for fd in os.listdir('/proc/self/fd'))
environ = dict(e.split(b'=', 1) for e in open(sys.argv[1] + '.env', 'rb').read().split(b'\0') if e)
masks = dict(line.split(b':') for line in open(sys.argv[1], 'rb').read().splitlines())
print(json.dumps({'args': sys.argv[2:], 'env': {k.decode(): v.decode() for k, v in environ.items()},
                  'pipe': int(masks[b'SigIgn'], 16) & (1 << 12) == 0, 'blocked': int(masks[b'SigBlk'], 16),
                  'extra': len(fds) - 4}))
)");
    // Python ignores SIGPIPE itself: the shell in front reads what it was given.
    const QString dispositions = folder.filePath(QStringLiteral("signals"));
    // `$$` is the shell's own process, so environ shows what the channel passed. grep reports its
    // own masks, which it inherits from the shell. Both tools are named by full path and need no
    // PATH, which the given environment lacks. After the shift, the second copy of the signals
    // path becomes the Python program's argv[1].
    const QString front = shell(QStringLiteral("front"), "/bin/cat /proc/$$/environ > \"$1.env\"\n/bin/grep -E '^Sig(Ign|Blk)' /proc/self/status > \"$1\"\nshift\nexec " + path.toUtf8() + " \"$@\"\n");
    // Opened without O_CLOEXEC, so a plain fork and exec would hand it to the child and make
    // 'extra' 1.
    const int leaked = ::open("/dev/null", O_RDONLY);
    // A child inherits the signal mask of the thread that starts it. SIGUSR1 is therefore blocked
    // just around the construction, and a mask left uncleared would show as a nonzero 'blocked'.
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ::pthread_sigmask(SIG_BLOCK, &usr1, nullptr);
    ProcessServiceChannel channel(front, {dispositions, dispositions, QStringLiteral("service"), QStringLiteral("run a b")},
                                  {{QStringLiteral("KELDRA_ONLY"), QStringLiteral("1 2")}});
    ::pthread_sigmask(SIG_UNBLOCK, &usr1, nullptr);
    ::close(leaked);
    const QJsonObject world = QJsonDocument::fromJson(drainStream(channel.output())).object();
    EXPECT_EQ(world.value("args").toVariant().toStringList(), QStringList({"service", "run a b"}));
    EXPECT_EQ(world.value("env").toObject(), QJsonObject({{"KELDRA_ONLY", "1 2"}}));
    EXPECT_TRUE(world.value("pipe").toBool()) << "SIGPIPE back to its default";
    EXPECT_EQ(world.value("blocked").toInt(), 0);
    // The default of -1 makes a missing key fail here instead of passing as zero.
    EXPECT_EQ(world.value("extra").toInt(-1), 0) << "no descriptor beyond the three pipes";
    EXPECT_EQ(runTask(channel.waitUntilExit()), 0);
    // With a null new action, sigaction only reads the current one. Ignoring SIGPIPE is what turns
    // a write to a closed pipe into an EPIPE error instead of the end of this process.
    struct sigaction ours {};
    ::sigaction(SIGPIPE, nullptr, &ours);
    EXPECT_EQ(ours.sa_handler, SIG_IGN) << "the program itself ignores SIGPIPE";
}

TEST_F(ProcessServiceChannelTest, WritesReachTheChildAndItsExitReachesEveryWaiter)
{
    const QString path = script(QStringLiteral("echo"), R"(
for line in sys.stdin:
    sys.stdout.write('got ' + line)
sys.stdout.flush()
sys.exit(7)
)");
    ProcessServiceChannel channel(path, {}, {});
    // Three waiters are taken before the exit and a fourth after it, so both a pending and an
    // already known status are covered.
    std::vector<QCoro::Task<int>> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.push_back(channel.waitUntilExit());
    channel.write("one\ntwo\n");
    // The script reads until end of file, so without this close it would never exit and the drains
    // below would not end.
    channel.closeInput();
    EXPECT_NO_THROW(channel.closeInput()) << "a second close does nothing";
    EXPECT_THROW(channel.write("three\n"), std::system_error);
    EXPECT_EQ(drainStream(channel.output()), "got one\ngot two\n");
    EXPECT_EQ(drainStream(channel.diagnostics()), "") << "nothing on standard error, and it ends";
    for (auto& waiter : waiters)
        EXPECT_EQ(runTask(std::move(waiter)), 7);
    EXPECT_EQ(runTask(channel.waitUntilExit()), 7) << "after the exit, at once";
}

TEST_F(ProcessServiceChannelTest, OutputLosesNothingHoweverFarBehindItsConsumer)
{
    const QString path = script(QStringLiteral("loud"), R"(
for i in range(50000):
    sys.stdout.write('%09d\n' % i)
)");
    ProcessServiceChannel channel(path, {}, {});
    // Each line is nine digits and a newline, so the child writes 500,000 bytes, far beyond the 64
    // KiB a Linux pipe holds by default. It can exit before anyone takes the output only if the
    // channel keeps reading and storing on its own.
    EXPECT_EQ(runTask(channel.waitUntilExit()), 0) << "the child never waited for its reader";
    const QByteArray all = drainStream(channel.output());
    ASSERT_EQ(all.size(), 50000 * 10);
    EXPECT_TRUE(all.endsWith("000049999\n"));
}

TEST_F(ProcessServiceChannelTest, TheExitComesAfterEverythingTheChildWroteBeforeIt)
{
    const QString path = script(QStringLiteral("last"), R"(
sys.stdout.write('last words\n')
sys.stdout.flush()
sys.exit(5)
)");
    ProcessServiceChannel channel(path, {}, {});
    EXPECT_EQ(runTask(channel.waitUntilExit()), 5);
    // A single take, with no drain that could run the event loop, so the last bytes and the end
    // mark must already be in the stream when the status arrives.
    const auto taken = channel.output().take();
    QByteArray all;
    for (const QByteArray& chunk : taken.chunks)
        all += chunk;
    EXPECT_EQ(all, "last words\n") << "read when the exit is reported, without another turn of the loop";
    EXPECT_TRUE(taken.ended);
}

// A child that echoes its input blocks on its own full output: a write waiting on the output's
// thread must read it meanwhile.
TEST_F(ProcessServiceChannelTest, AWriteLargerThanBothPipesFromTheReadingThreadEnds)
{
    // exec puts cat in the shell's place, so the channel's child is cat itself.
    const QString path = shell(QStringLiteral("echo-all"), "exec cat\n");
    ProcessServiceChannel channel(path, {}, {});
    // cat stops reading once its output pipe is full, and then its input pipe fills as well. With
    // 4 MiB both happen long before the write is done.
    const QByteArray input(4 * 1024 * 1024, 'e');
    channel.write(input);
    channel.closeInput();
    EXPECT_EQ(drainStream(channel.output()).size(), input.size());
    EXPECT_EQ(runTask(channel.waitUntilExit()), 0);
}

// The consumer writes more from inside its handler; what the wait reads meanwhile comes to it
// afterwards, in order, never by calling it inside itself.
TEST_F(ProcessServiceChannelTest, OutputReadWhileTheConsumerWritesWaitsForItsNextTurn)
{
    const QString path = shell(QStringLiteral("echo-all"), "exec cat\n");
    ProcessServiceChannel channel(path, {}, {});
    const QByteArray more(2 * 1024 * 1024, 'm');
    QObject context;
    QEventLoop loop;
    QByteArray all;
    int depth = 0;
    int deepest = 0;
    channel.output().setReadyHandler(&context, [&] {
        // The depth goes up on entry and down on exit, so a handler called again from inside its
        // own write would record 2.
        deepest = std::max(deepest, ++depth);
        const auto taken = channel.output().take();
        for (const QByteArray& chunk : taken.chunks)
            all += chunk;
        // True for one turn only, since `all` just grows; the large write is therefore made once.
        if (all == "start\n")
            channel.write(more);
        // The 6 is the length of "start\n", so the loop quits at 2,097,152 + 6 = 2,097,158 bytes.
        if (all.size() == more.size() + 6)
            loop.quit();
        --depth;
    });
    channel.write("start\n");
    // Bounds a run whose output never completes: the loop then ends after 20 seconds and the
    // comparison of `all` fails.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    // The handler refers to locals declared after the channel, which are destroyed before it.
    // Clearing it keeps a late chunk from calling into them.
    channel.output().setReadyHandler(nullptr, {});
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(all, "start\n" + more);
}

TEST_F(ProcessServiceChannelTest, TheLastOwnerOnAnotherThreadEndsItCleanly)
{
    const QString path = script(QStringLiteral("chatty"), R"(
for i in range(1000):
    sys.stdout.write('%d\n' % i)
    sys.stdout.flush()
time.sleep(60)
)");
    OutputCapture output;
    auto channel = std::make_shared<ProcessServiceChannel>(path, QStringList{}, std::map<QString, QString>{});
    // Taken while the channel exists; the future must still deliver its result after the channel
    // is gone.
    const QFuture<int> exit = channel->exitStatus();
    // The shared pointer is moved into the thread, so its reset destroys the channel there, and
    // join makes sure that is over before the checks.
    std::thread([owner = std::move(channel)]() mutable { owner.reset(); }).join();
    EXPECT_EQ(runTask([](QFuture<int> status) -> QCoro::Task<int> { co_return co_await status; }(exit)), SIGKILL)
        << "every waiter still gets the status";
    // Runs pending deleteLater() calls now, so that a warning they cause still lands in the
    // capture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(output.lines(), QStringList()) << "no notifier touched from the wrong thread";
}

TEST_F(ProcessServiceChannelTest, AWriteToAChildThatHasGoneFailsAndTheProgramRunsOn)
{
    const QString path = script(QStringLiteral("gone"), "sys.exit(3)\n");
    ProcessServiceChannel channel(path, {}, {});
    // Waiting first makes sure that the reading end is closed, so the write cannot succeed into a
    // pipe that still has a reader.
    EXPECT_EQ(runTask(channel.waitUntilExit()), 3);
    try {
        channel.write(QByteArray(1 << 20, 'z'));
        ADD_FAILURE() << "the write succeeded";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), EPIPE);
    }
}

TEST_F(ProcessServiceChannelTest, KillEndsTheChildAndAfterItsReapingSendsNothing)
{
    // With SIGTERM ignored, a status of SIGKILL shows that kill() does not rely on a polite
    // request. It holds even if the signal arrives before Python has run its first line.
    const QString path = script(QStringLiteral("sleeper"), R"(
signal.signal(signal.SIGTERM, signal.SIG_IGN)
print('ready', flush=True)
time.sleep(60)
)");
    ProcessServiceChannel channel(path, {}, {});
    channel.kill();
    EXPECT_EQ(runTask(channel.waitUntilExit()), SIGKILL);
    EXPECT_FALSE(ProcessHandle::open(channel.processIdentifier()).has_value()) << "reaped";
    // Once a child is reaped, its number may belong to another process, so a signal sent by number
    // could hit a stranger.
    channel.kill();
    channel.terminate();
}

TEST(ServiceChunkStreamTest, AStreamWithALimitKeepsOnlyTheNewestWaitingChunks)
{
    // Of 70 chunks fed, 64 stay and the six oldest, "0" to "5", are dropped, which leaves "6" in
    // front. The stream without a limit keeps all 70.
    ServiceChunkStream bounded(64);
    ServiceChunkStream unbounded;
    for (int i = 0; i < 70; ++i) {
        bounded.feed(QByteArray::number(i));
        unbounded.feed(QByteArray::number(i));
    }
    bounded.finish();
    const auto taken = bounded.take();
    ASSERT_EQ(taken.chunks.size(), 64u);
    EXPECT_EQ(taken.chunks.front(), "6");
    EXPECT_EQ(taken.chunks.back(), "69");
    EXPECT_TRUE(taken.ended);
    EXPECT_EQ(unbounded.take().chunks.size(), 70u);
}

} // namespace
} // namespace keldra
