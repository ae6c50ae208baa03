/*
 * Runs Python code in a real kernel and checks what KernelChannel reports about it. The fixture
 * starts a bridge process and SetUp connects one channel to it, so each test has a kernel of its
 * own, whose variables last from one run to the next. Tests either run code to its end, or hold
 * the execution's task while they interrupt it. Surviving variables then show whether the kernel
 * was kept or replaced.
 */
#include "GuestBridge.h"
#include "support/RunTask.h"

#include <sandcell/KernelChannel.h>

#include <gtest/gtest.h>

using namespace sandcell;
using keldra::test::runTask;
using Channel = KernelChannel;

namespace {

// Longer than guestStartSeconds, which is 60, so a connect that gives up by its own limit does so
// before this one passes.
constexpr auto guestTaskLimit = std::chrono::seconds(90);

// A channel to a real kernel behind the guest's bridge.
class GuestKernelTest : public ::testing::Test {
protected:
    // Declared before the channel, so that at destruction the fixture's hold on the channel goes
    // before the bridge process is ended.
    test::GuestBridge bridge;
    std::shared_ptr<Channel> channel;
    // The reasons given to the loss callback, in order: a restart must leave it empty, a dead
    // kernel must add exactly one.
    std::vector<QString> lost;

    void SetUp() override
    {
        auto connected = runTask(Channel::connect(bridge.socketPath(), test::guestStartSeconds, std::chrono::milliseconds(1500),
                                                  [this](const QString& reason) { lost.push_back(reason); }),
                                 guestTaskLimit);
        channel = connected.first;
        ASSERT_EQ(connected.second, 1);
    }

    // Waits until the execution is over, so a test that interrupts code calls channel->execute
    // itself and keeps the task.
    Channel::Outcome run(const char* code, bool silent = false)
    {
        return runTask(channel->execute(QString::fromUtf8(code), silent), guestTaskLimit);
    }

    // An interrupt that reaches the kernel before it starts the code is lost, as for any kernel.
    static void letItStart() { keldra::test::waitUntil([] { return false; }, std::chrono::milliseconds(500)); }

    // Joins the text of all rows in order; a row without text adds nothing.
    static QString printed(const Channel::Outcome& outcome)
    {
        QString text;
        for (const OutputRow& row : outcome.outputs.rows())
            text += row.text.value_or(QString());
        return text;
    }
};

} // namespace

TEST_F(GuestKernelTest, RunsCodeWithItsOutputsAndErrors)
{
    // The print gives row 0 and the bare x at the end gives row 1, an execute_result. As printed()
    // yields just "42\n", that second row carries no text.
    const Channel::Outcome printing = run("x = 6 * 7\nprint(x)\nx");
    EXPECT_EQ(printing.status, Channel::Status::ok);
    EXPECT_EQ(printed(printing), QStringLiteral("42\n"));
    ASSERT_EQ(printing.outputs.rows().size(), 2u);
    EXPECT_EQ(printing.outputs.rows()[1].outputType, QStringLiteral("execute_result"));
    EXPECT_EQ(printing.outputs.rows()[1].executionCount, printing.executionCount);

    // A silent run still returns what it printed, and x is still 42 from the run before.
    EXPECT_EQ(printed(run("print('quiet', x)", true)), QStringLiteral("quiet 42\n"));

    const Channel::Outcome failing = run("1 / 0");
    EXPECT_EQ(failing.status, Channel::Status::error);
    ASSERT_FALSE(failing.outputs.rows().empty());
    EXPECT_EQ(failing.outputs.rows().back().ename, QStringLiteral("ZeroDivisionError"));
}

TEST_F(GuestKernelTest, PublishesSQLResultsOverPreparedData)
{
    // The raw literal leaves its backslashes to Python, whose string in turn leaves one level to
    // JSON: \\n becomes \n and then a line feed. The data is thus a header and two CSV rows, with
    // quotes keeping the comma of "Oslo, NO" inside one field.
    const Channel::Outcome prepared = run(
        R"(__import__('keldra')._prepare("{\"cell\":{\"kind\":\"sql\",\"ref\":\"#totals\"},\"data\":[{\"body\":\"city,n\\n\\\"Oslo, NO\\\",2\\nRome,3\\n\",\"hash\":\"h1\",\"id\":\"sales\"}],\"files\":[],\"source\":\"\"}"))",
        true);
    EXPECT_EQ(prepared.status, Channel::Status::ok) << printed(prepared).toStdString();
    // Multiplying turns 2 and 3 into 20 and 30, so ordering by m puts Oslo first. The reference
    // checked below was given in the preparation, not here.
    const Channel::Outcome queried = run(R"(__import__('keldra')._run_sql("SELECT city, n * 10 AS m FROM sales ORDER BY m"))");
    EXPECT_EQ(queried.status, Channel::Status::ok);
    ASSERT_EQ(queried.outputs.results().size(), 1u);
    const PublishedResult& result = queried.outputs.results()[0];
    EXPECT_EQ(result.ref, QStringLiteral("#totals"));
    EXPECT_EQ(result.rowCount, 2);
    EXPECT_EQ(result.previewRows, JSONValue::parse(R"([{"city":"Oslo, NO","m":20},{"city":"Rome","m":30}])"));
    // The table comes through results() alone and leaves no ordinary output row.
    EXPECT_TRUE(queried.outputs.rows().empty());
    EXPECT_EQ(printed(run("k = __import__('keldra'); print(k._table_of('#totals@2').split('@')[0] in k._datasets)", true)),
              QStringLiteral("True\n"));
}

TEST_F(GuestKernelTest, InterruptStopsCodeAndRestartsAKernelThatWillNotStop)
{
    // keep is set before the sleep, so printing it afterwards proves that the interrupted kernel
    // is still the same one.
    auto sleeping = channel->execute("import time\nkeep = 1\ntime.sleep(60)", false);
    letItStart();
    EXPECT_EQ(runTask(channel->interrupt(), guestTaskLimit).kind, Channel::InterruptResult::Kind::stopped);
    EXPECT_EQ(runTask(std::move(sleeping), guestTaskLimit).status, Channel::Status::interrupted);
    EXPECT_EQ(printed(run("print(keep)")), QStringLiteral("1\n"));

    // Swallows each KeyboardInterrupt and sleeps again, so it outlasts the 1500 ms grace given in
    // SetUp and the interrupt has to end in a restart.
    auto stubborn = channel->execute("import time\nwhile True:\n    try:\n        time.sleep(60)\n    except KeyboardInterrupt:\n        pass", false);
    letItStart();
    EXPECT_EQ(runTask(channel->interrupt(), guestTaskLimit).kind, Channel::InterruptResult::Kind::restarted);
    const Channel::Outcome cut = runTask(std::move(stubborn), guestTaskLimit);
    EXPECT_TRUE(cut.restarted);
    // The new kernel has no variables of the old one, hence the NameError.
    EXPECT_EQ(run("keep").outputs.rows().back().ename, QStringLiteral("NameError"));
    EXPECT_TRUE(lost.empty());
}

TEST_F(GuestKernelTest, AKernelThatDiesEndsTheChannel)
{
    // os._exit ends the process at once, without Python's cleanup, so the execution has to fail by
    // exception instead of returning an outcome.
    try {
        run("import os\nos._exit(1)");
        ADD_FAILURE() << "the execution did not fail";
    } catch (const Channel::ChannelError& error) {
        EXPECT_EQ(error.code(), Channel::ChannelError::Code::kernelDied);
    }
    EXPECT_EQ(lost, std::vector<QString>{QStringLiteral("The Python kernel stopped unexpectedly")});
}
