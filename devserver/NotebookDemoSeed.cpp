/*
 * Fills one user's store with demo material: an analysis document whose text is built here, and a
 * notebook whose cells, run, execution and results are written as shape rows. The assets are
 * stored first, then the rows that name the notebook by its asset id. Small builders turn ids,
 * kinds and JSON values into rows, whose columns are all text or null. The rows refer to each
 * other by fixed ids, so an id changed in one place must be changed in the others too. The
 * notebook of output kinds is seeded last, by its own function.
 */
#include "devserver/NotebookDemoSeed.h"

#include "devserver/DocumentRoutes.h"
#include "devserver/OutputKindsSeed.h"
#include "devserver/ShapeLog.h"

#include <nlohmann/json.hpp>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// One fixed time for the assets and rows built here, so the seed is the same on each start.
constexpr const char* demoSeedAt = "2025-01-08T15:00:00.000Z";

// The text ends with a blank line because the visits fence is appended straight after it, and a
// Markdown fence has to open at the start of a line.
constexpr const char* analysisOpening = R"md(# Signups by region

The launch campaign's signups, region by region.

```data {#signups format=csv}
region,signups
North,120
South,95
West,143
East,87
```

```vega-lite {#signups-by-region}
{"title": "Signups by region", "data": {"name": "signups"}, "mark": "bar",
 "encoding": {"x": {"field": "region", "type": "nominal"}, "y": {"field": "signups", "type": "quantitative"}}}
```

Retention was charted from a data cell that has since been removed:

```vega-lite {#retention}
{"data": {"name": "retention"}, "mark": "line",
 "encoding": {"x": {"field": "week", "type": "quantitative"}, "y": {"field": "kept", "type": "quantitative"}}}
```

Visits to the sign-up page, minute by minute over the launch day:

)md";

constexpr int visitPoints = 1200;

// A line of many points, each its own record of the chart's inline values.
std::string visitsChartFence()
{
    ordered_json values = ordered_json::array();
    // The term modulo 23 wobbles between 0 and 22 and repeats every 23 minutes, while the integer
    // division adds a slow climb of one visit per half hour. Minute 0 gives 40, minute 1 gives 40
    // + 14 + 0 = 54, minute 30 gives 40 + 6 + 1 = 47 and the last, 1199, gives 40 + 19 + 39 = 98.
    // No randomness is involved, so the chart looks the same each time.
    for (int minute = 0; minute < visitPoints; ++minute)
        values.push_back({{"minute", minute}, {"visits", 40 + (minute * 37) % 23 + minute / 30}});
    // ordered_json keeps the members in the order written here, so the dumped text is stable.
    const ordered_json chart{{"data", {{"values", values}}},
                             {"mark", "line"},
                             {"encoding", {{"x", {{"field", "minute"}, {"type", "quantitative"}}},
                                           {"y", {{"field", "visits"}, {"type", "quantitative"}}}}}};
    // dump() without an indent writes a single line, so the chart's JSON cannot break the fence
    // around it.
    return "```vega-lite {#visits}\n" + chart.dump() + "\n```\n";
}

// Language and executable follow from the kind: "sql" gives language "sql" and executable "true",
// while "chart" gives a null language and "false". A kind that is not itself a language needs both
// columns set again by the caller. Numbers and booleans are passed as text, such as revision "3".
ShapeLog::Row notebookCell(const std::string& id, const std::string& orderKey, const std::string& kind,
                           const std::string& source, const std::string& revision,
                           const std::optional<std::string>& attributes = std::nullopt)
{
    return {{"id", id}, {"assetId", demoNotebookAssetId}, {"orderKey", orderKey}, {"kind", kind},
            {"language", kind == "chart" ? std::nullopt : std::optional<std::string>(kind)},
            {"executable", kind == "chart" ? "false" : "true"}, {"source", source}, {"attributes", attributes},
            {"revision", revision},
            {"updatedBy", "demo-user"}, {"createdAt", demoSeedAt}, {"updatedAt", demoSeedAt}};
}

// The script that refreshes the notebook's CSV, kept with it but not run by it: a block of code
// long enough that the reader unfolds it.
constexpr const char* refreshScript = R"sh(#!/usr/bin/env bash
# Refreshes signups.csv from the warehouse before the notebook is run.
set -euo pipefail
out="${1:-signups.csv}"
since="$(date -d '-8 weeks' +%F)"
psql "$WAREHOUSE_URL" --csv --quiet > "$out.tmp" <<SQL
SELECT date_trunc('week', created_at)::date AS week,
       count(*) AS signups,
       region
FROM accounts
WHERE created_at >= '$since'
GROUP BY 1, 3
ORDER BY 1
SQL
mv "$out.tmp" "$out"
echo "wrote $(wc -l < "$out") rows to $out")sh";

// The kind "code" would come out of notebookCell with language "code" and executable "true", so
// both are overwritten. With "false" the script is left out when a run of the whole notebook picks
// its cells.
ShapeLog::Row refreshScriptCell()
{
    ShapeLog::Row cell = notebookCell("cell-demo-refresh", "a3", "code", refreshScript, "1");
    cell["language"] = "bash";
    cell["executable"] = "false";
    return cell;
}

