/*
 * Merges a plan step's layers into the prompt to show, and picks the step to open first. Missing
 * layers are passed over, so an action with neither prompt nor edits still gives a usable result.
 */
#include "tasks/PlanStepContent.h"

#include <algorithm>

namespace keldra {

QString firstNonBlank(const std::optional<QString>& first, const std::optional<QString>& second,
                      const std::optional<QString>& third, const QString& fallback)
{
    for (const std::optional<QString>* candidate : {&first, &second, &third}) {
        if (!*candidate)
            continue;
        // Blank text counts as missing: "  " followed by " Call " gives "Call".
        QString trimmed = (*candidate)->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return fallback;
}

TaskActionPrompt planStepContent(const TaskPlanAction& action, const std::optional<TaskActionPrompt>& prompt,
                                 const std::optional<PlanStepEdits>& edits)
{
    const std::optional<ActionPromptDetail> detail = prompt ? prompt->prompt : std::nullopt;
    TaskActionPrompt merged;
    merged.actionId = prompt && prompt->actionId ? prompt->actionId : action.id;
    merged.agentTarget = prompt ? prompt->agentTarget : std::nullopt;
    merged.mentions = prompt ? prompt->mentions : std::nullopt;
    merged.rawPromptText = prompt ? prompt->rawPromptText : std::nullopt;

    ActionPromptDetail content;
    // Edits come first, then the generated instruction, then the action's description, and its
    // title as the last resort.
    content.instruction = firstNonBlank(edits ? edits->instruction : std::nullopt,
                                        detail ? detail->instruction : std::nullopt, action.description, action.title);
    content.contextPoints = detail ? detail->contextPoints : std::nullopt;
    content.delegates = detail ? detail->delegates : std::nullopt;
    // Unlike the instruction, edited requirements win whenever they are present, even if empty, so
    // clearing them does not bring the generated ones back.
    content.outputRequirements = edits && edits->requirements ? edits->requirements
                                 : detail                     ? detail->outputRequirements
                                                              : std::nullopt;
    merged.prompt = std::move(content);
    return merged;
}

std::optional<QString> initialStepId(const std::vector<TaskPlanAction>& actions, const std::optional<QString>& requested)
{
    const auto has = [&](const QString& id) {
        return std::any_of(actions.begin(), actions.end(), [&](const TaskPlanAction& action) { return action.id == id; });
    };
    // An id the plan does not have falls through: asking for s9 among s1 and a recommended s2
    // opens s2.
    if (requested && has(*requested))
        return requested;
    if (actions.empty())
        return std::nullopt;
    // An unset recommendation counts as not recommended.
    const auto recommended = std::find_if(actions.begin(), actions.end(),
                                          [](const TaskPlanAction& action) { return action.isRecommended.value_or(false); });
    return recommended != actions.end() ? recommended->id : actions.front().id;
}

} // namespace keldra
