/*
 * Reads drafts from the local asset table and carries changes to them from the backend into that
 * table. The fetches build SQL from fixed text plus a kind filter, bind the values in placeholder
 * order, and turn rows into drafts through one shared reader. The coroutines wrap those fetches in
 * a pool read and give none when it fails, while the changes call the backend first and then write
 * the row quietly. Deleted rows stay in the table and are kept out by the deletedAt condition in
 * the queries.
 */
#include "actions/ActionDrafts.h"

#include "api/APIClient.h"
#include "api/catalog/DocumentEndpoints.h"
#include "core/Clock.h"
#include "core/ServerDate.h"
#include "api/models/AssetKindDefinition.h"
#include "storage/DatabasePool.h"
#include "storage/RowReader.h"
#include "tasks/LocalTaskPlan.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace keldra {

namespace {

// draftFromRow looks these columns up by name, so a column it needs must be listed here too.
const QString draftColumns = QStringLiteral(
    "id, conversationId, assetType, title, createdAt, updatedAt, taskId, threadId, actionId, draftState, packetSummary");

// Advances the caller's index, so the next bind carries on where this one stopped: two texts from
// index 1 take placeholders 1 and 2 and leave 3.
void bindTexts(SQLite::Statement& statement, int& index, const std::vector<QString>& texts)
{
    for (const QString& text : texts)
        statement.bind(index++, text.toStdString());
}

// None for a row the schema should not allow: without id, kind, title or change time.
std::optional<ActionDraft> draftFromRow(const RowReader& row, Timestamp readAt)
{
    const std::optional<QString> id = row.optionalText("id");
    const std::optional<QString> assetType = row.optionalText("assetType");
    const std::optional<QString> title = row.optionalText("title");
    const std::optional<QString> updatedAt = row.optionalText("updatedAt");
    if (!id || !assetType || !title || !updatedAt)
        return std::nullopt;
    ActionDraft draft;
    draft.id = *id;
    draft.conversationId = row.optionalText("conversationId").value_or(draft.id);
    draft.assetType = *assetType;
    draft.title = *title;
    // A change time that cannot be parsed becomes the time of the read, so the draft is still
    // listed.
    draft.updatedAt = parseServerDate(*updatedAt).value_or(readAt);
    draft.taskId = row.optionalText("taskId");
    draft.threadId = row.optionalText("threadId");
    draft.actionId = row.optionalText("actionId");
    const std::optional<QString> draftState = row.optionalText("draftState");
    draft.listState = ActionDraft::listStateFor(draftState);
    draft.editedInGmail = draftState == QStringLiteral("sent_edited");
    draft.mayBeOutOfDate = draftState == QStringLiteral("outdated");
    // A missing creation time stays none, while one that is present but unreadable becomes the
    // time of the read.
    if (const std::optional<QString> createdAt = row.optionalText("createdAt"))
        draft.createdAt = parseServerDate(*createdAt).value_or(readAt);
    draft.packetSummary = PacketRowSummary::decode(row.optionalText("packetSummary"));
    return draft;
}

std::vector<ActionDraft> readDrafts(SQLite::Statement& select)
{
    // Taken once for the whole result, so all rows with unreadable dates get the same instant.
    const Timestamp readAt = Clock::system().now();
    const RowReader row(select);
    std::vector<ActionDraft> drafts;
    while (select.executeStep()) {
        // A row that gives no draft is skipped and the rest are still read.
        if (std::optional<ActionDraft> draft = draftFromRow(row, readAt))
            drafts.push_back(std::move(*draft));
    }
    return drafts;
}

// The statement's column text of each condition; nothing else reaches the SQL.
QLatin1String conditionColumn(ActionDrafts::Condition where)
{
    // The switch has no default; taskId breaks out to the return below, which also gives the
    // function a value on every path.
    switch (where) {
    case ActionDrafts::Condition::threadId:
        return QLatin1String("threadId = ?");
    case ActionDrafts::Condition::id:
        return QLatin1String("id = ?");
    case ActionDrafts::Condition::taskId:
        break;
    }
    return QLatin1String("taskId = ?");
}

// The database's own date text, in UTC.
std::string databaseDateText(Timestamp instant)
{
    return timestamp::toQDateTime(instant).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
}

// The backend already holds the change; a failed local write is left to the next sync.
QCoro::Task<void> writeQuietly(const std::shared_ptr<DatabasePool>& pool, std::function<void(SQLite::Database&)> body)
{
    // Without a pool there is no local table to update, and the change counts as done.
    if (!pool)
        co_return;
    try {
        co_await pool->writeAsync(std::move(body));
    } catch (const std::exception&) {
    }
}

bool hasLivePlanRow(SQLite::Database& db, const QString& taskId)
{
    // One match is enough, hence the LIMIT; a plan marked as deleted does not count.
    SQLite::Statement plan(db, "SELECT 1 AS found FROM asset WHERE taskId = ? AND assetType = 'taskplan' AND deletedAt IS NULL LIMIT 1");
    plan.bind(1, taskId.toStdString());
    return plan.executeStep();
}

} // namespace


