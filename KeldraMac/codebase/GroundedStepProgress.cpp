/*
 * Turns the state of a grounded run into what a progress row shows: a summary sentence and flags
 * for running, incomplete, stopped and stoppable. A finished or failed phase is answered first and
 * returns early, and any other phase goes through the running summary. That helper returns a flag
 * with its text, which decides whether a lost codebase is mentioned and counted. Nothing is
 * stored, so the result depends on the run and the kind passed in.
 */
#include "codebase/CodebaseStepRecords.h"
#include "codebase/GroundedRunState.h"
#include "core/PlatformWords.h"

namespace keldra {

namespace {

using RunPhase = GroundedRunState::Phase;
using RunGrounding = GroundedRunState::Grounding;

QString groundingSentence(RunGrounding grounding)
{
    switch (grounding) {
    case RunGrounding::grounded:
        return QStringLiteral("Written with the code in view.");
    case RunGrounding::partial:
        return QStringLiteral("Written, but some questions about the code went unanswered, so it isn't fully grounded.");
    case RunGrounding::ungrounded:
        return QStringLiteral("Written without answers from the code, so it isn't grounded in it.");
    case RunGrounding::unknown:
        // Unknown grounding gets the bare sentence below, which makes no claim about the code.
        break;
    }
    return QStringLiteral("Written.");
}

// While running: the summary, and whether losing the codebase is told and counts as incomplete.
std::pair<QString, bool> runningSummary(const RunPhase::Value& phase, const QString& kind)
{
    if (std::holds_alternative<RunPhase::Preparing>(phase))
        return {QStringLiteral("Preparing your codebase…"), false};
    if (std::holds_alternative<RunPhase::Starting>(phase))
        return {QStringLiteral("Starting the %1…").arg(kind), false};
    // The platform wording is applied before the kind is filled in, so the kind itself is left as
    // given.
    if (std::holds_alternative<RunPhase::Attaching>(phase))
        return {PlatformWords::local(QStringLiteral("Connecting your Mac to the %1…")).arg(kind), false};
    if (const auto* checking = std::get_if<RunPhase::CheckingCode>(&phase)) {
        // The counts appear once something was asked: 2 answers to 5 questions give "Checking the
        // code (2 of 5 answered)…", and 0 asked gives no brackets.
        const QString counts = checking->asked >= 1
            ? QStringLiteral(" (%1 of %2 answered)").arg(checking->answered).arg(checking->asked) : QString();
        return {QStringLiteral("Checking the code") + counts + QStringLiteral("…"), true};
    }
    if (const auto* waiting = std::get_if<RunPhase::WaitingForComputer>(&phase))
        return {QStringLiteral("Waiting for %1 to answer…").arg(waiting->name.value_or(PlatformWords::local(QStringLiteral("your Mac")))), true};
    return {QStringLiteral("Writing the %1…").arg(kind), true};
}

} // namespace

CodebaseStepProgress CodebaseStepProgress::of(const GroundedRunState& run, const QString& kind)
{
    // Starts with a space because it is appended straight after a finished sentence.
    const QString lostTail = run.lostCodebase
        ? QStringLiteral(" Codebase access stopped during this %1, so it isn't fully grounded in the code.").arg(kind)
        : QString();
    CodebaseStepProgress progress;
    if (const auto* finished = std::get_if<RunPhase::Finished>(&run.phase.value)) {
        const bool grounded = finished->grounding == RunGrounding::grounded;
        progress.summary = groundingSentence(finished->grounding) + lostTail
            + (!grounded && run.guidance ? QStringLiteral(" ") + *run.guidance : QString());
        // Anything but fully grounded is incomplete, unknown included; a grounded result is
        // incomplete if the codebase was lost on the way.
        progress.isIncomplete = grounded ? run.lostCodebase : true;
        progress.finishedAssetID = run.assetID;
        return progress;
    }
    if (const auto* failed = std::get_if<RunPhase::Failed>(&run.phase.value)) {
        progress.summary = failed->message;
        progress.isIncomplete = true;
        // A stop by the user arrives as a failure and is told apart by its message text, so that
        // text must stay the same constant on both sides.
        progress.wasStopped = failed->message == GroundedRunState::stoppedMessage;
        if (!progress.wasStopped)
            progress.failure = failed->message;
        return progress;
    }
    const auto [summary, tellsLoss] = runningSummary(run.phase.value, kind);
    progress.summary = tellsLoss ? summary + lostTail : summary;
    progress.isRunning = true;
    // A loss during preparing, starting or attaching is neither told nor counted here.
    progress.isIncomplete = tellsLoss && run.lostCodebase;
    progress.canStop = run.assetID.has_value();
    return progress;
}

} // namespace keldra
