/*
 * Translates the backend's plain-text states into the values a grounded run keeps and the advice
 * shown to the user. The functions hold no state and depend only on their argument. Text they
 * don't recognise never raises an error: it gives no phase, unknown grounding or no guidance.
 */
#include "codebase/GroundedRunRules.h"

#include "core/PlatformWords.h"

#include <set>

namespace keldra::grounded_run {

using Phase = GroundedRunState::Phase;

std::optional<Phase> phaseFor(const std::optional<WorkflowProgressData>& progress)
{
    if (!progress || !progress->stage)
        return std::nullopt;
    const QString& stage = *progress->stage;
    // Missing counts become 0, so a report with asked 3 and no answered gives CheckingCode{3, 0}.
    if (stage == QLatin1String("reading_code"))
        return Phase{Phase::CheckingCode{int(progress->asked.value_or(0)), int(progress->answered.value_or(0))}};
    if (stage == QLatin1String("waiting_for_computer"))
        return Phase{Phase::WaitingForComputer{progress->workerLabel}};
    if (stage == QLatin1String("writing"))
        return Phase{Phase::Writing{}};
    return std::nullopt;
}

GroundedRunState::Grounding groundingFor(const std::optional<QString>& outcomeState)
{
    using Grounding = GroundedRunState::Grounding;
    // An empty optional equals no text, so a missing state falls through all three comparisons to
    // unknown without a check of its own.
    if (outcomeState == QLatin1String("grounded"))
        return Grounding::grounded;
    if (outcomeState == QLatin1String("partial"))
        return Grounding::partial;
    if (outcomeState == QLatin1String("ungrounded"))
        return Grounding::ungrounded;
    return Grounding::unknown;
}

std::optional<QString> guidanceFor(const std::optional<CodebaseRunStatusResponse::Outcome>& outcome)
{
    if (!outcome || !outcome->investigations)
        return std::nullopt;
    // A set, because several investigations can fail for the same reason and only its presence
    // matters. Its sorted order has no effect on which guidance is chosen.
    std::set<QString> reasons;
    for (const auto& investigation : *outcome->investigations) {
        if (investigation.failureReason)
            reasons.insert(*investigation.failureReason);
    }
    const QString keepOpen = PlatformWords::local(QStringLiteral("Your Mac stopped answering. Keep Keldra open, then write again."));
    const QString outOfTime = QStringLiteral("Codex ran out of time on some questions.");
    const QString couldNotAnswer = QStringLiteral("Codex couldn't answer some questions.");
    // Row order is the priority, so moving a row can change what the user reads. A new reason
    // needs a row here, or it gives no guidance when it occurs alone.
    const std::pair<const char*, QString> table[] = {
        {"authentication_failed", QStringLiteral("Codex isn't signed in, or its sign-in expired. Sign in to Codex, then write again.")},
        {"quota_exhausted", QStringLiteral("Codex reported it has no usage left. Try again later, or check your Codex plan.")},
        {"binary_unavailable", QStringLiteral("Codex couldn't be started. Check it in Settings, under Codebase, then write again.")},
        {"checkout_changed", QStringLiteral("The folder changed while Codex was reading it, so those answers were set aside. "
                                            "Write again to use its current state.")},
        {"worker_offline", keepOpen},
        {"lease_lost", keepOpen},
        {"timeout", outOfTime},
        {"deadline_exceeded", outOfTime},
        {"process_failed", couldNotAnswer},
        {"invalid_output", couldNotAnswer},
        {"output_over_limit", couldNotAnswer},
    };
    // Walks the table and not the reasons, so the earliest row wins whatever the order of the
    // investigations. With timeout and quota_exhausted both reported, the quota text is returned,
    // as its row comes first.
    for (const auto& [reason, guidance] : table) {
        if (reasons.contains(QString::fromLatin1(reason)))
            return guidance;
    }
    return std::nullopt;
}

} // namespace keldra::grounded_run
