/*
 * Drives a kernel channel from both ends: the test calls the channel and plays the bridge through
 * a fake peer. An execution is started first, its id is read from the request the peer receives,
 * and the answers are written under that id before the task is run to its end. Where a call blocks
 * until the bridge reacts, a thread plays the bridge. The later tests cover connecting, where
 * failed handshakes are tried again until a deadline.
 */
#include "FakeBridgePeer.h"
#include "PosixErrors.h"
#include "support/RunTask.h"

#include <sandcell/KernelChannel.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/un.h>

using namespace sandcell;
using keldra::test::runTask;
using Channel = KernelChannel;
using Code = Channel::ChannelError::Code;
using Kind = Channel::InterruptResult::Kind;

namespace {

// The reply is given as JSON text and becomes the content of an execute_reply on the shell
// channel, tied to the request by its id.
QByteArray replyLine(const QString& id, const char* reply)
{
    return test::FakeBridgePeer::jupyterLine("shell", id, "execute_reply", JSONValue::parse(reply));
}

// An execution needs this message as well as its reply before it is complete.
QByteArray idleLine(const QString& id)
{
    return test::FakeBridgePeer::jupyterLine("iopub", id, "status", JSONValue::Object{{"execution_state", "idle"}});
}

QByteArray streamLine(const QString& id, const char* text)
{
    return test::FakeBridgePeer::jupyterLine("iopub", id, "stream",
                                             JSONValue::Object{{"name", "stdout"}, {"text", text}});
}

// Takes the next line the channel sent, so earlier lines have to be read first. The line must be
// an execute request: the lookups are dereferenced without a check.
QString executedId(test::FakeBridgePeer& peer)
{
    const JSONValue line = JSONValue::parse(peer.readLine());
    const JSONValue* header = (*line["msg"])["header"];
    return *(*header)["msg_id"]->string();
}

// Turns the expected exception into its code. If the task succeeds, the test is marked as failed,
// and the code returned then only satisfies the return type.
Code channelErrorOf(QCoro::Task<Channel::Outcome> task)
{
    try {
        runTask(std::move(task));
    } catch (const Channel::ChannelError& error) {
        return error.code();
    }
    ADD_FAILURE() << "the execution did not fail";
    return Code::busy;
}

// A channel over a fake bridge the test speaks for, with the reasons it was lost.
class KernelChannelTest : public ::testing::Test {
protected:
    test::FakeBridgePeer peer;
    std::shared_ptr<Channel> channel;
    // One entry per call of the owner's callback, so a test can check both the reasons and how
    // often the owner was told.
    std::vector<QString> lost;

    void SetUp() override { open(std::chrono::milliseconds(200)); }

    void open(std::chrono::milliseconds grace)
    {
        // The client connects while it is constructed, so the connection is already queued when
        // the peer accepts on this same thread. Accepting first would block for good.
        channel = std::make_shared<Channel>(std::make_unique<KernelBridgeClient>(peer.path()), grace);
        peer.accept();
        channel->start([this](const QString& reason) { lost.push_back(reason); });
    }
};

} // namespace

TEST_F(KernelChannelTest, CompletesOnReplyAndIdleInEitherOrder)
{
    // QCoro tasks run at once up to their first suspension, so the request is on its way before
    // the task is awaited. That is why its id can be read here.
    auto first = channel->execute("print(1)", false);
    const QString id = executedId(peer);
    // 36 characters is the length of a UUID with hyphens and without braces; the letters must be
    // upper case.
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toUpper());
    EXPECT_TRUE(channel->isBusy());
    // Output under a foreign id must not be collected, so just one row is expected below.
    peer.write(streamLine("EARLIER", "not mine"));
    peer.write(streamLine(id, "1\n"));
    peer.write(replyLine(id, R"({"status":"ok","execution_count":7})"));
    peer.write(idleLine(id));
    const Channel::Outcome outcome = runTask(std::move(first));
    EXPECT_EQ(outcome.status, Channel::Status::ok);
    EXPECT_EQ(outcome.executionCount, 7);
    ASSERT_EQ(outcome.outputs.rows().size(), 1u);
    EXPECT_EQ(outcome.outputs.rows()[0].text, QStringLiteral("1\n"));
    EXPECT_FALSE(outcome.restarted);
    EXPECT_LE(outcome.startedAt, outcome.finishedAt);
    EXPECT_FALSE(channel->isBusy());

    // These cases send idle before the reply, the reverse of the order above. An aborted reply and
    // a KeyboardInterrupt both count as interrupted, other errors as error, and so does a reply
    // with no status at all.
    const struct {
        const char* reply;
        Channel::Status status;
    } cases[] = {
        {R"({"status":"error","ename":"KeyboardInterrupt"})", Channel::Status::interrupted},
        {R"({"status":"aborted"})", Channel::Status::interrupted},
        {R"({"status":"error","ename":"ValueError"})", Channel::Status::error},
        {R"({})", Channel::Status::error},
    };
    for (const auto& c : cases) {
        auto task = channel->execute("x", true);
        const QString next = executedId(peer);
        peer.write(idleLine(next));
        peer.write(replyLine(next, c.reply));
        const Channel::Outcome answered = runTask(std::move(task));
        EXPECT_EQ(answered.status, c.status) << c.reply;
        EXPECT_EQ(answered.executionCount, std::nullopt);
    }
}