std::map<QString, qint64> ActionDrafts::fetchDraftCountsByThread(SQLite::Database& db)
{
    // The filter brings its SQL and the arguments for its placeholders; both must be used
    // together, with the arguments bound at the place the SQL takes in the statement.
    const AssetKindFilter kinds = assetKindFilterSQL(QStringLiteral("assetType"));
    // The NULL test is needed beside NOT IN: in SQL, NULL NOT IN (...) is NULL rather than true,
    // so drafts without a state would go uncounted. The three excluded states are the ones
    // listStateFor does not treat as active, so the two must change together.
    const QString sql = QStringLiteral("    SELECT threadId, COUNT(*) AS drafts FROM asset\n"
                                       "    WHERE deletedAt IS NULL AND threadId IS NOT NULL AND ")
        + kinds.sql
        + QStringLiteral(" AND (draftState IS NULL OR draftState NOT IN ('sent', 'sent_edited', 'archived'))"
                         "\n    GROUP BY threadId");
    SQLite::Statement select(db, sql.toStdString());
    int index = 1;
    bindTexts(select, index, kinds.arguments);
    std::map<QString, qint64> counts;
    while (select.executeStep())
        counts.emplace(QString::fromStdString(select.getColumn(0).getString()), select.getColumn(1).getInt64());
    return counts;
}

std::vector<ActionDraft> ActionDrafts::fetchDrafts(SQLite::Database& db, Condition where, const QString& value)
{
    const AssetKindFilter kinds = assetKindFilterSQL(QStringLiteral("assetType"));
    // The kind placeholders come before the condition's, so with three kind arguments the value is
    // bound at index 4. The newest-first order matters beyond display: preferredDraft takes the
    // first match it meets.
    const QString sql = QStringLiteral("    SELECT ") + draftColumns
        + QStringLiteral(" FROM asset\n    WHERE deletedAt IS NULL AND ") + kinds.sql + QStringLiteral(" AND ")
        + conditionColumn(where) + QStringLiteral("\n    ORDER BY updatedAt DESC, id DESC");
    SQLite::Statement select(db, sql.toStdString());
    int index = 1;
    bindTexts(select, index, kinds.arguments);
    bindTexts(select, index, {value});
    return readDrafts(select);
}

std::vector<ActionDraft> ActionDrafts::fetchRecentDrafts(SQLite::Database& db,
                                                         const std::optional<std::vector<QString>>& patterns,
                                                         qint64 limit)
{
    const AssetKindFilter kinds = assetKindFilterSQL(QStringLiteral("assetType"));
    // No patterns and an empty list mean the same: no title condition, just the newest drafts.
    const std::vector<QString> terms = patterns.value_or(std::vector<QString>{});
    QStringList termClause;
    // One clause per pattern, each with its own placeholder; two patterns give two AND clauses
    // that a title must both satisfy.
    for (size_t i = 0; i < terms.size(); ++i)
        termClause.append(QStringLiteral("AND (title LIKE ? ESCAPE '\\')"));
    const QString sql = QStringLiteral("    SELECT ") + draftColumns
        + QStringLiteral(" FROM asset\n    WHERE deletedAt IS NULL AND ") + kinds.sql + QStringLiteral("\n      ")
        + termClause.join(QLatin1Char(' ')) + QStringLiteral("\n    ORDER BY updatedAt DESC, id DESC LIMIT ?");
    SQLite::Statement select(db, sql.toStdString());
    int index = 1;
    bindTexts(select, index, kinds.arguments);
    bindTexts(select, index, terms);
    // The index now stands just past the kinds and patterns, which is the LIMIT placeholder.
    // SQLite reads a negative limit as no limit.
    select.bind(index, static_cast<int64_t>(limit));
    return readDrafts(select);
}

