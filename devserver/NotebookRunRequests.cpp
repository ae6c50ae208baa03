/*
 * Turns a request to run notebook cells into a queued run. The body is checked first, then the
 * cells are read and chosen by run kind, and copies of their sources go into a manifest handed to
 * NotebookRuns. Later edits to the cells therefore do not change what a queued run executes.
 * Nothing is queued unless all checks pass.
 */
#include "devserver/NotebookRunRequests.h"

#include "devserver/Crypto.h"
#include "devserver/NotebookRunRoutes.h"
#include "devserver/NotebookShapeRows.h"
#include "devserver/Reply.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// An absent column and a null one both read as empty text.
std::string rowText(const ShapeLog::Row& row, const char* column)
{
    const auto found = row.find(column);
    return found != row.end() && found->second ? *found->second : std::string();
}

// stoll throws on empty, non-numeric or too large text, and each of these becomes 0; "3" gives 3.
std::int64_t rowInteger(const ShapeLog::Row& row, const char* column)
{
    try {
        return std::stoll(rowText(row, column));
    } catch (const std::exception&) {
        return 0;
    }
}

// The hash is taken from the same copy of the source that goes into the entry, so the two always
// agree.
ordered_json manifestEntry(const ShapeLog::Row& cell, std::size_t order)
{
    const std::string source = rowText(cell, "source");
    return {{"order", order}, {"cellId", rowText(cell, "id")}, {"kind", rowText(cell, "kind")},
            {"revision", rowInteger(cell, "revision")}, {"sourceHash", crypto::sha256Hex(source)}, {"source", source}};
}

// The cells a run of that kind freezes; none when a named cell is missing.
std::optional<std::vector<ShapeLog::Row>> runCells(const std::vector<ShapeLog::Row>& cells, const std::string& kind,
                                                   const std::vector<std::string>& cellIds)
{
    std::vector<ShapeLog::Row> chosen;
    if (kind == "runAll" || kind == "restartRunAll") {
        // Keeps the order in which the cells were passed in. Both "true" and "1" count as
        // executable, as the column is text; an absent or null one does not.
        std::copy_if(cells.begin(), cells.end(), std::back_inserter(chosen), [](const ShapeLog::Row& cell) {
            const std::string executable = rowText(cell, "executable");
            return executable == "true" || executable == "1";
        });
        return chosen;
    }
    // The order is that of the request, not of the notebook, and repeats are kept: ids b, a, b
    // give three entries. One unknown id gives up the whole choice.
    for (const std::string& id : cellIds) {
        const auto found = std::find_if(cells.begin(), cells.end(), [&](const ShapeLog::Row& cell) { return rowText(cell, "id") == id; });
        if (found == cells.end())
            return std::nullopt;
        chosen.push_back(*found);
    }
    return chosen;
}

Reply requestRun(const NotebookShapeRows& rows, NotebookRuns& runs, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body || !(*body)["kind"].is_string() || !(*body)["cellIds"].is_array())
        return errorReply(400, "A run needs a kind and its cells.", "invalid_request");
    const std::string kind = (*body)["kind"].get<std::string>();
    const bool everything = kind == "runAll" || kind == "restartRunAll";
    if (!everything && kind != "cell" && kind != "render")
        return errorReply(400, "Unknown run kind.", "invalid_request");
    std::vector<std::string> cellIds;
    // Checked for the whole-notebook kinds too, although runCells then ignores the ids.
    for (const ordered_json& id : (*body)["cellIds"]) {
        if (!id.is_string())
            return errorReply(400, "Cell ids are texts.", "invalid_request");
        cellIds.push_back(id.get<std::string>());
    }
    if (!everything && cellIds.empty())
        return errorReply(400, "A run of that kind names its cells.", "invalid_request");
    const std::string assetId = request.params.at("assetId");
    // A notebook without executable cells gives an empty list here, not a missing one, so "runAll"
    // on it queues a run with an empty manifest.
    const auto cells = runCells(rows.cells(request.userId, assetId), kind, cellIds);
    if (!cells)
        return errorReply(404, "No such cell.", "not_found");
    ordered_json manifest = ordered_json::array();
    // The size is read before the entry is added, so the orders count 0, 1, 2 without gaps.
    for (const ShapeLog::Row& cell : *cells)
        manifest.push_back(manifestEntry(cell, manifest.size()));
    const std::string runId = runs.queue(assetId, manifest, kind, request.userId);
    return jsonReply(200, ordered_json{{"runId", runId}});
}

} // namespace

void addNotebookRunRequestRoute(Router& router, const NotebookShapeRows& rows, NotebookRuns& runs)
{
    router.add("POST", "/api/private/mobile/notebooks/{assetId}/runs", true,
        [&rows, &runs](const RouteRequest& request) { return requestRun(rows, runs, request); });
}

} // namespace keldra::devserver
