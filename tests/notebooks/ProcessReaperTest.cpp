/*
 * Runs the process reaper against real sleeping processes and reads back which signal ended each
 * one. A Sleeper starts its process, waits until it is truly asleep, describes it as an
 * OwnedExecution and later reports the signal through endedBy. The tests use it to pin which
 * processes verifiedLeader accepts, how far a recorded start may be off, and how SIGTERM turns
 * into SIGKILL after the grace period. The last test shows that the recording reaper only notes
 * the lists it is given.
 */
#include "notebooks/RecordingProcessReaper.h"
#include "notebooks/SystemProcessReaper.h"
#include "support/RunTask.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace keldra {
namespace {

using test::runTask;
using test::waitUntil;

enum class Leads { ownGroup, parentsGroup };
enum class OnTerm { exits, ignores };

// A real process that sleeps, leading a process group of its own or staying in ours.
struct Sleeper {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    // When it was started, as the codebase service records it.
    qint64 startedAtMs = 0;

    Sleeper(Leads leads, OnTerm onTerm)
    {
        // The modifier runs in the child before exec, so the new process's pid is also its group
        // id. Without it the child stays in the test program's group, which the reaper must
        // refuse.
        if (leads == Leads::ownGroup)
            process->setChildProcessModifier([] { ::setpgid(0, 0); });
        // An ignored signal stays ignored across exec, and exec keeps the pid, so the sleep itself
        // ignores SIGTERM under the pid that gets recorded.
        if (onTerm == OnTerm::ignores)
            process->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("trap '' TERM; exec sleep 30")});
        else
            process->start(QStringLiteral("sleep"), {QStringLiteral("30")});
        EXPECT_TRUE(process->waitForStarted());
        startedAtMs = QDateTime::currentMSecsSinceEpoch();
        // Signals sent before the shell has set its trap would end it too early.
        EXPECT_TRUE(waitUntil([this] { return command() == "sleep\n"; }));
    }

    pid_t pid() const { return pid_t(process->processId()); }
    QByteArray command() const
    {
        QFile file(QStringLiteral("/proc/%1/comm").arg(pid()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    OwnedExecution execution(std::optional<qint64> startedAt) const
    {
        return {QUuid::createUuid(), QStringLiteral("attempt-1"), pid(), std::nullopt, startedAt};
    }
    // The signal that ended it, or 0 while it still runs.
    int endedBy() const
    {
        // A process still running costs a one second wait before 0 comes back. On Unix exitCode
        // holds the signal number after a CrashExit; a normal exit gives -1, so it can't be
        // mistaken for a signal.
        if (process->state() != QProcess::NotRunning && !process->waitForFinished(1000))
            return 0;
        return process->exitStatus() == QProcess::CrashExit ? process->exitCode() : -1;
    }
};

TEST(ProcessReaperTest, OnlyAProvedGroupLeaderOutsideOurGroupIsHeld)
{
    Sleeper leader(Leads::ownGroup, OnTerm::exits);
    Sleeper follower(Leads::parentsGroup, OnTerm::exits);
    const pid_t ours = ::getpgrp();
    const auto held = [&](OwnedExecution execution, pid_t ownGroup = ::getpgrp()) {
        return SystemProcessReaper::verifiedLeader(execution, ownGroup).has_value();
    };
    EXPECT_TRUE(held(leader.execution(std::nullopt)));
    // Given to kill as a negated group, 1 would address every process the caller may signal, and 0
    // the caller's own group.
    for (const std::int32_t pid : {1, 0, -5})
        EXPECT_FALSE(held({{}, {}, pid, std::nullopt, std::nullopt})) << pid;
    EXPECT_FALSE(held(follower.execution(std::nullopt))) << "not its group's leader";
    auto elsewhere = leader.execution(std::nullopt);
    elsewhere.processGroup = ours;
    EXPECT_FALSE(held(elsewhere)) << "another group than the recorded one";
    elsewhere.processGroup = leader.pid();
    EXPECT_TRUE(held(elsewhere));
    EXPECT_FALSE(held(leader.execution(std::nullopt), leader.pid())) << "the program's own group";

    Sleeper gone(Leads::ownGroup, OnTerm::exits);
    // Taken before the kill, because processId() is 0 once the process has finished.
    const OwnedExecution ended = gone.execution(gone.startedAtMs);
    gone.process->kill();
    ASSERT_TRUE(gone.process->waitForFinished());
    EXPECT_FALSE(held(ended));
}

// The recorded start may lie a second before the kernel's or ten after it; else the pid was reused.
TEST(ProcessReaperTest, TheRecordedStartMustMatchTheKernels)
{
    // An offset of 20'000 puts the recorded start about twenty seconds after the kernel's, past
    // the limit of ten, so the process must survive. Without a recorded start there is nothing to
    // compare, and it is reaped.
    const struct {
        std::optional<qint64> offsetMs;
        bool reaped;
    } cases[] = {{20'000, false}, {-2'000, false}, {-500, true}, {9'000, true}, {std::nullopt, true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.offsetMs ? *row.offsetMs : 0);
        Sleeper sleeper(Leads::ownGroup, OnTerm::ignores);
        const auto recorded = row.offsetMs ? std::optional(sleeper.startedAtMs + *row.offsetMs) : std::nullopt;
        runTask(SystemProcessReaper(std::chrono::milliseconds(0)).reap({sleeper.execution(recorded)}));
        EXPECT_EQ(sleeper.endedBy(), row.reaped ? SIGKILL : 0);
    }
}

TEST(ProcessReaperTest, AGroupHasItsGraceToExitBeforeItIsKilled)
{
    SystemProcessReaper patient(std::chrono::seconds(5));
    Sleeper exits(Leads::ownGroup, OnTerm::exits);
    QElapsedTimer clock;
    clock.start();
    runTask(patient.reap({exits.execution(exits.startedAtMs)}));
    EXPECT_LT(clock.elapsed(), 5000) << "released once the group exited";
    EXPECT_EQ(exits.endedBy(), SIGTERM);

    SystemProcessReaper brief(std::chrono::milliseconds(300));
    Sleeper ignores(Leads::ownGroup, OnTerm::ignores);
    Sleeper later(Leads::ownGroup, OnTerm::exits);
    clock.restart();
    // The first uses up its 300 ms and is killed; the second must still get its own SIGTERM and
    // end by it.
    runTask(brief.reap({ignores.execution(ignores.startedAtMs), later.execution(later.startedAtMs)}));
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_EQ(ignores.endedBy(), SIGKILL);
    EXPECT_EQ(later.endedBy(), SIGTERM) << "handled after the first";

    EXPECT_TRUE(brief.reap({}).isReady()) << "an empty list returns at once";
}

TEST(ProcessReaperTest, TheRecordingReaperKeepsEveryListAndSignalsNothing)
{
    Sleeper sleeper(Leads::ownGroup, OnTerm::exits);
    RecordingProcessReaper reaper;
    const std::vector<OwnedExecution> first{sleeper.execution(sleeper.startedAtMs)};
    const std::vector<OwnedExecution> second{sleeper.execution(std::nullopt), sleeper.execution(std::nullopt)};
    runTask(reaper.reap(first));
    runTask(reaper.reap(second));
    EXPECT_EQ(reaper.calls(), (std::vector{first, second}));
    EXPECT_EQ(sleeper.endedBy(), 0);
}

} // namespace
} // namespace keldra
