/*
 * Writes notebook cells, sessions, runs, executions, outputs and results as text rows to a
 * ShapeLog, and reads rows back to put cells in order. A new cell takes an order key between its
 * neighbours' keys, so no other row has to be rewritten. A run goes from runQueued through
 * runClaimed and execution to runFinished, which address the NotebookRun row by the same id. An
 * execution report is resolved to its cell through the run's manifest, and the outputs and results
 * written after it carry the new execution's id.
 */
#include "devserver/NotebookShapeRows.h"

#include "devserver/Crypto.h"
#include "devserver/Reply.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// The digits stand in ascending code point order, so comparing two keys as texts gives the same
// answer as comparing them digit by digit. Reordering them would break the sort in cells().
constexpr const char orderDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int orderBase = 62;
constexpr std::size_t everyRow = 1'000'000;

// A character that is not a digit counts as 0. The search stops after orderBase characters, so the
// terminating null is not taken for a digit.
int orderDigit(char c)
{
    const char* found = std::find(orderDigits, orderDigits + orderBase, c);
    return found == orderDigits + orderBase ? 0 : int(found - orderDigits);
}

// A missing column and a null one both read as empty text, which is how cells() recognises a row
// that is not deleted.
std::string textOf(const ShapeLog::Row& row, const std::string& column)
{
    const auto found = row.find(column);
    return found == row.end() || !found->second ? std::string() : *found->second;
}

std::optional<std::string> rowMemberText(const ordered_json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return found->is_string() ? found->get<std::string>() : found->dump();
}

// Takes JSON integers only: 7 gives the text 7, while 7.5 or a quoted 7 gives no value and leaves
// the default to the caller.
std::optional<std::string> numberMember(const ordered_json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer())
        return std::nullopt;
    return std::to_string(found->get<std::int64_t>());
}

// Text members as they are; arrays of text (the notebook file form of multi-line text) joined.
std::optional<std::string> joinedMemberText(const ordered_json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (found->is_array()) {
        std::string joined;
        // A part that is not text goes in as its JSON text. Parts are joined without a separator,
        // since the lines of a notebook file carry their own line breaks.
        for (const ordered_json& part : *found)
            joined += part.is_string() ? part.get<std::string>() : part.dump();
        return joined;
    }
    return found->is_string() ? found->get<std::string>() : found->dump();
}

// JSON members kept as JSON text.
std::optional<std::string> jsonMember(const ordered_json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    // Unlike rowMemberText, a text keeps its quotes here, so the column can be parsed as JSON
    // again.
    return found->dump();
}

// Two minutes from now in UTC. The milliseconds are written as zeros, because strftime works on
// whole seconds.
std::string leaseEnd()
{
    const auto end = std::chrono::system_clock::now() + std::chrono::minutes(2);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(end);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", std::gmtime(&seconds));
    return text;
}

// The pointer leads into `manifest` and is valid only as long as that is. Orders are compared as
// JSON values, so the number 2 does not match the text 2; a report without an order matches
// nothing.
const ordered_json* manifestEntry(const ordered_json& manifest, const ordered_json& report)
{
    const auto order = report.find("order");
    if (!manifest.is_array() || order == report.end())
        return nullptr;
    for (const ordered_json& entry : manifest) {
        if (entry.is_object() && entry.value("order", ordered_json()) == *order)
            return &entry;
    }
    return nullptr;
}

} // namespace

// Walks both keys digit by digit, copying the lower digit until there is room for one in between.
// It needs `before` to sort below `after` when both are given. With both empty the range is 0 to
// 62 and the key is V (31); after V with no upper bound it is k (46); before V with no lower bound
// it is F (15).
std::string orderKeyBetween(const std::string& before, const std::string& after)
{
    std::string key;
    bool bounded = !after.empty();
    for (std::size_t i = 0;; ++i) {
        const int low = i < before.size() ? orderDigit(before[i]) : 0;
        const int high = bounded && i < after.size() ? orderDigit(after[i]) : orderBase;
        // A gap above one puts the middle strictly between both digits, and so above 0, which is
        // why a finished key does not end in 0.
        if (high - low > 1) {
            key += orderDigits[(low + high) / 2];
            return key;
        }
        // Neighbouring digits leave no room at this place: between A and B the key takes A, is
        // then free of the upper bound, and ends as AV. With equal digits, as between AV and AX,
        // the bound stays in force and the result is AW.
        key += orderDigits[low];
        // Once the key has a digit below the upper bound's, nothing after it can reach the bound.
        if (high != low)
            bounded = false;
    }
}

std::vector<ShapeLog::Row> NotebookShapeRows::rows(const std::string& userId, const std::string& table,
                                                   const std::string& assetId) const
{
    const ShapeLog::Page page =
        shapes_.read(ShapeLog::Query{userId, table, std::pair{std::string("assetId"), assetId}, {}}, -1, everyRow);
    std::vector<ShapeLog::Row> found;
    for (const ShapeLog::Operation& operation : page.operations)
        found.push_back(operation.value);
    return found;
}

