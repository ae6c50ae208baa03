/*
 * Applies cell operations to an in-memory copy of a notebook's cells and collects the rows that
 * changed. apply() checks an operation and hands it to insert, view or change; a write notes the
 * cell's id in changed_, from which changedRows() picks the rows at the end. Each operation sees
 * the results of those before it, including raised revisions. A refused one leaves the cells as
 * they were, but earlier ones stay applied. Deleted cells remain in the list with deletedAt set.
 */
#include "devserver/NotebookCellOps.h"

#include "devserver/Crypto.h"
#include "devserver/NotebookShapeRows.h"

#include <algorithm>
#include <limits>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// A missing column and one without a value both read as an empty text, which is why isLive can
// test deletedAt for emptiness.
std::string cellText(const ShapeLog::Row& row, const char* column)
{
    const auto found = row.find(column);
    return found != row.end() && found->second ? *found->second : std::string();
}

bool isLive(const ShapeLog::Row& cell)
{
    return cellText(cell, "deletedAt").empty();
}

std::optional<std::string> opText(const ordered_json& op, const char* key)
{
    const auto member = op.find(key);
    if (member == op.end() || !member->is_string())
        return std::nullopt;
    return member->get<std::string>();
}

// A revision that is missing, no number or out of range counts as 1, the revision a new cell
// starts with.
std::int64_t storedRevision(const ShapeLog::Row& cell)
{
    try {
        return std::stoll(cellText(cell, "revision"));
    } catch (const std::exception&) {
        return 1;
    }
}

std::string bumpedRevision(const ShapeLog::Row& cell)
{
    const std::int64_t revision = storedRevision(cell);
    // The largest value stays as it is, because adding 1 would overflow a signed integer.
    return std::to_string(revision == std::numeric_limits<std::int64_t>::max() ? revision : revision + 1);
}

NotebookCellOps::Failure invalidOp(const char* message)
{
    return {400, message, "invalid_request"};
}

// "afterId": a text, or null for the top; none when it is absent or of another kind.
std::optional<std::optional<std::string>> afterIdOf(const ordered_json& op)
{
    // The two levels keep three cases apart: no usable "afterId" gives an empty outer value, null
    // gives an outer value with nothing inside, and "c1" gives the text itself.
    const auto member = op.find("afterId");
    if (member == op.end() || !(member->is_null() || member->is_string()))
        return std::nullopt;
    if (member->is_null())
        return std::optional<std::string>();
    return std::optional<std::string>(member->get<std::string>());
}

bool isExecutableKind(const std::string& kind)
{
    return kind == "python" || kind == "sql";
}

} // namespace

NotebookCellOps::NotebookCellOps(std::vector<ShapeLog::Row> cells, std::string assetId, std::string userId, std::string now)
    : cells_(std::move(cells)), assetId_(std::move(assetId)), userId_(std::move(userId)), now_(std::move(now))
{
}

std::optional<NotebookCellOps::Failure> NotebookCellOps::apply(const ordered_json& op, std::string& writtenId)
{
    const auto name = op.is_object() ? opText(op, "op") : std::nullopt;
    if (!name)
        return invalidOp("An operation needs an op.");
    if (*name == "insert")
        return insert(op, writtenId);
    if (*name != "update" && *name != "delete" && *name != "move" && *name != "view" && *name != "restore")
        return invalidOp("Unknown cell operation.");
    const auto id = opText(op, "id");
    if (!id || id->empty())
        return invalidOp("The operation names no cell.");
    writtenId = *id;
    // A cell the notebook does not hold is answered without writing, as the backend answers an
    // op on a cell that is gone.
    ShapeLog::Row* cell = find(*id);
    // The search covers deleted cells too, so that restore can reach them. The pointer holds only
    // for this call: a later insert may move the elements of cells_.
    if (!cell)
        return std::nullopt;
    if (*name == "view")
        return view(op, *cell);
    return change(*name, op, *cell);
}

std::optional<NotebookCellOps::Failure> NotebookCellOps::insert(const ordered_json& op, std::string& writtenId)
{
    if (op.contains("afterId") && !afterIdOf(op))
        return invalidOp("An insert follows a cell or the top.");
    // Without "afterId", or after a cell the notebook does not hold, the cell goes to the end.
    std::optional<std::string> afterId = afterIdOf(op).value_or(lastCellId());
    // A deleted cell still counts as held, so an insert after one lands at its old place.
    if (afterId && !find(*afterId))
        afterId = lastCellId();
    const std::string kind = opText(op, "kind").value_or("python");
    writtenId = crypto::newId("cell_");
    // The order key is worked out before the new cell joins the list, so the cell is never its own
    // neighbour.
    cells_.push_back({{"id", writtenId}, {"assetId", assetId_}, {"orderKey", keyAfter(afterId, {})}, {"kind", kind},
                      {"language", isExecutableKind(kind) ? std::optional<std::string>(kind) : std::nullopt},
                      {"executable", isExecutableKind(kind) ? "true" : "false"}, {"source", opText(op, "source").value_or("")},
                      {"attributes", std::nullopt}, {"metadata", std::nullopt}, {"revision", "1"}, {"updatedBy", userId_},
                      {"createdAt", now_}, {"updatedAt", now_}, {"deletedAt", std::nullopt}});
    changed_.push_back(writtenId);
    return std::nullopt;
}

