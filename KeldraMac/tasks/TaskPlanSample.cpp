/*
 * Builds a complete, fixed plan from a table compiled into the program, using neither the network
 * nor the database. sampleTaskPlan walks the table once and turns each row into two records joined
 * by the same id: an action in plan.actions and a prompt in plan.actionPrompts. Both are needed,
 * because TaskPlanViewModel::effectivePrompt finds the action first and then looks up its prompt
 * by that id. The table is built afresh on each call, so calls share no state.
 */
#include "tasks/TaskPlanSample.h"

namespace keldra {

namespace {

// One row of the table, holding what both the action and its prompt are made from. The char
// pointers refer to string literals, which live as long as the program and need no owner; the two
// vectors belong to the row and are moved out of it later. Rows are filled by position, so the
// member order has to match the braces in sampleSteps().
struct SampleStep {
    const char* id;
    TaskActionType type;
    const char* title;
    const char* description;
    const char* instruction;
    // The instruction and what follows it.
    const char* more;
    // A point without a quotation passes std::nullopt as its third value, and a row without points
    // uses empty braces.
    std::vector<ContextPoint> contextPoints;
    std::vector<QString> requirements;
};

// The order of the rows becomes the order of plan.actions. Ids must be unique, since they become
// map keys: with emplace, a second row of the same id would add another action but leave the first
// row's prompt in place for both.
std::vector<SampleStep> sampleSteps()
{
    return {
        {"action-1", TaskActionType::analysis, "Review existing agent architecture patterns",
         "Survey LangGraph, AutoGen, and CrewAI docs to identify proven patterns for multi-agent orchestration.",
         "Survey LangGraph, AutoGen, and CrewAI documentation to identify proven patterns for multi-agent orchestration. "
         "Focus specifically on patterns that support a deterministic pipeline alongside a user-facing agent with "
         "human-in-the-loop controls. Output a structured comparison.",
         "",
         {{"Background", "We're building a multi-agent system that needs a clear architectural diagram.", std::nullopt},
          {"Corvin", "State persistence is critical for our pipeline.",
           QStringLiteral("We should look at how LangGraph handles state persistence — that's going to be critical for our "
                          "pipeline.")},
          {"Lenna", "Keep orchestration simple.",
           QStringLiteral("AutoGen's conversation patterns might be overkill for our use case. Let's keep it simple.")}},
         {"Survey LangGraph documentation for orchestration patterns", "Review AutoGen multi-agent examples",
          "Identify 3 patterns applicable to our builder-agent setup",
          "Document pros/cons of each pattern in a comparison table", "Share findings summary with engineering lead"}},
        {"action-2", TaskActionType::design, "Sketch component boundaries and data flows",
         "Create a rough whiteboard diagram showing how each agent component communicates and what data passes between them.",
         "Create a component boundary diagram showing how the builder-agent, deterministic pipeline, and user-facing agent "
         "communicate.",
         " Map data flows, shared state, and identify which connections are synchronous vs asynchronous.",
         {{"Background", "Multi-agent system architecture diagram needed.", std::nullopt}},
         {"Draw component boundaries for builder-agent, pipeline, and user agent", "Map data flow directions between components",
          "Identify shared state requirements", "Note async vs sync communication points"}},
        {"action-3", TaskActionType::strategy, "Define human-in-the-loop intervention points",
         "Decide where human approval gates are required vs. where the pipeline can run autonomously without interruption.",
         "Analyze the pipeline stages and define which require human-in-the-loop approval gates versus which can execute "
         "autonomously.",
         " For each intervention point, specify the approval criteria, timeout behavior, and escalation path.",
         {},
         {"List all pipeline stages where human review is needed", "Define approval criteria for each gate",
          "Specify timeout and fallback behavior", "Document autonomous execution boundaries"}},
        {"action-4", TaskActionType::creative, "Produce final architecture diagram in Figma",
         "Convert the whiteboard sketch into a clean, shareable Figma diagram with labeled components and annotated connections.",
         "Convert the whiteboard architecture sketch into a polished Figma diagram.",
         " Use consistent color coding for agent types, label all connections with data types, and include a legend. The "
         "diagram should be presentation-ready for the sprint kickoff.",
         {},
         {"Create clean Figma diagram from whiteboard sketch", "Label all components and connections",
          "Add color coding for different agent types", "Include a legend explaining symbols and flows"}},
        {"action-5", TaskActionType::review, "Share with team and collect feedback",
         "Send the diagram to the engineering leads for async review. Incorporate feedback before the sprint kickoff meeting.",
         "Share the finalized architecture diagram with the engineering leads for async review.",
         " Collect feedback within 48 hours, consolidate into actionable items, and update the diagram before the sprint "
         "kickoff meeting on Friday.",
         {},
         {"Share diagram with engineering leads via Slack", "Set a 48-hour feedback deadline",
          "Consolidate feedback into actionable items", "Update diagram before sprint kickoff"}},
    };
}

} // namespace

TaskPlan sampleTaskPlan(const QString& taskId, const QString& title, Timestamp now)
{
    // Fields not set below, such as actionAssets and stepEdits, keep their defaults; the view
    // model checks both before it reads them.
    TaskPlan plan;
    plan.taskId = taskId;
    plan.generatedAt = timestamp::formatInternetDateTime(now);
    plan.header.title = title;
    plan.header.context = QStringLiteral(
        "We're building a multi-agent system that needs a clear architectural diagram showing how the builder-agent, "
        "deterministic pipeline, user-facing agent, and human-in-the-loop controls interact. This will guide the "
        "engineering team's sprint planning.");
    plan.header.importance = QStringLiteral("Critical for aligning the entire engineering team on system design before "
                                            "implementation begins. Without this, teams may build incompatible components.");
    plan.header.costOfInaction = QStringLiteral("Sprint delays, rework, and potential architectural debt. Engineering "
                                                "velocity drops significantly if teams start building without a shared reference.");
    std::map<QString, TaskActionPrompt> prompts;
    // The loop keeps the returned vector alive until it ends, so rows can be bound by non-const
    // reference and emptied by the moves below.
    for (SampleStep& step : sampleSteps()) {
        // Latin-1 is enough for an id, which is plain ASCII such as action-1; the other texts are
        // read as UTF-8.
        const QString id = QString::fromLatin1(step.id);
        // The last value is true just for the analysis type, which in this table means action-1
        // and none of the other four.
        plan.actions.push_back({id, step.type, QString::fromUtf8(step.title), QString::fromUtf8(step.description),
                                step.type == TaskActionType::analysis});
        TaskActionPrompt prompt;
        prompt.actionId = id;
        prompt.agentTarget = task_action_type::toRaw(step.type);
        prompt.prompt = ActionPromptDetail{QString::fromUtf8(step.instruction), std::move(step.contextPoints),
                                           std::vector<QString>{}, std::move(step.requirements)};
        // The literals are joined without a separator, so a continuation has to bring its own
        // leading space: "communicate." and " Map data flows" become "communicate. Map data
        // flows". The structured prompt above holds the instruction alone.
        prompt.rawPromptText = QString::fromUtf8(step.instruction) + QString::fromUtf8(step.more);
        prompts.emplace(id, std::move(prompt));
    }
    plan.actionPrompts = std::move(prompts);
    return plan;
}

} // namespace keldra