// A result of the "weekly" cell: its main one, or one published under a name of its own.
ShapeLog::Row notebookResult(const std::string& id, const std::optional<std::string>& name, const ordered_json& schema,
                             int rowCount, const ordered_json& previewRows)
{
    // Without a name the result is the cell's main one, with a null name and the ref "#weekly";
    // the name "regions" gives "#weekly.regions". The chart cell's data name has to equal such a
    // ref.
    return {{"id", id}, {"executionId", "exec-demo-weekly"}, {"assetId", demoNotebookAssetId}, {"cellId", "cell-demo-weekly"},
            {"name", name}, {"ref", name ? "#weekly." + *name : "#weekly"}, {"schema", schema.dump()}, {"rowCount", std::to_string(rowCount)},
            {"previewRows", previewRows.dump()}, {"createdAt", demoSeedAt}};
}

// Turns pairs into the schema's list, keeping their order: {"week", "date"} becomes {"name":
// "week", "type": "date"}.
ordered_json columns(std::initializer_list<std::pair<const char*, const char*>> namesAndTypes)
{
    ordered_json schema = ordered_json::array();
    for (const auto& [name, type] : namesAndTypes)
        schema.push_back({{"name", name}, {"type", type}});
    return schema;
}

void seedDemoNotebookShapes(ShapeLog& shapes, const std::string& userId)
{
    // Held once because the cell's source and the run's manifest must carry the same text: the
    // manifest is what the run froze.
    const std::string sql = "SELECT week, signups, region FROM signups ORDER BY week";
    // The order keys "a0" to "a3" sort as text into the order of the list. The weekly cell stands
    // at revision 3, which the manifest and the execution below repeat; raising it here alone
    // would make the finished run look like one of an older source.
    shapes.upsertMany(userId, "NotebookCell",
                      {notebookCell("cell-demo-load", "a0", "python", "signups = load_csv('signups.csv')\nsignups.head()", "1"),
                       notebookCell("cell-demo-weekly", "a1", "sql", sql, "3", R"({"id": "weekly"})"),
                       notebookCell("cell-demo-chart", "a2", "chart",
                                    R"({"data": {"name": "#weekly"}, "mark": "line", "encoding": {"x": {"field": "week", "type": "temporal"}, "y": {"field": "signups", "type": "quantitative"}}})",
                                    "1"),
                       refreshScriptCell()});
    // The run is already over, with status "done" and its start and finish set. In the manifest
    // the outer braces are the list, the next pair its one entry and the inner ones that entry's
    // members; dropping a pair changes the shape of the JSON.
    shapes.upsert(userId, "NotebookRun",
                  {{"id", "run-demo-weekly"}, {"assetId", demoNotebookAssetId}, {"kind", "cell"}, {"requestedBy", userId},
                   {"manifest", ordered_json::array({{{"order", 0}, {"cellId", "cell-demo-weekly"}, {"kind", "sql"}, {"revision", 3},
                                                      {"source", sql}}}).dump()},
                   {"status", "done"}, {"createdAt", demoSeedAt}, {"expiresAt", demoSeedAt}, {"startedAt", demoSeedAt},
                   {"finishedAt", demoSeedAt}});
    // Ties the run to the cell: the results name this execution's id, and the execution names the
    // run's.
    shapes.upsert(userId, "NotebookExecution",
                  {{"id", "exec-demo-weekly"}, {"runId", "run-demo-weekly"}, {"assetId", demoNotebookAssetId},
                   {"cellId", "cell-demo-weekly"}, {"revision", "3"}, {"order", "0"}, {"executionSeq", "1"},
                   {"executionCount", "1"}, {"status", "ok"}, {"startedAt", demoSeedAt}, {"finishedAt", demoSeedAt}});
    // The signups hold whole numbers, a fraction and a null, so the number column is shown with a
    // decimal and with a gap.
    const ordered_json weekly = ordered_json::array({{{"week", "2025-01-06"}, {"signups", 120}, {"region", "North"}},
                                                     {{"week", "2025-01-13"}, {"signups", 180.5}, {"region", "South"}},
                                                     {{"week", "2025-01-20"}, {"signups", 260}, {"region", "West"}},
                                                     {{"week", "2025-01-27"}, {"signups", nullptr}, {"region", "East"}}});
    const ordered_json regions = ordered_json::array({{{"first_signup", "2025-01-02"}, {"share", 0.31}, {"region", "North"}},
                                                      {{"first_signup", "2025-01-03"}, {"share", 0.22}, {"region", "South"}},
                                                      {{"first_signup", "2025-01-05"}, {"share", 0.27}, {"region", "West"}}});
    // The column names must match the keys of the preview rows. The counts 52 and 12 are those of
    // the full results, of which the previews carry 4 and 3 rows.
    shapes.upsertMany(userId, "NotebookResult",
                      {notebookResult("res-demo-weekly", std::nullopt, columns({{"week", "date"}, {"signups", "number"}, {"region", "string"}}),
                                      52, weekly),
                       notebookResult("res-demo-regions", "regions",
                                      columns({{"first_signup", "date"}, {"share", "number"}, {"region", "string"}}), 12, regions)});
}

} // namespace

void seedNotebookDemo(ShapeLog& shapes, Store& store, const std::string& userId)
{
    // The notebook's own text is just a heading; its cells live in the NotebookCell rows written
    // next under the same asset id.
    storeAssets(store, userId,
                {{demoAnalysisAssetId, std::nullopt, std::nullopt, "document", "Signups by region",
                  analysisOpening + visitsChartFence(), demoSeedAt},
                 {demoNotebookAssetId, std::nullopt, std::nullopt, "scientific", "Signups by week",
                  "# Signups by week\n", demoSeedAt}});
    seedDemoNotebookShapes(shapes, userId);
    seedOutputKindsNotebook(shapes, store, userId);
}

} // namespace keldra::devserver
