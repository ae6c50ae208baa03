/*
 * Imports Jupyter notebook files as new assets and exports a notebook's cells as such a file.
 * Import takes two requests to one address: the first hands out a storage reference and a signed
 * upload address, the second, sent after the upload, finds the stored file by that reference,
 * checks it and writes asset, cells and outputs. Export reads cells, executions and outputs
 * through NotebookShapeRows and joins them in memory, giving a code cell the outputs of its latest
 * finished execution.
 */
#include "devserver/NotebookTransferRoutes.h"

#include "devserver/CreationRoutes.h"
#include "devserver/Crypto.h"
#include "devserver/NotebookShapeRows.h"
#include "devserver/Reply.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/StorageRoutes.h"
#include "devserver/Store.h"
#include "devserver/UploadSigner.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

constexpr const char* jupyterContentType = "application/x-ipynb+json";
constexpr const char* importRefPrefix = "nbimport_";

// Both import steps build the path here, so the second finds what was uploaded after the first.
// The reference goes in unchanged; one that comes from a request has to pass isValidImportRef
// first.
std::string importObjectPath(const std::string& storageRef)
{
    return "notebook-imports/" + storageRef + ".ipynb";
}

std::string rowText(const ShapeLog::Row& row, const std::string& column)
{
    const auto found = row.find(column);
    return found == row.end() || !found->second ? std::string() : *found->second;
}

// Keeps null apart from empty text, so that callers can put their own default in place of a
// missing value.
std::optional<std::string> rowOptional(const ShapeLog::Row& row, const std::string& column)
{
    const auto found = row.find(column);
    return found == row.end() ? std::nullopt : found->second;
}

// A notebook file's multi-line text: a string, or an array of strings joined.
std::string jupyterText(const ordered_json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    // Parts that are not text add nothing, and a value that is neither text nor array gives an
    // empty text.
    std::string joined;
    if (value.is_array()) {
        for (const ordered_json& part : value)
            joined += part.is_string() ? part.get<std::string>() : std::string();
    }
    return joined;
}

