#include "work/WorkInput.h"

#include "storage/CachedStatement.h"
#include "storage/ConnectionFunction.h"
#include "storage/RowReader.h"
#include "work/WorkRole.h"
#include "work/WorkRow.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace keldra {

namespace {

// Named apart from SQLite's own functions and any an extension might bring.
const std::string workKindFunction = "keldra_is_work_kind";

json::Json parsedObject(const std::optional<QString>& text)
{
    if (!text)
        return json::Json();
    json::Json parsed = json::Json::parse(text->toStdString(), nullptr, false);
    return parsed.is_object() ? parsed : json::Json();
}

// A row whose required text is NULL, against the schema, is left out rather than failing the
// whole list: false when one of them is NULL. Each is read into its field, with no copy.
bool readRequiredTexts(const RowReader& row, std::initializer_list<std::pair<const char*, QString*>> fields)
{
    for (const auto& [column, field] : fields) {
        std::optional<QString> text = row.optionalText(column);
        if (!text)
            return false;
        *field = std::move(*text);
    }
    return true;
}

void isWorkKindFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    sqlite3_value* type = values[0];
    const auto* bytes = sqlite3_value_type(type) == SQLITE_TEXT ? sqlite3_value_text(type) : nullptr;
    sqlite3_result_int(context, bytes && isWorkAssetType(std::string_view(reinterpret_cast<const char*>(bytes),
                                                                          std::size_t(sqlite3_value_bytes(type)))));
}

// SQLite's own test of a type against the list of work kinds seeks that list for every row; this
// function asks the kind table instead, for a fraction of that.
void defineWorkKind(SQLite::Database& db)
{
    defineFunctionOnce(db, workKindFunction.c_str(), isWorkKindFunction);
}

// A kind's id as the role table holds it, shared rather than made again for every row; a kind stored
// with capitals as stored.
bool readAssetType(const RowReader& row, QString& type)
{
    if (const std::optional<std::string_view> bytes = row.optionalTextBytes("assetType")) {
        if (const QString* known = workAssetTypeId(QLatin1StringView(bytes->data(), qsizetype(bytes->size())))) {
            type = *known;
            return true;
        }
    }
    std::optional<QString> text = row.optionalText("assetType");
    if (!text)
        return false;
    type = std::move(*text);
    return true;
}

// Fills the asset the list has just made room for, so the large record is never moved; false when
// the row is left out.
bool readAsset(const RowReader& row, WorkAsset& asset)
{
    if (!readAssetType(row, asset.assetType)
        || !readRequiredTexts(row, {{"id", &asset.id}, {"title", &asset.title}}))
        return false;
    asset.taskId = row.optionalSharedText("taskId");
    asset.actionId = row.optionalText("actionId");
    asset.threadId = row.optionalText("threadId");
    asset.draftState = row.optionalText("draftState");
    asset.packetSummary = PacketRowSummary::decode(row.optionalText("packetSummary"));
    asset.workSummary = WorkSummary::fromColumn(row.optionalText("workSummary"));
    asset.processingStatus = row.optionalText("processingStatus");
    asset.progress = WorkRecordProgress::fromJson(row.optionalText("progress"));
    asset.updatedAt = row.optionalServerDate("updatedAt").value_or(Timestamp::min());
    asset.isFavorite = row.lenientFlag("isFavorite");
    std::tie(asset.planStepCount, asset.planStepIds) = planSteps(row.optionalText("planData"));
    return true;
}

// The task of a row whose id the caller has read.
std::optional<WorkTask> taskOfRow(const RowReader& row, QString id)
{
    std::optional<WorkTask> read(std::in_place);
    WorkTask& task = *read;
    task.id = std::move(id);
    if (!readRequiredTexts(row, {{"name", &task.name}, {"status", &task.status}}))
        return std::nullopt;
    const json::Json data = parsedObject(row.optionalText("data"));
    if (data.is_object()) {
        const auto threadId = data.find("threadId");
        task.threadId = nonEmptyString(threadId == data.end() ? nullptr : &*threadId);
    }
    task.processingStatus = row.optionalText("processingStatus");
    task.progress = WorkRecordProgress::fromJson(row.optionalText("progress"));
    task.pendingOperations = WorkPendingOperation::pending(data.is_object() ? &data : nullptr);
    task.memoryId = row.optionalText("memoryId");
    return read;
}