std::vector<ShapeLog::Row> NotebookShapeRows::cells(const std::string& userId, const std::string& assetId) const
{
    std::vector<ShapeLog::Row> found = rows(userId, "NotebookCell", assetId);
    // Deleted cells are still rows of the table, marked by deletedAt, and have to be dropped
    // before neighbours are chosen.
    std::erase_if(found, [](const ShapeLog::Row& row) { return !textOf(row, "deletedAt").empty(); });
    // Cells with equal order keys keep the order in which rows() gave them.
    std::stable_sort(found.begin(), found.end(), [](const ShapeLog::Row& a, const ShapeLog::Row& b) {
        return textOf(a, "orderKey") < textOf(b, "orderKey");
    });
    return found;
}

std::string NotebookShapeRows::orderKeyAfter(const std::string& userId, const std::string& assetId,
                                             const std::optional<std::string>& afterId, const std::string& movingId) const
{
    std::vector<ShapeLog::Row> ordered = cells(userId, assetId);
    // A cell being moved must not count as its own neighbour. Moving B after A in A, B, C needs a
    // key between A and C.
    std::erase_if(ordered, [&](const ShapeLog::Row& row) { return textOf(row, "id") == movingId; });
    std::size_t next = 0;
    if (afterId) {
        const auto after = std::find_if(ordered.begin(), ordered.end(),
                                        [&](const ShapeLog::Row& row) { return textOf(row, "id") == *afterId; });
        // `next` is the position the cell will take: after the first of three cells it is 1. An
        // unknown `afterId` puts the cell at the end.
        next = after == ordered.end() ? ordered.size() : std::size_t(after - ordered.begin()) + 1;
    }
    // An empty text stands for a missing neighbour: no `before` at the top, no `following` at the
    // end.
    const std::string before = next == 0 ? std::string() : textOf(ordered[next - 1], "orderKey");
    const std::string following = next < ordered.size() ? textOf(ordered[next], "orderKey") : std::string();
    return orderKeyBetween(before, following);
}

std::string NotebookShapeRows::insertCell(const std::string& userId, const std::string& assetId,
                                          const std::optional<std::string>& afterId, bool atEnd,
                                          const std::string& kind, const std::string& source)
{
    std::optional<std::string> after = afterId;
    // `atEnd` overrides `afterId`. In an empty notebook there is no last cell, and the top is then
    // also the end.
    if (atEnd) {
        const std::vector<ShapeLog::Row> ordered = cells(userId, assetId);
        after = ordered.empty() ? std::nullopt : std::optional(textOf(ordered.back(), "id"));
    }
    const std::string id = crypto::newId("cell_");
    const std::string now = internetNow();
    // Python and sql cells are executable and carry their kind as language; other kinds get a null
    // language.
    const bool executable = kind == "python" || kind == "sql";
    // The order key is worked out from the stored cells before the new row is written, so the new
    // cell is not among them.
    shapes_.upsert(userId, "NotebookCell",
                   {{"id", id}, {"assetId", assetId}, {"orderKey", orderKeyAfter(userId, assetId, after)},
                    {"kind", kind}, {"language", executable ? std::optional(kind) : std::nullopt},
                    {"executable", executable ? "true" : "false"}, {"source", source}, {"attributes", std::nullopt},
                    {"metadata", std::nullopt}, {"revision", "1"}, {"updatedBy", userId}, {"createdAt", now},
                    {"updatedAt", now}, {"deletedAt", std::nullopt}});
    return id;
}

void NotebookShapeRows::writeCells(const std::string& userId, const std::vector<ShapeLog::Row>& cells)
{
    // An empty list writes nothing to the log.
    if (!cells.empty())
        shapes_.upsertMany(userId, "NotebookCell", cells);
}

void NotebookShapeRows::sessionStarted(const std::string& userId, const std::string& assetId,
                                       const std::string& sessionId, const std::string& deviceId,
                                       const std::string& imageDigest)
{
    shapes_.upsert(userId, "KernelSession",
                   {{"id", sessionId}, {"assetId", assetId}, {"deviceId", deviceId}, {"imageDigest", imageDigest},
                    {"startedAt", internetNow()}, {"endedAt", std::nullopt}, {"endReason", std::nullopt}});
}

void NotebookShapeRows::sessionEnded(const std::string& userId, const std::string& sessionId, const std::string& reason)
{
    // Needs the id that sessionStarted wrote; only the two end columns are given.
    shapes_.update(userId, "KernelSession", {{"id", sessionId}, {"endedAt", internetNow()}, {"endReason", reason}});
}

void NotebookShapeRows::runQueued(const std::string& userId, const std::string& assetId, const std::string& runId,
                                  const std::string& kind, const ordered_json& manifest)
{
    // The manifest is stored as JSON text. expiresAt runs from the moment of queueing, while
    // leaseExpiresAt stays null until a claim sets it.
    const std::string now = internetNow();
    shapes_.upsert(userId, "NotebookRun",
                   {{"id", runId}, {"assetId", assetId}, {"kind", kind}, {"requestedBy", userId},
                    {"requestTurnId", std::nullopt}, {"manifest", manifest.dump()}, {"sessionId", std::nullopt},
                    {"imageDigest", std::nullopt}, {"status", "queued"}, {"claimedByDevice", std::nullopt},
                    {"attemptId", std::nullopt}, {"leaseExpiresAt", std::nullopt}, {"createdAt", now},
                    {"expiresAt", leaseEnd()}, {"startedAt", std::nullopt}, {"finishedAt", std::nullopt}});
}

