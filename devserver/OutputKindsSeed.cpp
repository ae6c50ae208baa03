/*
 * Seeds one finished demo notebook for a user: its asset, cells, attached CSV file, a past run,
 * and what each execution left behind. The data comes from arithmetic on row numbers rather than
 * from storage, so file, table and daily result can be built separately and still match. The cell
 * list is the centre: the manifest is filtered from it, and the manifest gives each execution its
 * order, times and id. Outputs are then looked up by cell id. Rows refer to each other through the
 * fixed ids below, so a changed id has to change wherever it is spelled out.
 */
#include "devserver/OutputKindsSeed.h"

#include "devserver/Crypto.h"
#include "devserver/DocumentRoutes.h"
#include "devserver/NotebookCellRoutes.h"
#include "devserver/NotebookDemoSeed.h"
#include "devserver/NotebookShapeRows.h"
#include "devserver/ShapeLog.h"
#include "devserver/Store.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// The same instant as kindsMoment(0). The run starts here and the executions are timed from there,
// so moving one without the other would put them out of step.
constexpr const char* kindsSeedAt = "2025-01-10T09:00:00.000Z";
constexpr const char* kindsRunId = "run-demo-kinds";
constexpr const char* kindsSessionId = "ks-demo-kinds";
constexpr const char* kindsFileId = "file-demo-orders";
constexpr const char* kindsFilePath = "notebook-files/demo-orders/data";
constexpr const char* kindsEsc = "\x1b";

// The position in this list is the region's number: row % 4 picks it, and row / 4 picks the day.
// Reordering it changes which amounts belong to which region.
constexpr std::array<const char*, 4> kindsRegions{"North", "South", "West", "East"};
// Day numbers run from 0 to 74, that is 2025-01-01 to 2025-03-16. Some output texts further down
// spell out 75 days and 300 rows as plain words, so they have to be edited together with this.
constexpr int kindsDays = 75;
// One order per region and day: the file, the table output and the daily result agree.
constexpr int kindsOrderRows = kindsDays * int(kindsRegions.size());
// The first 20 rows cover five whole days of four regions. Previews are cut short while the row
// counts stored beside them stay complete.
constexpr int kindsFilePreviewRows = 20;
constexpr int kindsResultPreviewRows = 30;

// 64 × 32: four bars over a light ground, as base64 wrapped at 76 columns the way kernels write it.
constexpr const char* kindsPng =
    "iVBORw0KGgoAAAANSUhEUgAAAEAAAAAgCAIAAAAt/+nTAAAAW0lEQVR42u3PSw2AMBQAwSroEQH1\n"
    "xBUTaCKpEcQggPA54eBdSkIaJlkBO+k+965LAABfAa55CAIAAGg9q+MRBADwPiAvWxAAAABA74Cy\n"
    "TkEAAAAAAAAAAAB/BDzRXeeXPF4gZQAAAABJRU5ErkJggg==\n";

// The date of day `n` of 2025, counting from 1 January.
std::string kindsDay(int n)
{
    // February has 28 days because the year is fixed at 2025.
    constexpr std::array<int, 12> lengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0;
    // Takes off whole months until the rest fits: 74 - 31 = 43, then 43 - 28 = 15 in month index
    // 2, which prints as 2025-03-16. The month < 11 test comes first, so the lookup stays inside
    // the array; a day number past the year's end would give a December day above 31.
    while (month < 11 && n >= lengths[std::size_t(month)])
        n -= lengths[std::size_t(month++)];
    char text[32];
    std::snprintf(text, sizeof text, "2025-%02d-%02d", month + 1, n + 1);
    return text;
}

// A moment `second` seconds into the seeded run.
std::string kindsMoment(int second)
{
    // The hour is fixed, so this holds for 0 to 3599 seconds; 600 gives 09:10:00.
    char text[48];
    std::snprintf(text, sizeof text, "2025-01-10T09:%02d:%02d.000Z", second / 60, second % 60);
    return text;
}

// The amount of an order, worked out from its row number alone, so each caller gets the same value
// without sharing data. Row 0 gives 20.00, row 1 gives 57.25, and row 5 gives 20 + 185 % 180 +
// 0.25 = 25.25.
double kindsAmount(int row)
{
    // Whole numbers from 20 to 199 plus a quarter step. Quarters are exact in binary, so two
    // printed decimals lose nothing and sums carry no rounding error.
    return double(20 + (row * 37) % 180) + double(row % 4) * 0.25;
}