// The live work assets, on a connection that knows the work kind function.
std::string workAssetCondition()
{
    return "deletedAt IS NULL AND " + workKindFunction + "(assetType)";
}

std::string assetSelection()
{
    return "SELECT id, assetType, title, taskId, actionId, threadId, draftState, packetSummary, workSummary, "
           "processingStatus, progress,\n       updatedAt, isFavorite, CASE WHEN assetType = 'taskplan' COLLATE NOCASE "
           "THEN data END AS planData\nFROM asset WHERE "
        + workAssetCondition();
}

// The newest live message of the conversation `work.id` that the user did not send, as the
// database keeps it for each conversation.
const std::string newestReplyJoin = "LEFT JOIN message_newest_reply AS reply ON reply.conversationId = work.id";
const std::string replyColumns = "reply.conversationId IS NOT NULL AS hasReply, reply.processingStatus AS replyStatus, "
                                 "reply.progress AS replyProgress, reply.updatedAt AS replyUpdatedAt";

WorkMessage messageOfRow(const RowReader& row)
{
    return WorkMessage{row.optionalText("replyStatus"), WorkRecordProgress::fromJson(row.optionalText("replyProgress")),
                       row.optionalServerDate("replyUpdatedAt").value_or(Timestamp::min())};
}

// Every conversation's newest reply from one pass over the table that keeps them, in the order of
// their ids, looked up by an id's bytes. Cheaper than a lookup per asset while the replies are
// not many more than the assets.
class ReplyTable {
public:
    ReplyTable(SQLite::Database& db, std::int64_t rows)
    {
        entries_.reserve(std::size_t(rows));
        const CachedStatement select(db, "SELECT conversationId, processingStatus AS replyStatus, progress AS replyProgress, "
                                         "updatedAt AS replyUpdatedAt FROM message_newest_reply ORDER BY conversationId");
        const RowReader row(*select);
        while (select->executeStep()) {
            const std::optional<std::string_view> id = row.optionalTextBytes("conversationId");
            if (!id)
                continue;
            entries_.push_back(Entry{ids_.size(), id->size(), messageOfRow(row)});
            ids_.append(*id);
        }
    }

    const WorkMessage* find(std::string_view conversationId) const
    {
        const auto found = std::lower_bound(entries_.begin(), entries_.end(), conversationId,
                                            [this](const Entry& entry, std::string_view id) { return idOf(entry) < id; });
        return found != entries_.end() && idOf(*found) == conversationId ? &found->message : nullptr;
    }

private:
    struct Entry {
        std::size_t offset;
        std::size_t size;
        WorkMessage message;
    };

    std::string_view idOf(const Entry& entry) const { return std::string_view(ids_).substr(entry.offset, entry.size); }

    // Every id's bytes one after another: one block rather than a text per reply.
    std::string ids_;
    std::vector<Entry> entries_;
};

// The reply table read whole while its rows are few enough: a lookup of an asset's reply costs
// several times a row of the table.
std::optional<ReplyTable> replyTable(SQLite::Database& db, std::int64_t assetRows)
{
    const std::int64_t rows = cachedInteger(db, "SELECT count(*) FROM message_newest_reply");
    if (rows > 4 * assetRows)
        return std::nullopt;
    return std::optional<ReplyTable>(std::in_place, db, rows);
}

