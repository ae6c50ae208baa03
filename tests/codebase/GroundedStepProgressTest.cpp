/*
 * Checks, as a table, how CodebaseStepProgress::of turns a run state and the kind word into the
 * step's line and switches. The run helper builds each state, and the loop compares whole progress
 * values, so one wrong field fails the row.
 */
#include "codebase/CodebaseStepRecords.h"
#include "codebase/GroundedRunState.h"
#include "core/PlatformWords.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using RunPhase = GroundedRunState::Phase;
using RunGrounding = GroundedRunState::Grounding;

// The defaults describe a run with no asset, its codebase still there and no guidance, so a row
// spells out just what differs.
GroundedRunState run(RunPhase::Value phase, std::optional<QString> asset = std::nullopt, bool lost = false,
                     std::optional<QString> guidance = std::nullopt)
{
    GroundedRunState state;
    state.phase = {std::move(phase)};
    state.assetID = std::move(asset);
    state.lostCodebase = lost;
    state.guidance = std::move(guidance);
    return state;
}

TEST(GroundedStepProgressTest, EachPhaseHasItsLineAndSwitches)
{
    const QString kind = QStringLiteral("design");
    const QString a = QStringLiteral("asset-1");
    struct Case {
        GroundedRunState run;
        CodebaseStepProgress expected;
    };
    // Starts with a space because it is appended straight to a finished sentence. Preparing
    // ignores the lost flag; Writing and a grounded finish add this text and count as incomplete.
    const QString lost = QStringLiteral(" Codebase access stopped during this design, so it isn't fully grounded in the code.");
    // CheckingCode takes the questions asked, then those answered: {5, 2} reads "2 of 5", while
    // {0, 0} drops the count. Running phases can be stopped once they have an asset, which is why
    // {5, 2}, given none, cannot. Guidance is added to a partial finish but not to a grounded one.
    // The stopped message is a failure shown as a stop, with no problem text; "It broke." fills
    // both the line and the problem.
    const std::vector<Case> cases = {
        {run(RunPhase::Preparing{}, std::nullopt, true), {QStringLiteral("Preparing your codebase…"), true, false, {}, {}, false, false}},
        {run(RunPhase::Starting{}), {QStringLiteral("Starting the design…"), true, false, {}, {}, false, false}},
        {run(RunPhase::Attaching{}, a), {PlatformWords::local(QStringLiteral("Connecting your Mac to the design…")), true, false, {}, {}, true, false}},
        {run(RunPhase::CheckingCode{0, 0}, a), {QStringLiteral("Checking the code…"), true, false, {}, {}, true, false}},
        {run(RunPhase::CheckingCode{5, 2}), {QStringLiteral("Checking the code (2 of 5 answered)…"), true, false, {}, {}, false, false}},
        {run(RunPhase::WaitingForComputer{}), {PlatformWords::local(QStringLiteral("Waiting for your Mac to answer…")), true, false, {}, {}, false, false}},
        {run(RunPhase::Writing{}, a, true), {QStringLiteral("Writing the design…") + lost, true, true, {}, {}, true, false}},
        {run(RunPhase::Finished{RunGrounding::grounded}, a, false, QStringLiteral("Ask Dana.")),
         {QStringLiteral("Written with the code in view."), false, false, a, {}, false, false}},
        {run(RunPhase::Finished{RunGrounding::grounded}, a, true), {QStringLiteral("Written with the code in view.") + lost, false, true, a, {}, false, false}},
        {run(RunPhase::Finished{RunGrounding::partial}, a, false, QStringLiteral("Ask Dana.")),
         {QStringLiteral("Written, but some questions about the code went unanswered, so it isn't fully grounded. Ask Dana."), false,
          true, a, {}, false, false}},
        {run(RunPhase::Failed{GroundedRunState::stoppedMessage}, a), {GroundedRunState::stoppedMessage, false, true, {}, {}, false, true}},
        {run(RunPhase::Failed{QStringLiteral("It broke.")}, a, true),
         {QStringLiteral("It broke."), false, true, {}, QStringLiteral("It broke."), false, false}},
    };
    for (const Case& c : cases) {
        // Every row fails on the same line of code, so the expected summary is what tells them
        // apart in the output.
        SCOPED_TRACE(c.expected.summary.toStdString());
        EXPECT_EQ(CodebaseStepProgress::of(c.run, kind), c.expected);
    }
}

} // namespace
} // namespace keldra
