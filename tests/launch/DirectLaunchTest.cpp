#include "launch/DirectLaunch.h"

#include "auth/LocalWork.h"
#include "support/RunTask.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::runTask;

// A gate over fresh roots, with the older edition's folder at a fixture path that exists only when
// a test makes it.
class DirectLaunchTest : public ::testing::Test {
protected:
    DirectLaunch makeGate(DirectLaunch::Runner runner = realRun())
    {
        return DirectLaunch(StorageTransition::legacyLibraryPath(home.path(), QStringLiteral("ai.test")), roots,
                            QStringLiteral("ai.test"), work, std::move(runner));
    }

    static DirectLaunch::Runner realRun()
    {
        return [](StorageTransition transition, std::optional<bool> keepCurrent) { return transition.run(keepCurrent); };
    }

    StorageTransition transition() const
    {
        return {StorageTransition::legacyLibraryPath(home.path(), QStringLiteral("ai.test")), roots,
                QStringLiteral("ai.test"), {}};
    }

    QTemporaryDir home;
    QTemporaryDir storage;
    AppStorageRoots roots = AppStorageRoots::make(storage.path() + QStringLiteral("/data"),
                                                  storage.path() + QStringLiteral("/cache"), QStringLiteral("ai.test"));
    LocalWork work;
};

// On Linux the older edition's folder never exists: the first run records a completed transition
// and opens the gate; the next launch finds the journal and never shows the moving screen.
TEST_F(DirectLaunchTest, WithoutTheOlderEditionsFolderTheGateOpensAndRecordsIt)
{
    DirectLaunch gate = makeGate();
    std::vector<DirectLaunch::State> states;
    QObject::connect(&gate, &DirectLaunch::stateChanged, [&] { states.push_back(gate.state()); });
    runTask(gate.run(std::nullopt));
    EXPECT_EQ(states, (std::vector{DirectLaunch::State::moving, DirectLaunch::State::ready}));
    const auto journal = transition().readJournal();
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->phase, StorageTransition::Phase::completed);
    EXPECT_FALSE(journal->skipped);
    EXPECT_TRUE(journal->finishedAt);

    DirectLaunch next = makeGate();
    states.clear();
    QObject::connect(&next, &DirectLaunch::stateChanged, [&] { states.push_back(next.state()); });
    runTask(next.run(std::nullopt));
    EXPECT_EQ(states, (std::vector{DirectLaunch::State::ready}));
}

// The fixture folder exists: moving its data is not built, so the run says so, and "Start Without
// It" opens the gate with a skipped transition.
TEST_F(DirectLaunchTest, AnOlderEditionsFolderStopsTheGateUntilTheUserStartsWithoutIt)
{
    ASSERT_TRUE(QDir().mkpath(transition().legacyLibrary + QStringLiteral("Application Support")));
    DirectLaunch gate = makeGate();
    runTask(gate.run(std::nullopt));
    EXPECT_EQ(gate.state(), DirectLaunch::State::failed);
    EXPECT_TRUE(gate.statePayload().front().startsWith(QStringLiteral("Keldra couldn't read the previous install's data: ")));
    EXPECT_FALSE(transition().readJournal());
    runTask(gate.run(true));
    EXPECT_EQ(gate.state(), DirectLaunch::State::ready);
    EXPECT_TRUE(transition().readJournal()->skipped);
}

TEST_F(DirectLaunchTest, OutcomesBecomeStatesAndTheRunHoldsAMovingDataLease)
{
    std::vector<StorageTransition::Outcome> outcomes{
        StorageTransition::NeedsAccess{QStringLiteral("/h/Library/")},
        StorageTransition::Conflicts{{QStringLiteral("a.sqlite"), QStringLiteral("b")}},
        StorageTransition::Failed{QStringLiteral("Keldra couldn't copy the previous install's data: full")},
        StorageTransition::Moved{{1, 2, 300, 4, std::nullopt}}};
    bool leased = false;
    DirectLaunch gate = makeGate([&](StorageTransition, std::optional<bool>) {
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
    runTask(gate.run(std::nullopt));
    EXPECT_EQ(gate.state(), DirectLaunch::State::ready);
    EXPECT_EQ(gate.lastReport(), (StorageTransition::Report{1, 2, 300, 4, std::nullopt}));
}

TEST_F(DirectLaunchTest, AChosenFolderMapsToTheContainersLibrary)
{
    EXPECT_EQ(DirectLaunch::legacyLibrary(QStringLiteral("/h/Library/Containers/ai.test")),
              QStringLiteral("/h/Library/Containers/ai.test/Data/Library/"));
    EXPECT_EQ(DirectLaunch::legacyLibrary(QStringLiteral("/h/Library/Containers/ai.test/Data/")),
              QStringLiteral("/h/Library/Containers/ai.test/Data/Library/"));
    EXPECT_EQ(DirectLaunch::legacyLibrary(QStringLiteral("/h/Library/Containers/ai.test/Data/Library")),
              QStringLiteral("/h/Library/Containers/ai.test/Data/Library/"));
}

} // namespace
} // namespace keldra