std::optional<ActionDraft> ActionDrafts::fetchDraft(SQLite::Database& db, const QString& id)
{
    std::vector<ActionDraft> found = fetchDrafts(db, Condition::id, id);
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

std::optional<ActionDraft> ActionDrafts::fetchDraftForTask(SQLite::Database& db, const QString& taskId)
{
    // Several actions have no single draft; the plan screen shows them.
    const std::optional<TaskPlan> plan = fetchLocalTaskPlan(db, taskId);
    if (plan && plan->actions.size() > 1)
        return std::nullopt;
    return preferredDraft(fetchDrafts(db, Condition::taskId, taskId));
}

std::optional<ActionDraft> ActionDrafts::preferredDraft(const std::vector<ActionDraft>& drafts)
{
    // The outer loop runs over states, so any active draft beats a sent one whatever their dates.
    // For a newest-first list of sent, archived, active, the result is the third draft; with
    // archived drafts alone it is none.
    for (const DraftListState wanted : {DraftListState::active, DraftListState::sent}) {
        for (const ActionDraft& draft : drafts) {
            if (draft.listState == wanted)
                return draft;
        }
    }
    return std::nullopt;
}

ActionDrafts::TaskRouteFacts ActionDrafts::taskRouteFacts(SQLite::Database& db, const QString& taskId)
{
    TaskRouteFacts facts;
    SQLite::Statement task(db, "SELECT data FROM task WHERE id = ?");
    task.bind(1, taskId.toStdString());
    // A missing task row or NULL data leaves the flag at false, so the task is treated as an
    // ordinary one.
    if (task.executeStep() && !task.getColumn(0).isNull())
        facts.emailDraftTask = isEmailDraftTaskData(QString::fromStdString(task.getColumn(0).getString()));
    facts.hasLocalPlan = hasLivePlanRow(db, taskId);
    return facts;
}

bool ActionDrafts::isEmailDraftTaskData(const std::optional<QString>& data)
{
    if (!data)
        return false;
    // With exceptions turned off, broken JSON comes back as a discarded value, which is not an
    // object and so fails the next test.
    const nlohmann::json parsed = nlohmann::json::parse(data->toStdString(), nullptr, false);
    if (!parsed.is_object())
        return false;
    const auto capability = parsed.find("capabilityId");
    // The type is tested before the text is taken, because get<std::string>() throws on a value
    // that is not a string.
    return capability != parsed.end() && capability->is_string() && capability->get<std::string>() == "email-draft";
}

// Stamps the row instead of removing it; the fetches stop returning it because they ask for
// deletedAt IS NULL. An unknown id changes nothing.
void ActionDrafts::markDeleted(SQLite::Database& db, const QString& id)
{
    SQLite::Statement statement(db, "UPDATE asset SET deletedAt = ? WHERE id = ?");
    statement.bind(1, databaseDateText(Clock::system().now()));
    statement.bind(2, id.toStdString());
    statement.exec();
}

void ActionDrafts::setDraftState(SQLite::Database& db, const std::optional<QString>& state, const QString& id,
                                 const std::optional<QString>& expecting)
{
    // The expected state is tested inside the UPDATE itself, so no other write can slip in between
    // test and change. A row whose state is NULL never matches an expected text.
    SQLite::Statement statement(db, expecting ? "UPDATE asset SET draftState = ? WHERE id = ? AND draftState = ?"
                                              : "UPDATE asset SET draftState = ? WHERE id = ?");
    // bind with an index alone binds NULL, which clears the state and makes the draft active
    // again.
    if (state)
        statement.bind(1, state->toStdString());
    else
        statement.bind(1);
    statement.bind(2, id.toStdString());
    if (expecting)
        statement.bind(3, expecting->toStdString());
    statement.exec();
}

QCoro::Task<std::optional<ActionDraft>> ActionDrafts::draft(QString id, std::shared_ptr<DatabasePool> pool)
{
    if (!pool)
        co_return std::nullopt;
    std::optional<ActionDraft> found;
    try {
        // The lambda holds its own copy of the id, so the read does not depend on this frame's
        // parameter.
        auto reading = pool->readAsync([id](SQLite::Database& db) { return fetchDraft(db, id); });
        found = co_await std::move(reading);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    co_return found;
}

QCoro::Task<std::optional<ActionDraft>> ActionDrafts::taskDraft(QString taskId, std::shared_ptr<DatabasePool> pool)
{
    if (!pool)
        co_return std::nullopt;
    std::optional<ActionDraft> found;
    try {
        auto reading = pool->readAsync([taskId](SQLite::Database& db) { return fetchDraftForTask(db, taskId); });
        found = co_await std::move(reading);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    co_return found;
}

// The client must not be null, since it is dereferenced at once. It is taken by value, so this
// frame keeps it alive while the request is out; the other changes below work the same way.
QCoro::Task<void> ActionDrafts::archive(QString id, std::shared_ptr<APIClient> client, std::shared_ptr<DatabasePool> pool)
{
    const DocumentEndpoints endpoints(*client);
    auto archiving = endpoints.archiveAsset(id);
    co_await std::move(archiving);
    // Reached only when the backend call did not throw.
    auto writing = writeQuietly(pool, [id](SQLite::Database& db) { setDraftState(db, QStringLiteral("archived"), id); });
    co_await std::move(writing);
}

QCoro::Task<void> ActionDrafts::unarchive(QString id, std::shared_ptr<APIClient> client, std::shared_ptr<DatabasePool> pool)
{
    const DocumentEndpoints endpoints(*client);
    co_await endpoints.unarchiveAsset(id);
    // Unarchiving clears the state and does not restore an earlier one, so the draft becomes
    // active.
    auto writing = writeQuietly(pool, [id](SQLite::Database& db) { setDraftState(db, std::nullopt, id); });
    co_await std::move(writing);
}

QCoro::Task<void> ActionDrafts::delete_(QString id, std::shared_ptr<APIClient> client, std::shared_ptr<DatabasePool> pool)
{
    const DocumentEndpoints endpoints(*client);
    co_await endpoints.deleteAsset(id);
    auto writing = writeQuietly(pool, [id](SQLite::Database& db) { markDeleted(db, id); });
    co_await std::move(writing);
}

QCoro::Task<void> ActionDrafts::dismissOutdated(QString id, std::shared_ptr<APIClient> client,
                                                std::shared_ptr<DatabasePool> pool)
{
    const DocumentEndpoints endpoints(*client);
    auto dismissing = endpoints.dismissOutdatedAsset(id);
    co_await std::move(dismissing);
    auto writing = writeQuietly(pool, [id](SQLite::Database& db) {
        // The expected state guards against a change made while the request was out: a row that
        // has become "sent" by now keeps that state instead of being cleared to active.
        setDraftState(db, std::nullopt, id, QStringLiteral("outdated"));
    });
    co_await std::move(writing);
}

// The caller's own knowledge of a plan ranks first, then the email-draft capability, then a plan
// row in the local table. A task with both the capability and a local plan row therefore opens the
// mini plan, unless the caller already has a plan.
QCoro::Task<TaskRoute> ActionDrafts::resolveTaskRoute(QString taskId, bool hasExistingPlan,
                                                      std::shared_ptr<DatabasePool> pool)
{
    const TaskRoute fallback = hasExistingPlan ? TaskRoute::fullPlan : TaskRoute::decide;
    if (!pool)
        co_return fallback;
    TaskRouteFacts facts;
    try {
        auto reading = pool->readAsync([taskId](SQLite::Database& db) { return taskRouteFacts(db, taskId); });
        facts = co_await std::move(reading);
    } catch (const std::exception&) {
        co_return fallback;
    }
    if (hasExistingPlan)
        co_return TaskRoute::fullPlan;
    if (facts.emailDraftTask)
        co_return TaskRoute::miniPlan;
    co_return facts.hasLocalPlan ? TaskRoute::fullPlan : TaskRoute::decide;
}

} // namespace keldra
