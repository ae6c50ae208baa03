/*
 * Checks how a step's shown content is merged and which step a plan opens on. The merge takes an
 * action, an optional generated prompt and optional user edits; edits win over the prompt, and the
 * prompt over the action's description and title. The opening step is the requested one if the
 * plan has it, then the first recommended one, then the first.
 */
#include "tasks/PlanStepContent.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

// The title keeps its outer spaces, so a case can tell a text that was trimmed from one passed
// through.
TaskPlanAction action(const char* id, std::optional<bool> recommended = std::nullopt)
{
    return TaskPlanAction{id, TaskActionType::brief, " Title ", std::nullopt, recommended};
}

TEST(PlanStepContentTest, EditsOverThePromptOverTheAction)
{
    TaskPlanAction described = action("a1");
    described.description = "  Described \n";
    TaskActionPrompt generated;
    generated.agentTarget = "writer";
    generated.rawPromptText = "raw";
    generated.prompt = ActionPromptDetail{"Generated", std::vector<ContextPoint>{{"L", "C", {}}},
                                          std::vector<QString>{"d"}, std::vector<QString>{"r1"}};
    // A blank instruction counts as absent, so the generated one shows through.
    PlanStepEdits blank;
    blank.instruction = " \n ";
    // A set but empty list is a choice, unlike nullopt: it replaces "r1" with no requirements.
    PlanStepEdits cleared;
    cleared.requirements = std::vector<QString>{};
    PlanStepEdits mine;
    mine.instruction = "Mine";

    struct Case {
        const char* name;
        TaskPlanAction action;
        std::optional<TaskActionPrompt> prompt;
        std::optional<PlanStepEdits> edits;
        QString instruction;
        std::optional<std::vector<QString>> requirements;
    };
    for (const Case& c : {
             Case{"blank edits keep the generated text", described, generated, blank, "Generated", std::vector<QString>{"r1"}},
             Case{"empty requirements replace them", described, generated, cleared, "Generated", std::vector<QString>{}},
             Case{"the user's instruction wins", described, generated, mine, "Mine", std::vector<QString>{"r1"}},
             Case{"the trimmed description without a prompt", described, std::nullopt, std::nullopt, "Described", std::nullopt},
             Case{"the title as it is", action("a1"), std::nullopt, std::nullopt, " Title ", std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        const TaskActionPrompt merged = planStepContent(c.action, c.prompt, c.edits);
        ASSERT_TRUE(merged.prompt);
        EXPECT_EQ(merged.prompt->instruction, c.instruction);
        EXPECT_EQ(merged.prompt->outputRequirements, c.requirements);
        EXPECT_EQ(merged.actionId, "a1") << "a prompt without its own id takes the action's";
        // The agent and the context points come from the prompt alone, so they are present exactly
        // when the case passes one.
        EXPECT_EQ(merged.agentTarget.has_value(), c.prompt.has_value());
        EXPECT_EQ(merged.prompt->contextPoints.has_value(), c.prompt.has_value());
    }
    generated.actionId = "other";
    EXPECT_EQ(planStepContent(described, generated, std::nullopt).actionId, "other");
}

TEST(PlanStepContentTest, PlansOpenOnTheRequestedOrFirstRecommendedStep)
{
    const std::vector<TaskPlanAction> plan{action("a", false), action("b", true), action("c", true)};
    EXPECT_EQ(initialStepId(plan, QString("c")), "c");
    // An unknown id is no error; "b" wins over "c" because it is the earlier recommended step.
    EXPECT_EQ(initialStepId(plan, QString("missing")), "b");
    EXPECT_EQ(initialStepId(plan, std::nullopt), "b");
    EXPECT_EQ(initialStepId({action("only", false)}, std::nullopt), "only");
    EXPECT_EQ(initialStepId({action("x"), action("y")}, std::nullopt), "x") << "absent counts as not recommended";
    EXPECT_EQ(initialStepId({}, QString("a")), std::nullopt);
    // The blank " " is skipped, and the winner comes back untrimmed.
    EXPECT_EQ(firstNonBlank(std::nullopt, QString(" "), std::nullopt, " fallback "), " fallback ");
}

} // namespace
} // namespace keldra