TEST_F(KernelChannelTest, RefusesASecondExecutionWhileOneRuns)
{
    auto first = channel->execute("a", false);
    const QString id = executedId(peer);
    // The refusal comes as an exception from the second task and leaves the first one untouched:
    // it still completes with its own reply and idle.
    EXPECT_EQ(channelErrorOf(channel->execute("b", false)), Code::busy);
    peer.write(replyLine(id, R"({"status":"ok"})"));
    peer.write(idleLine(id));
    EXPECT_EQ(runTask(std::move(first)).status, Channel::Status::ok);
}

TEST_F(KernelChannelTest, InterruptStopsTheCodeOrRestartsTheKernel)
{
    // An idle channel sends nothing for an interrupt: the next line the peer reads is already the
    // execute request.
    EXPECT_EQ(runTask(channel->interrupt()), (Channel::InterruptResult{Kind::nothingRunning, {}}));

    auto stops = channel->execute("loop()", false);
    QString id = executedId(peer);
    // The interrupt call blocks this thread until the code has stopped, so the bridge's answer has
    // to come from another one. The thread uses id by reference and is therefore joined before id
    // is assigned again.
    std::thread answer([&] {
        EXPECT_EQ(peer.readLine(), R"({"type":"interrupt"})");
        peer.write(replyLine(id, R"({"status":"error","ename":"KeyboardInterrupt","execution_count":3})"));
        peer.write(idleLine(id));
    });
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(runTask(channel->interrupt()), (Channel::InterruptResult{Kind::stopped, {}}));
    answer.join();
    const Channel::Outcome stopped = runTask(std::move(stops));
    EXPECT_EQ(stopped.status, Channel::Status::interrupted);
    EXPECT_FALSE(stopped.restarted);

    auto stuck = channel->execute("while True: pass", false);
    id = executedId(peer);
    // This bridge reads the interrupt but does not answer it. The channel then asks for a restart
    // by itself, and the restarted message is what ends the execution.
    std::thread restart([&] {
        EXPECT_EQ(peer.readLine(), R"({"type":"interrupt"})");
        EXPECT_EQ(peer.readLine(), R"({"type":"restart"})");
        peer.write(R"({"type":"restarted","seconds":0.5})" "\n");
    });
    EXPECT_EQ(runTask(channel->interrupt()), (Channel::InterruptResult{Kind::restarted, {}}));
    restart.join();
    const Channel::Outcome cut = runTask(std::move(stuck));
    EXPECT_EQ(cut.status, Channel::Status::interrupted);
    EXPECT_TRUE(cut.restarted);
    // No reply ever came, so there is no count. Instead the channel closes the outputs with an
    // error row of its own that says why the code was cut off.
    EXPECT_EQ(cut.executionCount, std::nullopt);
    ASSERT_FALSE(cut.outputs.rows().empty());
    EXPECT_EQ(cut.outputs.rows().back().ename, QStringLiteral("KernelRestarted"));
    EXPECT_EQ(cut.outputs.rows().back().evalue, Channel::restartedText);
}

TEST_F(KernelChannelTest, AFailedRestartLeavesTheChannelAlive)
{
    // A restart hands its failure back as a value, where an execution throws it. The failed
    // restart must not count as a lost kernel: the next execution works and the owner hears
    // nothing.
    auto restarting = channel->restart();
    EXPECT_EQ(peer.readLine(), R"({"type":"restart"})");
    peer.write(R"({"type":"bridge_error","message":"busy elsewhere"})" "\n");
    peer.write(R"({"type":"bridge_error","message":"restart failed: no kernel"})" "\n");
    EXPECT_EQ(runTask(std::move(restarting)), Channel::RestartResult(Channel::ChannelError(Code::kernelDied)));

    auto next = channel->execute("1", false);
    const QString id = executedId(peer);
    peer.write(replyLine(id, R"({"status":"ok"})"));
    peer.write(idleLine(id));
    EXPECT_EQ(runTask(std::move(next)).status, Channel::Status::ok);
    EXPECT_TRUE(lost.empty());
}

