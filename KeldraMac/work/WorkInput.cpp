#include "work/WorkInput.h"

#include "storage/RowReader.h"
#include "work/WorkRole.h"
#include "work/WorkRow.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace keldra {

namespace {

// The work asset condition and its arguments, sorted so the text is the same for every read.
struct AssetFilter {
    std::string condition;
    std::vector<std::string> types;
};

const AssetFilter& workAssetFilter()
{
    static const AssetFilter filter = [] {
        AssetFilter built;
        // NOCASE folds ASCII letters as lower() does, without making a text per row; a type with
        // capitals, which lower() never yields, stays out.
        for (const QString& type : workAssetTypeIDs()) {
            if (type == type.toLower())
                built.types.push_back(type.toStdString());
        }
        std::sort(built.types.begin(), built.types.end());
        std::string marks;
        for (std::size_t index = 0; index < built.types.size(); ++index)
            marks += index == 0 ? "?" : ", ?";
        built.condition = "deletedAt IS NULL AND assetType COLLATE NOCASE IN (" + marks + ")";
        return built;
    }();
    return filter;
}

int bindTypes(SQLite::Statement& statement)
{
    int index = 0;
    for (const std::string& type : workAssetFilter().types)
        statement.bind(++index, type);
    return index;
}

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

// A kind's id as the role table holds it, shared rather than made again for every row; any other
// type as stored.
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
    asset.taskId = row.optionalText("taskId");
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

std::string assetSelection()
{
    return "SELECT id, assetType, title, taskId, actionId, threadId, draftState, packetSummary, workSummary, "
           "processingStatus, progress,\n       updatedAt, isFavorite, CASE WHEN assetType = 'taskplan' COLLATE NOCASE "
           "THEN data END AS planData\nFROM asset WHERE "
        + workAssetFilter().condition;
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
        SQLite::Statement select(db, "SELECT conversationId, processingStatus AS replyStatus, progress AS replyProgress, "
                                     "updatedAt AS replyUpdatedAt FROM message_newest_reply ORDER BY conversationId");
        const RowReader row(select);
        while (select.executeStep()) {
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
    const std::int64_t rows = db.execAndGet("SELECT count(*) FROM message_newest_reply").getInt64();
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
    const auto rows = db.execAndGet("SELECT count(*) FROM asset").getInt64();
    const std::optional<ReplyTable> replies = replyTable(db, rows);
    // The id again under a name of its own, asked after the record's fields, so the reader's guess of
    // the next column holds on every row.
    SQLite::Statement select(db, "SELECT work.*, " + (replies ? "work.id AS replyKey" : replyColumns) + "\nFROM ("
                                     + assetSelection() + ") AS work" + (replies ? "" : "\n" + newestReplyJoin));
    bindTypes(select);
    const RowReader row(select);
    std::pair<std::vector<WorkAsset>, QHash<QString, WorkMessage>> read;
    auto& [assets, messages] = read;
    assets.reserve(std::size_t(rows));
    messages.reserve(qsizetype(rows));
    while (select.executeStep()) {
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
    SQLite::Statement select(db, taskColumns);
    const RowReader row(select);
    std::vector<WorkTask> tasks;
    tasks.reserve(std::size_t(named.size()));
    while (select.executeStep()) {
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
    std::string sql = assetSelection();
    if (taskId)
        sql += " AND taskId = ?";
    SQLite::Statement select(db, sql);
    const int bound = bindTypes(select);
    if (taskId)
        select.bind(bound + 1, taskId->toStdString());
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
    const bool whole = db.execAndGet("SELECT count(*) FROM task").getInt64() <= 3 * std::int64_t(named.size());
    std::vector<WorkTask> tasks = whole ? namedTasksOfTable(db, named) : namedTasksLookedUp(db, named);
    std::sort(tasks.begin(), tasks.end(), [](const WorkTask& a, const WorkTask& b) { return a.id < b.id; });
    return tasks;
}

QHash<QString, QString> fetchThreadSubjects(SQLite::Database& db)
{
    SQLite::Statement select(db, "SELECT id, subject FROM thread WHERE deletedAt IS NULL");
    const RowReader row(select);
    QHash<QString, QString> subjects;
    while (select.executeStep()) {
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
    SQLite::Statement select(db, "SELECT work.id AS conversationId, " + replyColumns + "\nFROM (SELECT id FROM asset WHERE "
                                     + workAssetFilter().condition + ") AS work\n" + newestReplyJoin + "\nWHERE hasReply");
    bindTypes(select);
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