// The work assets and each one's newest reply in one pass over the asset table. A row left out of
// the assets still gives its reply, as the separate reads did.
std::pair<std::vector<WorkAsset>, QHash<QString, WorkMessage>> assetsAndReplies(SQLite::Database& db)
{
    // Room for every row up front, counted from the table's pages: growing would move each large
    // record into a new block several times. The room left over when most rows are not work is
    // given back below.
    defineWorkKind(db);
    const auto rows = cachedInteger(db, "SELECT count(*) FROM asset");
    const std::optional<ReplyTable> replies = replyTable(db, rows);
    // The id again under a name of its own, asked after the record's fields, so the reader's guess of
    // the next column holds on every row.
    const CachedStatement select(db, "SELECT work.*, " + (replies ? "work.id AS replyKey" : replyColumns) + "\nFROM ("
                                         + assetSelection() + ") AS work" + (replies ? "" : "\n" + newestReplyJoin));
    const RowReader row(*select);
    std::pair<std::vector<WorkAsset>, QHash<QString, WorkMessage>> read;
    auto& [assets, messages] = read;
    assets.reserve(std::size_t(rows));
    messages.reserve(qsizetype(rows));
    while (select->executeStep()) {
        WorkAsset& asset = assets.emplace_back();
        const bool kept = readAsset(row, asset);
        std::optional<WorkMessage> reply;
        if (replies) {
            const std::optional<std::string_view> id = row.optionalTextBytes("replyKey");
            if (const WorkMessage* found = id ? replies->find(*id) : nullptr)
                reply = *found;
        } else if (row.lenientFlag("hasReply")) {
            reply = messageOfRow(row);
        }
        if (reply) {
            if (std::optional<QString> id = kept ? std::optional<QString>(asset.id) : row.optionalText("id"))
                messages.insert(*id, std::move(*reply));
        }
        if (!kept)
            assets.pop_back();
    }
    if (assets.capacity() > 2 * assets.size())
        assets.shrink_to_fit();
    return read;
}

const char* const taskColumns = "SELECT id, name, status, data, processingStatus, progress, "
                                "coalesce(memoryId, transcriptId) AS memoryId FROM task\nWHERE deletedAt IS NULL";

// Adds the task of the current row when it reads.
void addTask(const RowReader& row, QString id, std::vector<WorkTask>& tasks)
{
    if (auto task = taskOfRow(row, std::move(id)))
        tasks.push_back(std::move(*task));
}

std::vector<WorkTask> namedTasksOfTable(SQLite::Database& db, const QSet<QString>& named)
{
    const CachedStatement select(db, taskColumns);
    const RowReader row(*select);
    std::vector<WorkTask> tasks;
    tasks.reserve(std::size_t(named.size()));
    while (select->executeStep()) {
        std::optional<QString> id = row.optionalText("id");
        if (id && named.contains(*id))
            addTask(row, std::move(*id), tasks);
    }
    return tasks;
}

// Each id once, as SQLite indexes every value of the list before it looks the tasks up.
std::vector<WorkTask> namedTasksLookedUp(SQLite::Database& db, const QSet<QString>& named)
{
    std::vector<std::string> ids;
    ids.reserve(named.size());
    for (const QString& id : named)
        ids.push_back(id.toStdString());
    std::sort(ids.begin(), ids.end());
    SQLite::Statement select(db, std::string(taskColumns) + " AND id IN (SELECT value FROM json_each(?))");
    select.bind(1, json::Json(ids).dump());
    const RowReader row(select);
    std::vector<WorkTask> tasks;
    while (select.executeStep()) {
        if (std::optional<QString> id = row.optionalText("id"))
            addTask(row, std::move(*id), tasks);
    }
    return tasks;
}

// Each task moved once, into its place: sorting the records themselves would move each many times.
std::vector<WorkTask> sortedById(std::vector<WorkTask> tasks)
{
    std::vector<std::size_t> order(tasks.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return tasks[a].id < tasks[b].id; });
    std::vector<WorkTask> sorted;
    sorted.reserve(tasks.size());
    for (const std::size_t index : order)
        sorted.push_back(std::move(tasks[index]));
    return sorted;
}

json::Json planObject(const QString& text)
{
    json::Json parsed = json::Json::parse(text.toStdString(), nullptr, false);
    if (parsed.is_string())
        parsed = json::Json::parse(parsed.get<std::string>(), nullptr, false);
    return parsed.is_object() ? parsed : json::Json();
}

} // namespace

std::pair<std::optional<qint64>, std::optional<std::vector<QString>>> planSteps(const std::optional<QString>& planData)
{
    if (!planData)
        return {};
    const json::Json plan = planObject(*planData);
    const auto actions = plan.is_object() ? plan.find("actions") : plan.end();
    if (!plan.is_object() || actions == plan.end() || !actions->is_array())
        return {};
    std::vector<QString> ids;
    for (const json::Json& action : *actions) {
        if (!action.is_object())
            continue;
        const auto id = action.find("id");
        if (auto text = nonEmptyString(id == action.end() ? nullptr : &*id))
            ids.push_back(std::move(*text));
    }
    return {qint64(actions->size()), std::move(ids)};
}

