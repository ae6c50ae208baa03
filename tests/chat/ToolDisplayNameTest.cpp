/*
 * Pins the wording a chat shows for tool calls: a label, an icon name and an optional line of
 * detail. Each table row builds a ToolUseItem through toolCallNamed, runs it through the display
 * functions and compares exact text. The first test covers names alone, while the second adds the
 * input and output of notebook calls, since the detail line is drawn from them. Checks on the
 * notebook helpers themselves close the second test, covering long errors and names they do not
 * know.
 */
#include "chat/NotebookToolActivity.h"
#include "chat/ToolDisplayName.h"

#include <gtest/gtest.h>

using namespace keldra;

namespace {

// Sets just the two names, so a test that needs arguments or a result assigns input and output on
// the returned item itself.
ToolUseItem toolCallNamed(std::optional<QString> functionName, std::optional<QString> tool = std::nullopt)
{
    ToolUseItem item;
    item.functionName = std::move(functionName);
    item.tool = std::move(tool);
    return item;
}

TEST(ToolDisplayNameTest, LabelsAndSymbolsByNameFragment)
{
    // Rows show the rules of matching. The tool name counts when there is no function name, and
    // case is ignored, so "GetEvents" gives "Chronological Recall". With both names present the
    // function name wins. Some names must match in full: "codingagenthandoff_v2" drops to the
    // generic label. Label and icon are chosen separately, so "getcurrentflow_draft" has the
    // generic label but the pencil icon.
    const struct {
        std::optional<QString> functionName;
        std::optional<QString> tool;
        const char* label;
        const char* icon;
    } cases[] = {
        {std::nullopt, QStringLiteral("GetEvents"), "Chronological Recall", "calendar"},
        {QStringLiteral("codingagenthandoff"), QStringLiteral("getevents"), "Coding Agent", "chevron.left.forwardslash.chevron.right"},
        {QStringLiteral("codingagenthandoff_v2"), std::nullopt, "Internal Tool Use", "gearshape"},
        {QStringLiteral("tasksynthesis"), std::nullopt, "Task Synthesis", "checklist"},
        {QStringLiteral("getThreadsDetail"), std::nullopt, "Opened Thread", "envelope"},
        {QStringLiteral("readEmailConversation"), std::nullopt, "Read Email Conversation", "gearshape"},
        {QStringLiteral("vornelSearch"), std::nullopt, "Deep Research", "graduationcap"},
        {QStringLiteral("appendDraftBody"), std::nullopt, "Updated Draft", "pencil.line"},
        {QStringLiteral("polishdraft"), std::nullopt, "Drafting", "pencil.line"},
        {QStringLiteral("getcurrentflow_draft"), std::nullopt, "Internal Tool Use", "pencil.line"},
        {QStringLiteral("startBackgroundJob"), std::nullopt, "Background Job", "gearshape"},
        {QStringLiteral("ReadCell"), std::nullopt, "Read cells", "doc.text.magnifyingglass"},
        {std::nullopt, std::nullopt, "Internal Tool Use", "gearshape"},
    };
    for (const auto& c : cases) {
        const ToolUseItem item = toolCallNamed(c.functionName, c.tool);
        // Follows the same order of preference as the code under test, so a failure prints the
        // name that decided the row.
        const QString name = c.functionName.value_or(c.tool.value_or(QString()));
        EXPECT_EQ(toolDisplayName(item), QString::fromLatin1(c.label)) << name.toStdString();
        EXPECT_EQ(toolIconName(item), QString::fromLatin1(c.icon)) << name.toStdString();
    }
    // Outside the notebook tools there may be nothing to add: a call without a name and
    // "getevents" both give no detail.
    EXPECT_FALSE(toolDetailText(toolCallNamed(std::nullopt)));
    EXPECT_FALSE(toolDetailText(toolCallNamed(QStringLiteral("getevents"))));
}

TEST(ToolDisplayNameTest, NotebookCallsTellTheirOutcome)
{
    using Args = NotebookToolArguments;
    const auto text = [](const char* value) { return AnyCodableValue{QString::fromUtf8(value)}; };
    // The elements are left at their default because these rows depend on how many there are, not
    // on what they hold.
    const auto list = [](std::size_t n) { return AnyCodableValue{AnyCodableValue::Array(n)}; };
    // An empty detail means that no text is expected. The rows also fix which value wins:
    // "read_only" is a refusal when an error comes with it, but with cells and no error the count
    // is shown. A numeric "found" of 3.0 reads as 3 matches, whereas the text "2" is passed over
    // and the one listed match is counted instead.
    const struct {
        const char* name;
        std::optional<Args> input;
        std::optional<Args> output;
        std::optional<QString> detail;
    } cases[] = {
        {"runcells", std::nullopt, Args{{"code", text("no_runtime")}, {"error", text("x")}},
            QStringLiteral("Nothing ran: no computer with this notebook open picked it up")},
        {"updatecell", std::nullopt, Args{{"code", text("read_only")}, {"error", text("x")}},
            QStringLiteral("Not allowed here: this chat can only read the notebook")},
        {"listCells", std::nullopt, Args{{"code", text("read_only")}, {"cells", list(1)}}, QStringLiteral("1 cell")},
        {"searchcells", Args{{"query", text("rev")}}, Args{{"found", {3.0}}}, QString::fromUtf8("\u201crev\u201d: 3 matches")},
        {"searchcells", std::nullopt, Args{{"found", text("2")}, {"matches", list(1)}}, QStringLiteral("the notebook: 1 match")},
        {"searchcells", std::nullopt, Args{{"found", {qint64(0)}}}, QStringLiteral("the notebook: not found")},
        {"readcell", std::nullopt, Args{{"kind", text("markdown")}, {"source", text("\n  ## Sales by month ##\nbody")}},
            QStringLiteral("text: Sales by month")},
        {"readcell", std::nullopt, Args{{"kind", text("python")}, {"name", text("load")}, {"source", text("x = 1")}},
            QStringLiteral("a Python cell #load")},
        {"insertcell", Args{{"kind", text("Markdown")}}, std::nullopt, QStringLiteral("Added a Markdown cell")},
        {"updatecell", std::nullopt, std::nullopt, std::nullopt},
        {"runcells", Args{{"all", {true}}}, Args{{"status", text("running")}}, QStringLiteral("Running every cell on this computer")},
        {"getrun", std::nullopt, Args{{"status", text("failed")}, {"executions", list(3)}}, QStringLiteral("Ran 3 cells: it failed")},
        {"readoutput", std::nullopt, Args{{"chart", {AnyCodableValue::Dictionary{{QStringLiteral("series"), list(0)}}}}},
            QStringLiteral("Looked at the chart ()")},
        {"readresult", Args{{"ref", text("r1")}}, Args{{"rowCount", {qint64(1)}}}, QString::fromUtf8("r1 \u00b7 1 row")},
        {"listfiles", Args{{"under", text("data")}}, Args{{"files", list(2)}}, QStringLiteral("2 files under data")},
        {"listfiles", std::nullopt, Args{{"code", text("not_reported")}, {"files", list(2)}},
            QStringLiteral("The computer hasn't listed its files yet")},
    };
    for (const auto& c : cases) {
        ToolUseItem item = toolCallNamed(QString::fromLatin1(c.name));
        item.input = c.input;
        item.output = c.output;
        EXPECT_EQ(toolDetailText(item), c.detail) << c.name;
    }

    // The error is cut to 140 characters after the prefix, so 200 letters come out as "Refused: "
    // and 140 of them.
    const QString longError(200, QLatin1Char('e'));
    EXPECT_EQ(notebookToolSummary(QStringLiteral("movecell"), std::nullopt, Args{{"error", {longError}}}),
        QStringLiteral("Refused: ") + longError.left(140));
    // An unknown notebook name still gets a general title and symbol, but no summary.
    EXPECT_EQ(notebookToolTitle(QStringLiteral("other")), QStringLiteral("Notebook"));
    EXPECT_EQ(notebookToolSymbol(QStringLiteral("other")), QStringLiteral("square.grid.2x2"));
    EXPECT_FALSE(notebookToolSummary(QStringLiteral("other"), std::nullopt, std::nullopt));
}

} // namespace