void NotebookShapeRows::runClaimed(const std::string& userId, const std::string& runId, const std::string& attemptId)
{
    // The lease is counted from the claim, not from the time the run was queued.
    shapes_.update(userId, "NotebookRun",
                   {{"id", runId}, {"status", "claimed"}, {"attemptId", attemptId}, {"leaseExpiresAt", leaseEnd()}});
}

void NotebookShapeRows::runFinished(const std::string& userId, const std::string& runId, const std::string& status)
{
    shapes_.update(userId, "NotebookRun", {{"id", runId}, {"status", status}, {"finishedAt", internetNow()}});
}

void NotebookShapeRows::output(const std::string& userId, const std::string& assetId, const std::string& executionId,
                               const std::string& cellId, const ordered_json& output)
{
    if (!output.is_object())
        return;
    // The id below is new on every call, so passing the same output twice leaves two rows.
    const std::optional<std::string> type = rowMemberText(output, "outputType");
    shapes_.upsert(userId, "NotebookOutput",
                   {{"id", crypto::newId("out_")}, {"executionId", executionId}, {"assetId", assetId}, {"cellId", cellId},
                    {"index", numberMember(output, "index").value_or("0")}, {"outputType", type.value_or("display_data")},
                    {"name", rowMemberText(output, "name")}, {"text", joinedMemberText(output, "text")},
                    {"data", jsonMember(output, "data")}, {"metadata", jsonMember(output, "metadata")},
                    {"executionCount", numberMember(output, "executionCount")}, {"ename", rowMemberText(output, "ename")},
                    {"evalue", rowMemberText(output, "evalue")}, {"traceback", jsonMember(output, "traceback")},
                    {"displayId", rowMemberText(output, "displayId")},
                    {"truncated", output.contains("truncated") && output["truncated"] == true ? "true" : "false"},
                    {"blobRef", std::nullopt}, {"createdAt", internetNow()}});
}

std::string NotebookShapeRows::execution(const std::string& userId, const std::string& assetId, const std::string& runId,
                                         const ordered_json& manifest, const std::optional<std::string>& sessionId,
                                         const ordered_json& report)
{
    // Without a matching manifest entry the execution is still written, with an empty cellId and
    // revision 1.
    const ordered_json* entry = manifestEntry(manifest, report);
    const std::string cellId = entry ? rowMemberText(*entry, "cellId").value_or("") : std::string();
    // An unnamed cell goes by its id in the references of its results.
    const std::string cellName = entry ? rowMemberText(*entry, "name").value_or(cellId) : cellId;
    const std::string executionId = crypto::newId("exe_");
    const std::string status = rowMemberText(report, "status").value_or("ok");
    shapes_.upsert(userId, "NotebookExecution",
                   {{"id", executionId}, {"runId", runId}, {"assetId", assetId}, {"cellId", cellId},
                    {"revision", entry ? numberMember(*entry, "revision").value_or("1") : "1"},
                    {"order", numberMember(report, "order").value_or("0")}, {"sessionId", sessionId},
                    {"executionSeq", numberMember(report, "executionSeq")},
                    {"executionCount", numberMember(report, "executionCount")}, {"status", status},
                    {"startedAt", rowMemberText(report, "startedAt")}, {"finishedAt", rowMemberText(report, "finishedAt")}});
    // Each report sets the status to running, so runFinished has to come after the last report or
    // its status is overwritten.
    shapes_.update(userId, "NotebookRun",
                   {{"id", runId}, {"status", "running"}, {"sessionId", sessionId}, {"startedAt", internetNow()}});
    for (const ordered_json& output : report.value("outputs", ordered_json::array()))
        this->output(userId, assetId, executionId, cellId, output);
    for (const ordered_json& result : report.value("results", ordered_json::array())) {
        if (!result.is_object())
            continue;
        // The name decides the reference: result top of cell sales gets #sales.top, an unnamed
        // result of that cell just #sales.
        const std::string name = rowMemberText(result, "name").value_or("");
        shapes_.upsert(userId, "NotebookResult",
                       {{"id", crypto::newId("res_")}, {"executionId", executionId}, {"assetId", assetId},
                        {"cellId", cellId}, {"name", rowMemberText(result, "name")},
                        {"ref", "#" + cellName + (name.empty() ? "" : "." + name)},
                        {"schema", jsonMember(result, "schema").value_or("[]")},
                        {"rowCount", numberMember(result, "rowCount").value_or("0")},
                        {"storageRef", rowMemberText(result, "storageRef")},
                        {"previewRows", jsonMember(result, "previewRows").value_or("[]")},
                        {"inputs", jsonMember(result, "inputs")}, {"createdAt", internetNow()}});
    }
    return executionId;
}

} // namespace keldra::devserver