// A member of another type counts as missing: a number under the key gives the fallback.
std::string stringOr(const ordered_json& object, const char* key, const std::string& fallback)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// Requires the prefix, at least one character after it, and nothing but letters, digits and
// underscores, so neither a slash nor a dot gets into the object path. nbimport_a1 passes,
// nbimport_ alone does not. The characters are taken as unsigned because isalnum is undefined for
// negative values.
bool isValidImportRef(const std::string& ref)
{
    return ref.rfind(importRefPrefix, 0) == 0 && ref.size() > std::string_view(importRefPrefix).size()
        && std::all_of(ref.begin(), ref.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// One notebook file output in the run loop's output row form.
ordered_json outputRowOf(const ordered_json& output, std::size_t index)
{
    // Renames the file's members to those NotebookShapeRows::output reads, such as output_type to
    // outputType. Members that are absent or of the wrong type are left out and end as null
    // columns.
    ordered_json row{{"index", index}, {"outputType", stringOr(output, "output_type", "display_data")}};
    if (output.contains("name") && output["name"].is_string())
        row["name"] = output["name"];
    if (output.contains("text"))
        row["text"] = jupyterText(output["text"]);
    for (const char* key : {"data", "metadata", "traceback"}) {
        if (output.contains(key) && !output[key].is_null())
            row[key] = output[key];
    }
    if (output.contains("execution_count") && output["execution_count"].is_number_integer())
        row["executionCount"] = output["execution_count"];
    for (const char* key : {"ename", "evalue"}) {
        if (output.contains(key) && output[key].is_string())
            row[key] = output[key];
    }
    return row;
}

bool isJupyterNotebook(const ordered_json& notebook)
{
    // The order of the tests matters: a member of a const JSON object may be indexed only once it
    // is known to exist. A discarded parse result is not an object and fails at the first test.
    return notebook.is_object() && notebook.value("nbformat", 0) == 4 && notebook.contains("cells")
        && notebook["cells"].is_array()
        && std::all_of(notebook["cells"].begin(), notebook["cells"].end(),
                       [](const ordered_json& cell) { return cell.is_object() && cell.contains("cell_type"); });
}

// The cell's outputs as one finished execution outside any session; answers how many outputs.
std::size_t importOutputs(NotebookShapeRows& rows, const std::string& userId, const std::string& assetId,
                          const std::string& cellId, std::size_t order, const ordered_json& cell)
{
    const ordered_json outputs = cell.contains("outputs") && cell["outputs"].is_array() ? cell["outputs"] : ordered_json::array();
    const bool counted = cell.contains("execution_count") && cell["execution_count"].is_number_integer();
    // A code cell that was never run gets no execution. One with a count but no outputs still gets
    // one, so that the count survives a later export.
    if (outputs.empty() && !counted)
        return 0;
    // The file has no status of its own for a cell, so a single error output marks the whole
    // execution as failed.
    const bool failed = std::any_of(outputs.begin(), outputs.end(), [](const ordered_json& output) {
        return output.is_object() && stringOr(output, "output_type", "") == "error";
    });
    // The finish time is that of the import. Without one, latestByCell would pass over the
    // execution and an export would lose the outputs.
    ordered_json report{{"order", order}, {"status", failed ? "error" : "ok"}, {"finishedAt", internetNow()}};
    if (counted)
        report["executionCount"] = cell["execution_count"];
    ordered_json rowsOfOutputs = ordered_json::array();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // The index is the position in the file, so a skipped entry leaves a gap: with entry 1
        // skipped, the others keep 0 and 2.
        if (outputs[i].is_object())
            rowsOfOutputs.push_back(outputRowOf(outputs[i], i));
    }
    report["outputs"] = rowsOfOutputs;
    // A manifest of one entry with the report's order, which is how execution() finds the cell id.
    const ordered_json manifest = ordered_json::array({{{"order", order}, {"cellId", cellId}, {"revision", 1}}});
    // The executions of one import share a run id made from the asset id, and have no session.
    rows.execution(userId, assetId, "import-" + assetId, manifest, std::nullopt, report);
    return rowsOfOutputs.size();
}

Reply importUploadPlace(Store& store, const UploadSigner& signer, const RouteRequest& request, const ordered_json& body)
{
    // The size has to be a whole number of zero or more.
    if (!body["bytes"].is_number_integer() || body["bytes"].get<std::int64_t>() < 0)
        return badRequest();
    const std::string ref = crypto::newId(importRefPrefix);
    const std::string object = importObjectPath(ref);
    // Size and type are announced under the same object path that the signed address below is made
    // for.
    announceUpload(store, object, jupyterContentType, body["bytes"].get<std::int64_t>());
    return jsonReply(200, ordered_json{{"storageRef", ref},
                                       {"uploadUrl", storageOrigin(request) + signer.signedTarget(object)},
                                       {"contentType", jupyterContentType}});
}

Reply importUploaded(Store& store, ShapeLog& shapes, NotebookShapeRows& rows, const RouteRequest& request,
                     const ordered_json& body)
{
    if (!body["storageRef"].is_string() || !body["title"].is_string())
        return badRequest();
    const std::string ref = body["storageRef"].get<std::string>();
    // The reference is checked before a path is made from it. A malformed one gets the same answer
    // as one whose file has not arrived.
    const std::optional<Store::Object> file = isValidImportRef(ref) ? store.object(importObjectPath(ref)) : std::nullopt;
    if (!file)
        return errorReply(400, "The notebook file has not been uploaded.", "not_uploaded");
    // With exceptions turned off, broken JSON gives a discarded value, which the next check turns
    // into a 400.
    const ordered_json notebook = ordered_json::parse(file->bytes, nullptr, false);
    if (!isJupyterNotebook(notebook))
        return errorReply(400, "The file is not a Jupyter notebook (nbformat 4).", "invalid_notebook");
    const std::string title = body["title"].get<std::string>();
    const std::string assetId = crypto::newId("asset-");
    // Comes after the checks, so that a refused file leaves no asset behind.
    createAssetRows(store, shapes, request.userId, assetId, "scientific", title, "");
    std::size_t outputs = 0;
    std::size_t order = 0;
    for (const ordered_json& cell : notebook["cells"]) {
        const std::string type = stringOr(cell, "cell_type", "");
        // Code cells become python; the other types, raw included, become markdown, so a raw cell
        // is exported as markdown later.
        const std::string kind = type == "code" ? "python" : "markdown";
        const std::string source = cell.contains("source") ? jupyterText(cell["source"]) : std::string();
        // Appending the cells one after another keeps the order of the file, as each call places
        // its cell after the last one stored.
        const std::string cellId = rows.insertCell(request.userId, assetId, std::nullopt, true, kind, source);
        if (type == "code")
            outputs += importOutputs(rows, request.userId, assetId, cellId, order, cell);
        // Counts cells of every type: in code, markdown, code the two executions get the orders 0
        // and 2.
        ++order;
    }
    return jsonReply(200, ordered_json{{"id", assetId}, {"title", title}, {"cells", notebook["cells"].size()},
                                       {"outputs", outputs}});
}

ordered_json parsedOr(const std::optional<std::string>& text, ordered_json fallback)
{
    if (!text)
        return fallback;
    ordered_json value = ordered_json::parse(*text, nullptr, false);
    // A stored text that is not valid JSON is treated like a missing one, so the export still gets
    // a value of the expected shape.
    return value.is_discarded() ? fallback : value;
}

ordered_json jupyterOutput(const ShapeLog::Row& row)
{
    const std::string type = rowText(row, "outputType");
    ordered_json output{{"output_type", type}};
    // The notebook format gives each output type its own members: streams have a name and text,
    // errors a traceback, the others data and metadata.
    if (type == "stream") {
        output["name"] = rowOptional(row, "name").value_or("stdout");
        output["text"] = rowText(row, "text");
    } else if (type == "error") {
        output["ename"] = rowText(row, "ename");
        output["evalue"] = rowText(row, "evalue");
        output["traceback"] = parsedOr(rowOptional(row, "traceback"), ordered_json::array());
    } else {
        output["data"] = parsedOr(rowOptional(row, "data"), ordered_json::object());
        output["metadata"] = parsedOr(rowOptional(row, "metadata"), ordered_json::object());
        if (type == "execute_result") {
            const std::optional<std::string> count = rowOptional(row, "executionCount");
            // An execute_result must have the count member, so an unknown count is written as null
            // rather than left out.
            output["execution_count"] = count ? ordered_json(std::stoll(*count)) : ordered_json(nullptr);
        }
    }
    return output;
}

// Each cell's latest finished execution.
std::map<std::string, ShapeLog::Row> latestByCell(const std::vector<ShapeLog::Row>& executions)
{
    std::map<std::string, ShapeLog::Row> latest;
    for (const ShapeLog::Row& execution : executions) {
        const std::string finished = rowText(execution, "finishedAt");
        const std::string status = rowText(execution, "status");
        // A skipped execution does not count even with a finish time; otherwise it would hide the
        // outputs of an earlier real one.
        if (finished.empty() || status == "pending" || status == "running" || status == "skipped")
            continue;
        auto [held, inserted] = latest.emplace(rowText(execution, "cellId"), execution);
        // Times are compared as texts, which follows time as long as they share one UTC format. A
        // finish at 10:05:00 replaces one at 10:00:00; on a tie the row met first stays.
        if (!inserted && rowText(held->second, "finishedAt") < finished)
            held->second = execution;
    }
    return latest;
}

ordered_json jupyterCell(const ShapeLog::Row& cell, const std::map<std::string, ShapeLog::Row>& latest,
                         const std::vector<ShapeLog::Row>& outputs)
{
    const std::string kind = rowText(cell, "kind");
    const std::string cellId = rowText(cell, "id");
    // Python and sql both export as code, so the difference between them is not kept in the file.
    // A kind other than these and markdown becomes raw.
    ordered_json out{{"cell_type", kind == "markdown" ? "markdown" : (kind == "python" || kind == "sql") ? "code" : "raw"},
                     {"id", cellId}, {"metadata", ordered_json::object()}, {"source", rowText(cell, "source")}};
    // Only code cells may have execution_count and outputs in the notebook format.
    if (out["cell_type"] != "code")
        return out;
    // Both members are required on a code cell, so one that has not run gets a null count and an
    // empty list.
    out["execution_count"] = nullptr;
    out["outputs"] = ordered_json::array();
    const auto execution = latest.find(cellId);
    if (execution == latest.end())
        return out;
    if (const std::optional<std::string> count = rowOptional(execution->second, "executionCount"))
        out["execution_count"] = std::stoll(*count);
    // Pointers avoid copying the rows; they stay valid because `outputs` is not changed while they
    // are in use.
    std::vector<const ShapeLog::Row*> own;
    for (const ShapeLog::Row& output : outputs) {
        if (rowText(output, "executionId") == rowText(execution->second, "id"))
            own.push_back(&output);
    }
    // Sorted by number, since as texts index 10 would come before index 2.
    std::stable_sort(own.begin(), own.end(), [](const ShapeLog::Row* a, const ShapeLog::Row* b) {
        return std::stoll(rowText(*a, "index")) < std::stoll(rowText(*b, "index"));
    });
    for (const ShapeLog::Row* output : own)
        out["outputs"].push_back(jupyterOutput(*output));
    return out;
}

Reply exportJupyter(ShapeLog& shapes, NotebookShapeRows& rows, const RouteRequest& request)
{
    const std::string assetId = request.params.at("id");
    const std::vector<ShapeLog::Row> cells = rows.cells(request.userId, assetId);
    // Tells an empty notebook from an unknown one: with no cells but an asset row, the export is a
    // file without cells; with neither it is a 404.
    const ShapeLog::Page asset =
        shapes.read(ShapeLog::Query{request.userId, "Asset", std::pair{std::string("id"), assetId}, {"id"}}, -1, 1);
    if (cells.empty() && asset.operations.empty())
        return notFound();
    const auto latest = latestByCell(rows.rows(request.userId, "NotebookExecution", assetId));
    const std::vector<ShapeLog::Row> outputs = rows.rows(request.userId, "NotebookOutput", assetId);
    // Cell ids, which jupyterCell writes, belong to the format from minor version 5 on.
    ordered_json notebook{{"nbformat", 4}, {"nbformat_minor", 5},
                          {"metadata", {{"kernelspec", {{"name", "python3"}, {"display_name", "Python 3"}, {"language", "python"}}},
                                        {"language_info", {{"name", "python"}}}}},
                          {"cells", ordered_json::array()}};
    for (const ShapeLog::Row& cell : cells)
        notebook["cells"].push_back(jupyterCell(cell, latest, outputs));
    return Reply{200, jupyterContentType, notebook.dump(1), {}, false, {}, {}};
}

} // namespace

// The handlers hold references, so store, shapes, signer and rows have to live as long as the
// router can call them.
void addNotebookTransferRoutes(Router& router, Store& store, ShapeLog& shapes, const UploadSigner& signer,
                               NotebookShapeRows& rows)
{
    router.add("POST", "/api/private/mobile/notebooks/import", true,
               [&store, &shapes, &signer, &rows](const RouteRequest& request) {
                   const auto body = objectBody(request);
                   if (!body)
                       return badRequest();
                   // Comparing as JSON lets a missing or non-text step pass without an exception.
                   // Any step other than upload goes on to the import.
                   if (body->value("step", ordered_json()) == "upload")
                       return importUploadPlace(store, signer, request, *body);
                   return importUploaded(store, shapes, rows, request, *body);
               });
    router.add("GET", "/api/private/mobile/notebooks/{id}/ipynb", true,
               [&shapes, &rows](const RouteRequest& request) { return exportJupyter(shapes, rows, request); });
}

} // namespace keldra::devserver