TEST_F(KernelChannelTest, ADeadKernelFailsTheExecutionAndEveryLaterOne)
{
    auto running = channel->execute("import os; os._exit(1)", false);
    // The id is not needed, but the request has to be taken off the socket. Otherwise the next
    // readLine would return it in place of the restart.
    executedId(peer);
    peer.write(R"({"type":"kernel_died"})" "\n");
    EXPECT_EQ(channelErrorOf(std::move(running)), Code::kernelDied);
    EXPECT_EQ(lost, std::vector<QString>{QStringLiteral("The Python kernel stopped unexpectedly")});

    // Even a restart that succeeds does not revive the channel: once the kernel has died,
    // executions keep failing with kernelDied.
    auto restarting = channel->restart();
    EXPECT_EQ(peer.readLine(), R"({"type":"restart"})");
    peer.write(R"({"type":"restarted","seconds":1})" "\n");
    EXPECT_EQ(runTask(std::move(restarting)), Channel::RestartResult(1.0));
    EXPECT_EQ(channelErrorOf(channel->execute("1", false)), Code::kernelDied);

    peer.hangUp();
    // No task is left to wait on, so the test polls for the callback. The hang-up is reported as a
    // second, separate reason.
    ASSERT_TRUE(keldra::test::waitUntil([this] { return lost.size() == 2; }));
    EXPECT_EQ(lost.back(), QStringLiteral("The notebook's VM stopped"));
}

TEST_F(KernelChannelTest, ALostConnectionFailsTheExecutionAsClosed)
{
    auto running = channel->execute("1", false);
    executedId(peer);
    peer.hangUp();
    // Losing the connection gives closed, as opposed to the kernelDied of a kernel that reports
    // its own end.
    EXPECT_EQ(channelErrorOf(std::move(running)), Code::closed);
    EXPECT_EQ(lost, std::vector<QString>{QStringLiteral("The notebook's VM stopped")});
}

TEST_F(KernelChannelTest, CloseFailsEveryWaiterWithoutTellingTheOwner)
{
    // Three waiters of different kinds are left open, and the peer answers none of them. The hello
    // has 30 seconds, so the test ends quickly only if close() wakes it.
    auto restarting = channel->restart();
    auto running = channel->execute("1", false);
    auto greeting = channel->hello(std::chrono::seconds(30));
    channel->close();
    // Each waiter fails in its own way: the execution throws, the restart returns the error, and
    // the hello gives 0. Calls made after the close fail the same way.
    EXPECT_EQ(channelErrorOf(std::move(running)), Code::closed);
    EXPECT_EQ(runTask(std::move(restarting)), Channel::RestartResult(Channel::ChannelError(Code::closed)));
    EXPECT_EQ(runTask(std::move(greeting)), 0);
    EXPECT_EQ(channelErrorOf(channel->execute("2", false)), Code::closed);
    EXPECT_EQ(runTask(channel->restart()), Channel::RestartResult(Channel::ChannelError(Code::closed)));
    // Gives a late callback 50 ms to show up before the list is checked; an immediate check could
    // miss it.
    keldra::test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_TRUE(lost.empty());
}

TEST_F(KernelChannelTest, HelloAnswersWithTheVersionOrZeroAfterItsTimeOut)
{
    auto greeting = channel->hello(std::chrono::seconds(30));
    EXPECT_EQ(peer.readLine(), R"({"type":"hello"})");
    peer.write(R"({"type":"hello","protocol":1})" "\n");
    EXPECT_EQ(runTask(std::move(greeting)), 1);
    // This second hello gets no answer, and 0 stands for that just as it does after a close.
    EXPECT_EQ(runTask(channel->hello(std::chrono::milliseconds(50))), 0);
}

