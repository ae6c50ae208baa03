/*
 * Opens the launch gate over temporary folders and checks the states it passes through, the
 * payload of each state and the journal it leaves. A gate comes from makeGate with a runner,
 * either the real transition or a lambda that returns a prepared outcome, and runTask drives its
 * coroutine to the end. The gates and the transition() helper share the fixture's folders, so a
 * journal written by one gate is what the next one finds.
 */
#include "launch/DirectLaunch.h"

#include "auth/LocalWork.h"
#include "support/RunTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::runTask;

// A gate over fresh roots, with the older edition's folder at a fixture path that exists only when
// a test makes it.
class DirectLaunchTest : public ::testing::Test {
protected:
    // Takes its paths and identifier from the same members as transition(), so a journal that the
    // gate writes can be read back through that helper.
    DirectLaunch makeGate(DirectLaunch::Runner runner = realRun())
    {
        return DirectLaunch(StorageTransition::legacyLibraryPath(home.path(), QStringLiteral("ai.test")), roots,
                            QStringLiteral("ai.test"), work, std::move(runner));
    }

    static DirectLaunch::Runner realRun()
    {
        return [](StorageTransition transition, std::optional<bool> keepCurrent) { return transition.run(keepCurrent); };
    }

    // Built anew on each call and never run here: the tests take the legacy path from it and read
    // the journal through it.
    StorageTransition transition() const
    {
        return {StorageTransition::legacyLibraryPath(home.path(), QStringLiteral("ai.test")), roots,
                QStringLiteral("ai.test"), {}};
    }

    QTemporaryDir home;
    QTemporaryDir storage;
    // Declared after storage because the initializer reads storage.path(), and members are
    // initialised in the order of declaration.
    AppStorageRoots roots = AppStorageRoots::make(storage.path() + QStringLiteral("/data"),
                                                  storage.path() + QStringLiteral("/cache"), QStringLiteral("ai.test"));
    // Lives in the fixture so that a runner and a test can look at the leases a gate takes.
    LocalWork work;
};

// On Linux the older edition's folder never exists: the first run records a completed transition
// and opens the gate; the next launch finds the journal and never shows the moving screen.
TEST_F(DirectLaunchTest, WithoutTheOlderEditionsFolderTheGateOpensAndRecordsIt)
{
    DirectLaunch gate = makeGate();
    std::vector<DirectLaunch::State> states;
    // The run has ended by the time the test checks anything, so the handler notes the state at
    // each change; otherwise the moving state would go unseen.
    QObject::connect(&gate, &DirectLaunch::stateChanged, [&] { states.push_back(gate.state()); });
    runTask(gate.run(std::nullopt));
    EXPECT_EQ(states, (std::vector{DirectLaunch::State::moving, DirectLaunch::State::ready}));
    const auto journal = transition().readJournal();
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->phase, StorageTransition::Phase::completed);
    // Finding no older folder counts as a finished transition, not as a skipped one, which stands
    // for a user who kept this edition's data.
    EXPECT_FALSE(journal->skipped);
    EXPECT_TRUE(journal->finishedAt);

    // This gate knows of the first run through the journal on disk alone, as a new launch would.
    DirectLaunch next = makeGate();
    states.clear();
    QObject::connect(&next, &DirectLaunch::stateChanged, [&] { states.push_back(next.state()); });
    runTask(next.run(std::nullopt));
    EXPECT_EQ(states, (std::vector{DirectLaunch::State::ready}));
}

// Both editions hold the same file: the gate asks, and "Keep This Version's Data" opens it with a
// skipped transition and this edition's file untouched.
TEST_F(DirectLaunchTest, ConflictingDataStopsTheGateUntilTheUserDecides)
{
    const QString theirs = transition().legacyLibrary + QStringLiteral("Application Support/notes.txt");
    const QString mine = roots.applicationSupport + QStringLiteral("notes.txt");
    for (const QString& path : {theirs, mine}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The contents differ so that the read at the end tells which file survived.
        file.write(path == mine ? "mine" : "theirs");
    }
    DirectLaunch gate = makeGate();
    runTask(gate.run(std::nullopt));
    EXPECT_EQ(gate.state(), DirectLaunch::State::conflicts);
    EXPECT_EQ(gate.statePayload(), QStringList{QStringLiteral("notes.txt")});
    // Asking records nothing, so the transition stays undecided until the second run.
    EXPECT_FALSE(transition().readJournal());
    // The argument is keepCurrent. The same gate can be run again from its conflicts state.
    runTask(gate.run(true));
    EXPECT_EQ(gate.state(), DirectLaunch::State::ready);
    EXPECT_TRUE(transition().readJournal()->skipped);
    QFile kept(mine);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "mine");
}