std::optional<NotebookCellOps::Failure> NotebookCellOps::change(const std::string& name, const ordered_json& op,
                                                                ShapeLog::Row& cell)
{
    const auto revision = op.find("revision");
    if (revision == op.end() || !revision->is_number_integer())
        return invalidOp("The operation names no revision.");
    // Restoring a cell that is back already changes nothing.
    if (name == "restore" && isLive(cell))
        return std::nullopt;
    // The caller must name the revision it read. With "3" stored, an operation naming 3 raises it
    // to 4, and a second one naming 3 is a conflict.
    if (revision->get<std::int64_t>() != storedRevision(cell))
        return Failure{409, "The cell changed since it was read.", "conflict"};
    if (name != "restore" && !isLive(cell))
        return Failure{409, "The cell is deleted.", "conflict"};
    if (name == "update") {
        const auto source = opText(op, "source");
        if (!source)
            return invalidOp("An update carries the source.");
        cell["source"] = *source;
    } else if (name == "delete") {
        cell["deletedAt"] = now_;
    } else if (name == "restore") {
        cell["deletedAt"] = std::nullopt;
    } else {
        const auto afterId = afterIdOf(op);
        // Null moves the cell to the top. A named cell must be in the list, because keyAfter
        // relies on it, and cannot be the moved cell itself.
        if (!afterId || (*afterId && (!find(**afterId) || **afterId == cellText(cell, "id"))))
            return invalidOp("A move names the cell it follows.");
        cell["orderKey"] = keyAfter(*afterId, cellText(cell, "id"));
    }
    stamp(cell);
    return std::nullopt;
}

std::optional<NotebookCellOps::Failure> NotebookCellOps::view(const ordered_json& op, ShapeLog::Row& cell)
{
    const auto metadata = op.find("metadata");
    if (metadata == op.end() || !metadata->is_object() || !metadata->contains("collapsed"))
        return invalidOp("A view carries metadata.collapsed.");
    const ordered_json& collapsed = (*metadata)["collapsed"];
    if (!collapsed.is_null() && !collapsed.is_string())
        return invalidOp("A fold is a text or null.");
    // Other members of the metadata are kept; metadata that is empty or no JSON object is replaced
    // by a new object. Null removes the fold. Deleted cells are accepted here as well.
    ordered_json stored = ordered_json::parse(cellText(cell, "metadata"), nullptr, false);
    if (!stored.is_object())
        stored = ordered_json::object();
    if (collapsed.is_null())
        stored.erase("collapsed");
    else
        stored["collapsed"] = collapsed;
    // A fold changes how the cell shows, not the cell: its revision and time stay.
    cell["metadata"] = stored.dump();
    changed_.push_back(cellText(cell, "id"));
    return std::nullopt;
}

// The pointers lead into cells_ and hold until it changes. Keys compare as plain text, and the
// stable sort leaves cells with equal keys in their stored order.
std::vector<const ShapeLog::Row*> NotebookCellOps::liveCells(const std::string& leftOut) const
{
    std::vector<const ShapeLog::Row*> live;
    for (const ShapeLog::Row& cell : cells_) {
        if (isLive(cell) && cellText(cell, "id") != leftOut)
            live.push_back(&cell);
    }
    std::stable_sort(live.begin(), live.end(), [](const ShapeLog::Row* a, const ShapeLog::Row* b) {
        return cellText(*a, "orderKey") < cellText(*b, "orderKey");
    });
    return live;
}

std::optional<std::string> NotebookCellOps::lastCellId() const
{
    const std::vector<const ShapeLog::Row*> live = liveCells({});
    return live.empty() ? std::nullopt : std::optional<std::string>(cellText(*live.back(), "id"));
}

// `afterId`, when given, must name a cell in cells_, as the result of the search is used
// unchecked; both callers see to that. With keys a0, a1 and a2, moving the last cell after the
// first leaves a0 and a1 as neighbours, so its new key falls between them.
std::string NotebookCellOps::keyAfter(const std::optional<std::string>& afterId, const std::string& movingId) const
{
    const std::vector<const ShapeLog::Row*> live = liveCells(movingId);
    std::string before;
    if (afterId) {
        const auto after = std::find_if(cells_.begin(), cells_.end(),
                                        [&](const ShapeLog::Row& cell) { return cellText(cell, "id") == *afterId; });
        before = cellText(*after, "orderKey");
    }
    // Without an anchor the first live cell is the next one. Otherwise only a strictly greater key
    // counts, which passes over the anchor and cells sharing its key. An empty text stands for a
    // neighbour that does not exist.
    const auto next = std::find_if(live.begin(), live.end(), [&](const ShapeLog::Row* cell) {
        return !afterId || cellText(*cell, "orderKey") > before;
    });
    return orderKeyBetween(before, next == live.end() ? std::string() : cellText(**next, "orderKey"));
}

ShapeLog::Row* NotebookCellOps::find(const std::string& id)
{
    const auto found = std::find_if(cells_.begin(), cells_.end(), [&](const ShapeLog::Row& cell) { return cellText(cell, "id") == id; });
    return found == cells_.end() ? nullptr : &*found;
}

// Update, delete, restore and move end here, after their checks. Insert and view enter the id in
// changed_ themselves, as neither raises a revision.
void NotebookCellOps::stamp(ShapeLog::Row& cell)
{
    cell["revision"] = bumpedRevision(cell);
    cell["updatedAt"] = now_;
    cell["updatedBy"] = userId_;
    changed_.push_back(cellText(cell, "id"));
}

std::vector<ShapeLog::Row> NotebookCellOps::changedRows() const
{
    std::vector<ShapeLog::Row> rows;
    // Going through the cells rather than changed_ returns a cell once, in its final state, even
    // when several operations touched it.
    for (const ShapeLog::Row& cell : cells_) {
        if (std::find(changed_.begin(), changed_.end(), cellText(cell, "id")) != changed_.end())
            rows.push_back(cell);
    }
    return rows;
}

} // namespace keldra::devserver