TEST(KernelChannelConnect, RetriesABridgeWithoutAGoodHandshakeUntilTheDeadline)
{
    test::FakeBridgePeer peer;
    std::atomic<int> attempts = 0;
    std::atomic<bool> done = false;
    std::thread bridge([&] {
        // The flag is tested again after accept() because the thread may be blocked there when it
        // is set. The connection that wakes it must not count as an attempt.
        while (!done) {
            peer.accept();
            if (done)
                break;
            ++attempts;
            // Protocol 0 is an answer but not a good handshake, so the client has to drop the
            // connection and try again.
            if (peer.readLine() == R"({"type":"hello"})")
                peer.write(R"({"type":"hello","protocol":0})" "\n");
            peer.hangUp();
        }
    });
    const int error = test::errorOf([&] { runTask(Channel::connect(peer.path(), 0.6, std::chrono::milliseconds(100), nullptr)); });
    // The flag is set before the extra connection is made; the other way round the thread could
    // wake, see it unset and wait for a hello that never comes.
    done = true;
    ::close(UnixSockets::connect(peer.path()));
    bridge.join();
    EXPECT_EQ(error, ETIMEDOUT);
    EXPECT_GE(attempts, 3);
}

// A bridge that takes a connection but never says hello holds each attempt only for the
// handshake's own wait, so several attempts fit in the deadline and a later one is answered.
TEST(KernelChannelConnect, GivesUpAHelloWithoutAnswerAndConnectsAgain)
{
    test::FakeBridgePeer peer;
    std::thread bridge([&] {
        std::vector<int> silent;
        for (int attempt = 0; attempt < 3; ++attempt) {
            peer.accept();
            // The descriptor is taken from the peer and kept open, since closing it would be a
            // hang-up and not the silence this test is about.
            silent.push_back(peer.takeConnection());
            EXPECT_EQ(test::FakeBridgePeer::readLineFrom(silent.back()), R"({"type":"hello"})");
        }
        peer.accept();
        EXPECT_EQ(peer.readLine(), R"({"type":"hello"})");
        // The write throws if the client has already left, which would mean that it did not wait
        // for this fourth attempt.
        try {
            peer.write(R"({"type":"hello","protocol":1})" "\n");
        } catch (const std::system_error&) {
            ADD_FAILURE() << "the client had given up";
        }
        for (const int fd : silent)
            ::close(fd);
    });
    int version = 0;
    // Three silent attempts of 100 ms each use about 0.3 of the 10 seconds. If the connect throws,
    // version keeps its 0.
    const int error = test::errorOf([&] { version = runTask(Channel::connect(peer.path(), 10, std::chrono::milliseconds(100), nullptr)).second; });
    // Lets a bridge still waiting for its attempts end.
    for (int attempt = 0; error != 0 && attempt < 4; ++attempt)
        ::close(UnixSockets::connect(peer.path()));
    bridge.join();
    EXPECT_EQ(error, 0);
    EXPECT_EQ(version, 1);
}

// A listener whose queue is full (a bridge whose kernel is not up yet) fails the attempt rather
// than holding the caller, so the connect still ends at its deadline.
TEST(KernelChannelConnect, EndsAtTheDeadlineWhileTheListenerQueueIsFull)
{
    test::FakeBridgePeer peer;
    std::vector<int> queued;
    for (;;) {
        // Non-blocking, so that connect() fails once the queue is full, which ends the loop. A
        // blocking socket would hang here. The descriptors stay open to keep their places in the
        // queue.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address starts out zeroed and one byte less than its size is copied, so the path is
        // always terminated.
        std::strncpy(address.sun_path, peer.path().toUtf8().constData(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            break;
        }
        queued.push_back(fd);
    }
    // Frees the queue if a connect hangs on it, so that a fault fails the test instead of hanging it.
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    bool freed = false;
    std::thread watchdog([&] {
        std::unique_lock held(lock);
        // Returns false only if 30 seconds pass with done still unset. A connect that ends after
        // its half second sets done, and the queue is left alone.
        if (!ended.wait_for(held, std::chrono::seconds(30), [&] { return done; })) {
            freed = true;
            peer.drain();
        }
    });
    const int error = test::errorOf([&] { runTask(Channel::connect(peer.path(), 0.5, std::chrono::milliseconds(100), nullptr)); });
    {
        // Set under the lock, so the change cannot fall between the watchdog's check of done and
        // its wait, where the notification would be lost.
        const std::lock_guard held(lock);
        done = true;
    }
    ended.notify_one();
    // The join has to come before freed is read, as the watchdog writes it.
    watchdog.join();
    EXPECT_FALSE(freed);
    for (const int fd : queued)
        ::close(fd);
    EXPECT_EQ(error, ETIMEDOUT);
}