// A second press while a run moves files starts nothing: two runs would move the same files.
TEST_F(DirectLaunchTest, ASecondRunWhileOneMovesIsRefused)
{
    // It starts with no permits, so the runner waits in acquire and the first run is surely
    // unfinished while the other two are tried.
    QSemaphore release;
    std::atomic<int> runs = 0;
    DirectLaunch gate = makeGate([&](StorageTransition, std::optional<bool>) -> StorageTransition::Outcome {
        ++runs;
        release.acquire();
        return StorageTransition::Ready{};
    });
    // A QCoro task starts at once and not when it is awaited, so the gate is already running when
    // control returns here. The task is kept so that its end can be awaited below.
    QCoro::Task<void> first = gate.run(std::nullopt);
    EXPECT_TRUE(gate.isRunning());
    runTask(gate.run(false));
    runTask(gate.runWithChosenFolder(QStringLiteral("/elsewhere")));
    // A refused call must leave the path alone too; otherwise /elsewhere would show up here.
    EXPECT_EQ(gate.legacyLibrary(), transition().legacyLibrary);
    // Has to come before the wait for the first run, which cannot end while its runner is held.
    release.release();
    runTask(std::move(first));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(gate.state(), DirectLaunch::State::ready);
}

// One gate is run four times and turns each prepared outcome into a state and a payload. Needing
// access, conflicts and a failure all leave it able to run again.
TEST_F(DirectLaunchTest, OutcomesBecomeStatesAndTheRunHoldsAMovingDataLease)
{
    // Taken from the front, one for each run, so the order must match the calls below and there
    // must be as many outcomes as runs.
    std::vector<StorageTransition::Outcome> outcomes{
        StorageTransition::NeedsAccess{QStringLiteral("/h/Library/")},
        StorageTransition::Conflicts{{QStringLiteral("a.sqlite"), QStringLiteral("b")}},
        StorageTransition::Failed{QStringLiteral("Keldra couldn't copy the previous install's data: full")},
        StorageTransition::Moved{{1, 2, 300, 4, std::nullopt}}};
    bool leased = false;
    DirectLaunch gate = makeGate([&](StorageTransition, std::optional<bool>) {
        // Looked up inside the runner, because the lease is gone once the run has ended, as the
        // check of work.active() shows.
        leased = work.activeKinds().contains(LocalWork::Kind::movingData);
        const StorageTransition::Outcome next = outcomes.front();
        outcomes.erase(outcomes.begin());
        return next;
    });
    runTask(gate.run(std::nullopt));
    EXPECT_EQ(gate.state(), DirectLaunch::State::needsAccess);
    EXPECT_EQ(gate.statePayload(), QStringList{QStringLiteral("/h/Library/")});
    runTask(gate.run(std::nullopt));
    EXPECT_TRUE(leased);
    EXPECT_TRUE(work.active().empty());
    EXPECT_EQ(gate.state(), DirectLaunch::State::conflicts);
    EXPECT_EQ(gate.statePayload(), (QStringList{QStringLiteral("a.sqlite"), QStringLiteral("b")}));
    runTask(gate.run(false));
    EXPECT_EQ(gate.state(), DirectLaunch::State::failed);
    EXPECT_EQ(gate.statePayload(), QStringList{QStringLiteral("Keldra couldn't copy the previous install's data: full")});
    // A move opens the gate just as a plain Ready does, and its report stays available through
    // lastReport.
    runTask(gate.run(std::nullopt));
    EXPECT_EQ(gate.state(), DirectLaunch::State::ready);
    EXPECT_EQ(gate.lastReport(), (StorageTransition::Report{1, 2, 300, 4, std::nullopt}));
}

// The user may pick the container, its Data folder or the Library in it. All three lead to the
// same path with one slash at the end, whether or not the chosen path had one.
TEST_F(DirectLaunchTest, AChosenFolderMapsToTheContainersLibrary)
{
    EXPECT_EQ(DirectLaunch::legacyLibrary(QStringLiteral("/h/Library/Containers/ai.test")),
              QStringLiteral("/h/Library/Containers/ai.test/Data/Library/"));
    EXPECT_EQ(DirectLaunch::legacyLibrary(QStringLiteral("/h/Library/Containers/ai.test/Data/")),
              QStringLiteral("/h/Library/Containers/ai.test/Data/Library/"));
    EXPECT_EQ(DirectLaunch::legacyLibrary(QStringLiteral("/h/Library/Containers/ai.test/Data/Library")),
              QStringLiteral("/h/Library/Containers/ai.test/Data/Library/"));
    EXPECT_EQ(makeGate().chooseFolderMessage(),
              QStringLiteral("Choose the \u201cai.test\u201d folder in Library \u25b8 Containers so Keldra can move your data."));
    // Nothing was created below home, so the start folder is given even when it does not exist.
    EXPECT_EQ(makeGate().chooseFolderStart(), QDir::cleanPath(home.path() + QStringLiteral("/Library/Containers/ai.test")));
}

} // namespace
} // namespace keldra