// A day's revenue over the regions: the sum the SQL cell's result holds for that day of the file.
double kindsRevenue(int day)
{
    // Day 0 adds rows 0 to 3: 20.00 + 57.25 + 94.50 + 131.75 = 303.50.
    double revenue = 0;
    for (int region = 0; region < int(kindsRegions.size()); ++region)
        revenue += kindsAmount(day * int(kindsRegions.size()) + region);
    return revenue;
}

// One order as a JSON object, used by both the file preview and the table output. Row 5 is day 1,
// region 1: 2025-01-02, South, 25.25.
ordered_json kindsOrder(int row)
{
    return {{"day", kindsDay(row / int(kindsRegions.size()))},
            {"region", kindsRegions[std::size_t(row) % kindsRegions.size()]},
            {"amount", kindsAmount(row)}};
}

// The same rows as kindsOrder, as CSV text under a header line; the first is
// "2025-01-01,North,20.00". No field holds a comma or a quote, so none needs quoting.
std::string kindsOrdersCsv()
{
    std::string csv = "day,region,amount\n";
    for (int row = 0; row < kindsOrderRows; ++row) {
        char amount[32];
        std::snprintf(amount, sizeof amount, "%.2f", kindsAmount(row));
        csv += kindsDay(row / int(kindsRegions.size())) + ',' + kindsRegions[std::size_t(row) % kindsRegions.size()] + ','
            + amount + '\n';
    }
    return csv;
}

// Describes the columns and the full row count of the CSV, with only its first rows as a preview.
// Column names and order follow the CSV header.
ordered_json kindsFileProfile()
{
    ordered_json preview = ordered_json::array();
    for (int row = 0; row < kindsFilePreviewRows; ++row)
        preview.push_back(kindsOrder(row));
    return {{"columns", ordered_json::array({{{"name", "day"}, {"type", "string"}},
                                             {{"name", "region"}, {"type", "string"}},
                                             {{"name", "amount"}, {"type", "float"}}})},
            {"rowCount", kindsOrderRows},
            {"rowCountExact", true},
            {"previewRows", preview}};
}

// The uploaded file's bytes in storage and its finished row.
void seedKindsFile(ShapeLog& shapes, Store& store, const std::string& userId)
{
    // Built once, so the size and hash in the row describe exactly the bytes that were stored. The
    // object is put in place before the row that points to it.
    const std::string csv = kindsOrdersCsv();
    store.putObject(kindsFilePath, "text/csv", csv);
    shapes.upsert(userId, "NotebookFile",
                  {{"id", kindsFileId}, {"assetId", outputKindsAssetId}, {"name", "orders.csv"}, {"format", "csv"},
                   {"bytes", std::to_string(csv.size())}, {"sha256", crypto::sha256Hex(csv)}, {"storageRef", kindsFilePath},
                   {"profile", kindsFileProfile().dump()}, {"attachedBy", userId}, {"createdAt", kindsSeedAt},
                   {"uploadedAt", kindsSeedAt}});
}

// A cell as listed in kindsCells(). The name is what other cells call its data by, and it is
// absent for cells nothing refers to; values holds extra attributes and defaults to none so that
// entries can leave it out.
struct KindsCell {
    const char* id;
    const char* orderKey;
    const char* kind;
    std::optional<std::string> name;
    std::string source;
    std::optional<ordered_json> values = std::nullopt;
};

// Decides which cells enter the manifest and so get an execution. The kinds are turned into
// strings first because comparing two const char* would compare addresses, not text.
bool kindsExecutable(const KindsCell& cell)
{
    return std::string(cell.kind) == "python" || std::string(cell.kind) == "sql";
}

// Turns a cell into its shape row, where numbers and booleans are written as text. For an
// executable cell the language is its kind; for the others it is null.
ShapeLog::Row kindsCellRow(const KindsCell& cell, const std::string& userId)
{
    std::optional<std::string> attributes;
    // Attributes stay null when there is neither a name nor values, rather than becoming an empty
    // object. The name is stored under "id": the orders cell gets {"id":"orders","values":{...}}.
    if (cell.name || cell.values) {
        ordered_json object = ordered_json::object();
        if (cell.name)
            object["id"] = *cell.name;
        if (cell.values)
            object["values"] = *cell.values;
        attributes = object.dump();
    }
    const bool executable = kindsExecutable(cell);
    return {{"id", cell.id}, {"assetId", outputKindsAssetId}, {"orderKey", cell.orderKey}, {"kind", cell.kind},
            {"language", executable ? std::optional<std::string>(cell.kind) : std::nullopt},
            {"executable", executable ? "true" : "false"}, {"source", cell.source}, {"attributes", attributes},
            {"revision", "1"}, {"updatedBy", userId}, {"createdAt", kindsSeedAt}, {"updatedAt", kindsSeedAt}};
}