std::optional<QString> currentPlanAssetId(SQLite::Database& db, const QString& taskId)
{
    return WorkRow::visiblePlanID(fetchWorkAssets(db, taskId));
}

std::vector<WorkAsset> fetchWorkAssets(SQLite::Database& db, const std::optional<QString>& taskId)
{
    defineWorkKind(db);
    std::string sql = assetSelection();
    if (taskId)
        sql += " AND taskId = ?";
    SQLite::Statement select(db, sql);
    if (taskId)
        select.bind(1, taskId->toStdString());
    const RowReader row(select);
    std::vector<WorkAsset> assets;
    while (select.executeStep()) {
        if (!readAsset(row, assets.emplace_back()))
            assets.pop_back();
    }
    return assets;
}

std::vector<WorkTask> fetchWorkTasks(SQLite::Database& db, const std::vector<WorkAsset>& assets)
{
    // The ids the assets already read name, rather than a second scan of the asset table.
    QSet<QString> named;
    for (const WorkAsset& asset : assets) {
        if (asset.taskId)
            named.insert(*asset.taskId);
    }
    if (named.isEmpty())
        return {};
    // A lookup of a task costs several times a row of a pass over the table, so the table is read
    // whole while it holds not many more rows than the ids.
    const bool whole = cachedInteger(db, "SELECT count(*) FROM task") <= 3 * std::int64_t(named.size());
    return sortedById(whole ? namedTasksOfTable(db, named) : namedTasksLookedUp(db, named));
}

QHash<QString, QString> fetchThreadSubjects(SQLite::Database& db)
{
    const CachedStatement select(db, "SELECT id, subject FROM thread WHERE deletedAt IS NULL");
    const RowReader row(*select);
    QHash<QString, QString> subjects;
    while (select->executeStep()) {
        const std::optional<QString> id = row.optionalText("id");
        const std::optional<QString> subject = row.optionalText("subject");
        if (id && subject && !subject->isEmpty())
            subjects.insert(*id, *subject);
    }
    return subjects;
}

QHash<QString, QString> fetchMemoryTitles(SQLite::Database& db, const QSet<QString>& ids)
{
    QHash<QString, QString> titles;
    if (ids.isEmpty())
        return titles;
    std::vector<QString> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    std::string marks;
    for (std::size_t index = 0; index < sorted.size(); ++index)
        marks += index == 0 ? "?" : ", ?";
    SQLite::Statement select(db, "SELECT id, coalesce(nullif(editedName, ''), name) AS title FROM transcript\n"
                                 "WHERE isDeleted = 0 AND id IN ("
                                     + marks + ")");
    for (std::size_t index = 0; index < sorted.size(); ++index)
        select.bind(int(index) + 1, sorted[index].toStdString());
    const RowReader row(select);
    while (select.executeStep()) {
        const std::optional<QString> id = row.optionalText("id");
        const std::optional<QString> title = row.optionalText("title");
        if (id && title && !title->isEmpty())
            titles.insert(*id, *title);
    }
    return titles;
}

QHash<QString, WorkMessage> fetchWorkMessages(SQLite::Database& db)
{
    defineWorkKind(db);
    SQLite::Statement select(db, "SELECT work.id AS conversationId, " + replyColumns + "\nFROM (SELECT id FROM asset WHERE "
                                     + workAssetCondition() + ") AS work\n" + newestReplyJoin + "\nWHERE hasReply");
    const RowReader row(select);
    QHash<QString, WorkMessage> messages;
    while (select.executeStep()) {
        if (const std::optional<QString> conversationId = row.optionalText("conversationId"))
            messages.insert(*conversationId, messageOfRow(row));
    }
    return messages;
}

WorkInput fetchWorkInput(SQLite::Database& db)
{
    WorkInput input;
    std::tie(input.assets, input.messages) = assetsAndReplies(db);
    input.tasks = fetchWorkTasks(db, input.assets);
    input.threadSubjects = fetchThreadSubjects(db);
    QSet<QString> memoryIds;
    for (const WorkTask& task : input.tasks) {
        if (task.memoryId)
            memoryIds.insert(*task.memoryId);
    }
    input.memoryTitles = fetchMemoryTitles(db, memoryIds);
    input.seen = fetchWorkSeen(db);
    return input;
}

} // namespace keldra
