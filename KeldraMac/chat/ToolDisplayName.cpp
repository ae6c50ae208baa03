/*
 * Chooses the label, symbol and detail shown for one tool call. Each of the three public functions
 * takes the name from toolCallName and sends notebook tools to the notebook functions. For other
 * tools the label and the symbol come from separate rule tables read by firstMatch, with a general
 * fallback, and there is no detail text.
 */
#include "ToolDisplayName.h"

#include "NotebookToolActivity.h"

namespace keldra {

namespace {

const QString kInternalToolUse = QStringLiteral("Internal Tool Use");
const QString kGearshape = QStringLiteral("gearshape");

// `functionName` wins over `tool`.
const std::optional<QString>& toolCallName(const ToolUseItem& item)
{
    // A functionName that is present but empty still wins, since only its presence is tested.
    return item.functionName ? item.functionName : item.tool;
}

bool isNotebookTool(const QString& name)
{
    return notebookToolNames().contains(name.toLower());
}

// With exact set the whole name must equal the fragment; otherwise it is enough for the name to
// contain it. Fragments are compared with a lower-cased name, so they must be in lower case.
struct FragmentRule {
    bool exact;
    const char* fragments[2]; // a second name of the family, or null
    const char* result;
};

// Specific names come before the general fragments they contain.
const FragmentRule kLabelRules[] = {
    {true, {"codingagenthandoff"}, "Coding Agent"},
    {false, {"vornelsearch", "getvornelsearch"}, "Deep Research"},
    {false, {"events", "getevents"}, "Chronological Recall"},
    {false, {"tasksynthesis"}, "Task Synthesis"},
    {false, {"tasks"}, "Task Management"},
    {false, {"meetingsummaries"}, "Meeting Analysis"},
    {false, {"getthreadsdetail"}, "Opened Thread"},
    {false, {"threads", "getthreads"}, "Thread Search"},
    {false, {"reademailconversation"}, "Read Email Conversation"},
    {false, {"reademail"}, "Read Email"},
    {false, {"searchemails"}, "Email Search"},
    {false, {"transcript"}, "Transcript Search"},
    {false, {"helpguide"}, "Help Guide Lookup"},
    {false, {"updatedraftheaders"}, "Updated title"},
    {false, {"appenddraftbody"}, "Updated Draft"},
    {false, {"showdraft"}, "Showed Draft"},
    {false, {"triggerdraftflow"}, "Draft Flow"},
    {false, {"createdraft"}, "Created Draft"},
    {false, {"opendraft"}, "Opened Draft"},
    {false, {"closedraft"}, "Closed Draft"},
    {false, {"currentflow", "getcurrentflow"}, "Internal Tool Use"},
    {false, {"startbackgroundjob"}, "Background Job"},
    {false, {"draft"}, "Drafting"},
};

// This table is matched on its own, so a name can have its own label but only the fallback symbol:
// reademail is "Read Email" with the gearshape.
const FragmentRule kIconRules[] = {
    {true, {"codingagenthandoff"}, "chevron.left.forwardslash.chevron.right"},
    {false, {"vornelsearch", "getvornelsearch"}, "graduationcap"},
    {false, {"events", "getevents"}, "calendar"},
    {false, {"tasks"}, "checklist"},
    {false, {"meetingsummaries"}, "doc.text"},
    {false, {"threads", "getthreads"}, "envelope"},
    {false, {"transcript"}, "mic"},
    {false, {"draft"}, "pencil.line"},
};

// The first rule that fits wins, so table order decides. tasksynthesis also contains tasks; were
// the tasks rule placed first among the labels, it would read "Task Management".
template <std::size_t N>
const char* firstMatch(const FragmentRule (&rules)[N], const QString& key)
{
    for (const auto& rule : rules) {
        for (const char* fragment : rule.fragments) {
            // A null read as text would be empty, and since every name contains the empty text, a
            // rule with one fragment would match anything without this skip.
            if (!fragment)
                continue;
            if (rule.exact ? key == QLatin1String(fragment) : key.contains(QLatin1String(fragment)))
                return rule.result;
        }
    }
    return nullptr;
}

} // namespace

QString toolDisplayName(const ToolUseItem& item)
{
    const auto& name = toolCallName(item);
    if (!name)
        return kInternalToolUse;
    if (isNotebookTool(*name))
        return notebookToolTitle(*name);
    const char* label = firstMatch(kLabelRules, name->toLower());
    return label ? QString::fromLatin1(label) : kInternalToolUse;
}

QString toolIconName(const ToolUseItem& item)
{
    const auto& name = toolCallName(item);
    if (!name)
        return kGearshape;
    if (isNotebookTool(*name))
        return notebookToolSymbol(*name);
    const char* icon = firstMatch(kIconRules, name->toLower());
    return icon ? QString::fromLatin1(icon) : kGearshape;
}

std::optional<QString> toolDetailText(const ToolUseItem& item)
{
    const auto& name = toolCallName(item);
    if (!name || !isNotebookTool(*name))
        return std::nullopt;
    return notebookToolSummary(*name, item.input, item.output);
}

} // namespace keldra