// The notebook's cells, built on the first call and shared by later ones. The failing cell has to
// stay the last executable one, since the last manifest entry is the one marked as an error. Order
// keys sort bytewise, so "b0" follows "a9". The chart cell is not executed: it reads "#daily", the
// ref given to the SQL cell's result.
const std::vector<KindsCell>& kindsCells()
{
    static const std::vector<KindsCell> cells{
        {"cell-kinds-intro", "a0", "markdown", std::nullopt,
         "# Every output kind\n\nEach code cell below ran once, in a kernel session that has since ended; together "
         "they leave every kind of output a notebook shows."},
        {"cell-kinds-orders", "a1", "data", "orders", "",
         ordered_json{{"file", kindsFileId}, {"source", "orders.csv"}, {"format", "csv"}}},
        {"cell-kinds-report", "a2", "python", "report",
         "import warnings\nprint('Loading orders.csv')\nprint(f'Read {len(orders)} rows.')\n"
         "warnings.warn('3 rows have no region')\ncolour_summary(orders)"},
        {"cell-kinds-summary", "a3", "python", "summary", "display(Markdown(summary_text(orders)))"},
        {"cell-kinds-table", "a4", "python", "by_region",
         "orders.groupby(['day', 'region']).amount.sum().reset_index()"},
        {"cell-kinds-daily", "a5", "sql", "daily",
         "SELECT day, SUM(amount) AS revenue FROM orders GROUP BY day ORDER BY day"},
        {"cell-kinds-chart", "a6", "chart", std::nullopt,
         R"({"title": "Revenue by day", "data": {"name": "#daily"}, "mark": "line", "encoding": {"x": {"field": "day", "type": "temporal"}, "y": {"field": "revenue", "type": "quantitative"}}})"},
        {"cell-kinds-vega", "a7", "python", "by_region_chart", "alt.Chart(totals).mark_bar().encode(x='region', y='revenue')"},
        {"cell-kinds-image", "a8", "python", "thumbnail", "Image(filename='bars.png')"},
        {"cell-kinds-widget", "a9", "python", "slider", "widgets.IntSlider(value=7, max=30)"},
        {"cell-kinds-error", "b0", "python", "ratio", "orders.amount.sum() / returns.amount.sum()"},
    };
    return cells;
}

// A piece of text printed to stdout or stderr. The index is the output's place within its
// execution, counted from 0.
ordered_json kindsStream(int index, const char* name, std::string text)
{
    return {{"index", index}, {"outputType", "stream"}, {"name", name}, {"text", std::move(text)}};
}

// An output whose bundle maps MIME types to forms of the same content, usually a rich one with a
// plain text fallback.
ordered_json kindsDisplay(int index, const char* outputType, ordered_json bundle)
{
    return {{"index", index}, {"outputType", outputType}, {"data", std::move(bundle)}};
}

// Wraps text in an ANSI colour code such as "0;31" for red, and resets it afterwards so the colour
// does not run on into the text that follows.
std::string kindsColoured(const char* code, const std::string& text)
{
    return std::string(kindsEsc) + "[" + code + "m" + text + kindsEsc + "[0m";
}

// All 300 orders inline as a table with its own schema, unlike the shortened file preview. The row
// count in the plain text is a literal that matches kindsOrderRows.
ordered_json kindsBigTable()
{
    ordered_json rows = ordered_json::array();
    for (int row = 0; row < kindsOrderRows; ++row)
        rows.push_back(kindsOrder(row));
    const ordered_json fields = ordered_json::array({{{"name", "day"}, {"type", "string"}},
                                                     {{"name", "region"}, {"type", "string"}},
                                                     {{"name", "amount"}, {"type", "number"}}});
    return {{"application/vnd.dataresource+json", {{"schema", {{"fields", fields}}}, {"data", rows}}},
            {"text/plain", "<DataFrame: 300 rows x 3 columns>"}};
}

ordered_json kindsVegaLite()
{
    ordered_json values = ordered_json::array();
    // These revenues come from their own formula and are not summed from the orders: North 4200,
    // South 3830, West 5660, East 5290.
    for (std::size_t region = 0; region < kindsRegions.size(); ++region)
        values.push_back({{"region", kindsRegions[region]}, {"revenue", 4200 + int(region) * 730 - int(region % 2) * 1100}});
    const ordered_json chart{{"$schema", "https://vega.github.io/schema/vega-lite/v5.json"},
                             {"data", {{"values", values}}},
                             {"mark", "bar"},
                             {"encoding", {{"x", {{"field", "region"}, {"type", "nominal"}}},
                                           {"y", {{"field", "revenue"}, {"type", "quantitative"}}}}}};
    return {{"application/vnd.vegalite.v5+json", chart}, {"text/plain", "alt.Chart(...)"}};
}

// Coloured traceback entries, one of which spans two lines. In[8] is the execution count of the
// failing cell, eighth in the manifest, so adding or removing an executable cell before it changes
// that number.
ordered_json kindsTraceback()
{
    return ordered_json::array(
        {kindsColoured("0;31", "---------------------------------------------------------------------------"),
         kindsColoured("0;31", "ZeroDivisionError") + "                         Traceback (most recent call last)",
         "Cell " + kindsColoured("0;32", "In[8]") + ", line 1\n" + kindsColoured("0;32", "----> 1") +
             " orders.amount.sum() / returns.amount.sum()",
         kindsColoured("0;31", "ZeroDivisionError") + ": float division by zero"});
}

// What each code cell's execution left, by cell id.
std::vector<ordered_json> kindsOutputs(const std::string& cellId)
{
    // Mixes both streams, coloured text and a final value, to show how they sit together in one
    // cell. The execution count of 1 fits this cell being first in the manifest.
    if (cellId == "cell-kinds-report")
        return {kindsStream(0, "stdout", "Loading orders.csv\n"),
                kindsStream(1, "stdout", "Read 300 rows.\n"),
                kindsStream(2, "stderr", "UserWarning: 3 rows have no region\n"),
                kindsStream(3, "stdout", kindsColoured("1;32", "ok") + " orders checked\n"),
                {{"index", 4}, {"outputType", "execute_result"}, {"executionCount", 1},
                 {"data", {{"text/plain", kindsColoured("32", "North 1,204.50") + "  " + kindsColoured("33", "South 980.25")
                                              + "  " + kindsColoured("31", "East 612.00")}}}}};
    if (cellId == "cell-kinds-summary")
        return {kindsDisplay(0, "display_data",
                             {{"text/markdown", "## Summary\n\n- **300** orders over **75** days\n- Four regions; "
                                                "*West* leads\n\n| region | share |\n|---|---|\n| West | 31% |\n| North | 27% |"},
                              {"text/plain", "<IPython.core.display.Markdown object>"}})};
    if (cellId == "cell-kinds-table")
        return {kindsDisplay(0, "execute_result", kindsBigTable())};
    if (cellId == "cell-kinds-vega")
        return {kindsDisplay(0, "display_data", kindsVegaLite())};
    if (cellId == "cell-kinds-image")
        return {kindsDisplay(0, "display_data", {{"image/png", kindsPng}, {"text/plain", "<IPython.core.display.Image object>"}})};
    if (cellId == "cell-kinds-widget")
        return {kindsDisplay(0, "display_data",
                             {{"application/vnd.jupyter.widget-view+json", {{"model_id", "5f1c"}, {"version_major", 2}}},
                              {"text/html", "<input type=\"range\" min=\"0\" max=\"30\" value=\"7\">"}})};
    if (cellId == "cell-kinds-error")
        return {{{"index", 0}, {"outputType", "error"}, {"ename", "ZeroDivisionError"},
                 {"evalue", "float division by zero"}, {"traceback", kindsTraceback()}}};
    // The SQL cell ends up here: it leaves no outputs, and its data is stored as a NotebookResult
    // instead.
    return {};
}

// The SQL cell's result: 30 days of preview, though the row count says 75. The ref "#daily" is the
// name by which the chart cell finds it.
ShapeLog::Row kindsDailyResult(const std::string& executionId, const std::string& createdAt)
{
    ordered_json preview = ordered_json::array();
    for (int day = 0; day < kindsResultPreviewRows; ++day)
        preview.push_back({{"day", kindsDay(day)}, {"revenue", kindsRevenue(day)}});
    const ordered_json schema = ordered_json::array({{{"name", "day"}, {"type", "date"}}, {{"name", "revenue"}, {"type", "number"}}});
    return {{"id", "res-demo-kinds-daily"}, {"executionId", executionId}, {"assetId", outputKindsAssetId},
            {"cellId", "cell-kinds-daily"}, {"name", std::nullopt}, {"ref", "#daily"}, {"schema", schema.dump()},
            {"rowCount", std::to_string(kindsDays)}, {"previewRows", preview.dump()}, {"createdAt", createdAt}};
}

// The run that ran every code cell in order, stopping at the error in the last one.
ordered_json kindsManifest()
{
    ordered_json manifest = ordered_json::array();
    for (const KindsCell& cell : kindsCells()) {
        // Markdown, data and chart cells are skipped. The order is the array's size before the
        // entry is added, so it runs 0 to 7 without gaps even though the skipped cells lie
        // between.
        if (kindsExecutable(cell))
            manifest.push_back({{"order", manifest.size()}, {"cellId", cell.id}, {"kind", cell.kind}, {"revision", 1},
                                {"source", cell.source}});
    }
    return manifest;
}

// Writes the ended kernel session and the run that used it. The run carries the manifest with each
// cell's source and ends in "error" because its last cell failed.
void seedKindsRun(ShapeLog& shapes, const std::string& userId)
{
    const ordered_json manifest = kindsManifest();
    // Two seconds per entry: eight entries give 09:00:16, the moment the last execution finishes.
    const std::string finished = kindsMoment(2 * int(manifest.size()));
    shapes.upsert(userId, "KernelSession",
                  {{"id", kindsSessionId}, {"assetId", outputKindsAssetId}, {"deviceId", "device-demo"},
                   {"imageDigest", "sha256:demo"}, {"startedAt", kindsSeedAt}, {"endedAt", kindsMoment(600)},
                   {"endReason", "idle"}});
    shapes.upsert(userId, "NotebookRun",
                  {{"id", kindsRunId}, {"assetId", outputKindsAssetId}, {"kind", "runAll"}, {"requestedBy", userId},
                   {"manifest", manifest.dump()}, {"sessionId", kindsSessionId}, {"status", "error"},
                   {"createdAt", kindsSeedAt}, {"expiresAt", finished}, {"startedAt", kindsSeedAt}, {"finishedAt", finished}});
}

// Writes one execution per manifest entry, then its outputs. The manifest is rebuilt from the same
// cell list, so it equals the one stored in the run. Entry n runs from second 2n + 1 to 2n + 2:
// the SQL cell, order 3, runs from 09:00:07 to 09:00:08.
void seedKindsExecutions(ShapeLog& shapes, const std::string& userId)
{
    NotebookShapeRows rows(shapes);
    const ordered_json manifest = kindsManifest();
    for (const ordered_json& entry : manifest) {
        const int order = entry["order"].get<int>();
        const std::string cellId = entry["cellId"].get<std::string>();
        const std::string executionId = "exec-demo-kinds-" + std::to_string(order);
        // Only the last entry fails, which agrees with the run's own status and with the traceback
        // kept for that cell.
        const bool failed = order + 1 == int(manifest.size());
        shapes.upsert(userId, "NotebookExecution",
                      {{"id", executionId}, {"runId", kindsRunId}, {"assetId", outputKindsAssetId}, {"cellId", cellId},
                       {"revision", "1"}, {"order", std::to_string(order)}, {"sessionId", kindsSessionId},
                       {"executionSeq", std::to_string(order + 1)}, {"executionCount", std::to_string(order + 1)},
                       {"status", failed ? "error" : "ok"}, {"startedAt", kindsMoment(2 * order + 1)},
                       {"finishedAt", kindsMoment(2 * order + 2)}});
        for (const ordered_json& output : kindsOutputs(cellId))
            rows.output(userId, outputKindsAssetId, executionId, cellId, output);
        // The result is dated at the moment its execution finished and carries that execution's
        // id.
        if (cellId == "cell-kinds-daily")
            shapes.upsert(userId, "NotebookResult", kindsDailyResult(executionId, kindsMoment(2 * order + 2)));
    }
}

} // namespace

// Writes the asset first, then what belongs to it: cells as one batch, the file that the data cell
// names, the run, and last the executions that point to the run and its session.
void seedOutputKindsNotebook(ShapeLog& shapes, Store& store, const std::string& userId)
{
    storeAssets(store, userId,
                {{outputKindsAssetId, std::nullopt, std::nullopt, notebookAssetKind, "Every output kind",
                  "# Every output kind\n", kindsSeedAt}});
    std::vector<ShapeLog::Row> cells;
    for (const KindsCell& cell : kindsCells())
        cells.push_back(kindsCellRow(cell, userId));
    shapes.upsertMany(userId, "NotebookCell", cells);
    seedKindsFile(shapes, store, userId);
    seedKindsRun(shapes, userId);
    seedKindsExecutions(shapes, userId);
}

} // namespace keldra::devserver
