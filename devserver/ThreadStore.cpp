#include "devserver/ThreadStore.h"

#include "devserver/Store.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace keldra::devserver {

namespace {

constexpr const char* threadSchema = R"sql(
CREATE TABLE IF NOT EXISTS thread_states (
    thread_id TEXT PRIMARY KEY REFERENCES threads(id) ON DELETE CASCADE,
    is_favorite INTEGER NOT NULL DEFAULT 0,
    list_section TEXT NOT NULL DEFAULT 'action',
    user_status TEXT NOT NULL DEFAULT 'unset',
    user_status_note TEXT,
    archived_at TEXT,
    status_dismissed INTEGER NOT NULL DEFAULT 0,
    status_as_of TEXT,
    workspace_id TEXT,
    tts_status TEXT NOT NULL DEFAULT 'none',
    tts_workflow_id TEXT
);
CREATE TABLE IF NOT EXISTS thread_message_states (
    thread_id TEXT NOT NULL REFERENCES threads(id) ON DELETE CASCADE,
    message_id TEXT NOT NULL,
    state TEXT NOT NULL,
    PRIMARY KEY (thread_id, message_id)
);
CREATE TABLE IF NOT EXISTS thread_started_actions (
    task_id TEXT PRIMARY KEY,
    thread_id TEXT NOT NULL REFERENCES threads(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    position INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS thread_speech_scripts (
    thread_id TEXT PRIMARY KEY REFERENCES threads(id) ON DELETE CASCADE,
    outcome TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS thread_incoming_mail (
    id TEXT PRIMARY KEY,
    thread_id TEXT NOT NULL REFERENCES threads(id) ON DELETE CASCADE,
    from_name TEXT NOT NULL,
    from_address TEXT NOT NULL,
    subject TEXT NOT NULL,
    snippet TEXT NOT NULL,
    sent_at TEXT NOT NULL,
    gmail_message_id TEXT NOT NULL,
    position INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS thread_status_refreshes (
    thread_id TEXT PRIMARY KEY REFERENCES threads(id) ON DELETE CASCADE,
    running_reads INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS thread_work_links (
    work_item_id TEXT PRIMARY KEY,
    thread_id TEXT NOT NULL REFERENCES threads(id) ON DELETE CASCADE,
    item_key TEXT NOT NULL,
    title TEXT NOT NULL,
    source TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS thread_sample_unlinks (
    user_id TEXT NOT NULL,
    work_item_id TEXT NOT NULL,
    PRIMARY KEY (user_id, work_item_id)
);
CREATE TABLE IF NOT EXISTS thread_signals (
    thread_id TEXT PRIMARY KEY REFERENCES threads(id) ON DELETE CASCADE,
    signal TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS thread_icon_runs (
    user_id TEXT PRIMARY KEY,
    runs INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS thread_reindex_jobs (
    user_id TEXT PRIMARY KEY,
    job_id TEXT NOT NULL,
    refresh TEXT NOT NULL,
    polls INTEGER NOT NULL,
    started_at REAL NOT NULL
);
)sql";

// The demo account starts with a favourite and a Thread filed under other, whose own actions are the
// task that holds an action in every state and the calendar invitation.
constexpr const char* seedStates = R"sql(
UPDATE thread_states SET is_favorite = 1 WHERE thread_id = 'thr-demo-1';
UPDATE thread_states SET list_section = 'other' WHERE thread_id = 'thr-demo-2';
INSERT INTO thread_started_actions (task_id, thread_id, title, position)
    VALUES ('task-demo-actions', 'thr-demo-2', 'Email the landlord', 0),
           ('task-demo-invite', 'thr-demo-2', 'Invite the team to the budget review', 1);
)sql";

// Every Thread gets its state row with the defaults the first time it is seen.
void ensureStates(SQLite::Database& db)
{
    db.exec("INSERT OR IGNORE INTO thread_states (thread_id) SELECT id FROM threads");
}

constexpr const char* threadColumns =
    "SELECT t.id, t.subject, t.created_at, s.is_favorite, s.list_section, s.user_status, s.user_status_note, "
    "s.archived_at, s.status_dismissed, s.status_as_of, s.workspace_id, s.tts_status, s.tts_workflow_id "
    "FROM threads t JOIN thread_states s ON s.thread_id = t.id ";

ThreadStore::Thread threadRow(SQLite::Statement& query)
{
    return ThreadStore::Thread{query.getColumn(0).getString(), query.getColumn(1).getString(),
        query.getColumn(2).getString(), query.getColumn(3).getInt() != 0, query.getColumn(4).getString(),
        query.getColumn(5).getString(), optionalText(query.getColumn(6)), optionalText(query.getColumn(7)),
        query.getColumn(8).getInt() != 0, optionalText(query.getColumn(9)), optionalText(query.getColumn(10)),
        query.getColumn(11).getString(), optionalText(query.getColumn(12))};
}

bool ownsThread(SQLite::Database& db, const std::string& userId, const std::string& threadId)
{
    SQLite::Statement query(db, "SELECT 1 FROM threads WHERE id = ? AND user_id = ?");
    query.bind(1, threadId);
    query.bind(2, userId);
    return query.executeStep();
}

} // namespace

ThreadStore::ThreadStore(Store& store)
    : store_(store)
{
    store_.withDatabase([](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        db.exec(threadSchema);
        const bool fresh = db.execAndGet("SELECT COUNT(*) FROM thread_states").getInt64() == 0;
        ensureStates(db);
        if (fresh)
            db.exec(seedStates);
        transaction.commit();
    });
}

std::optional<ThreadStore::Page> ThreadStore::activePage(
    const std::string& userId, std::int64_t limit, const std::optional<std::string>& cursor) const
{
    return store_.withDatabase([&](SQLite::Database& db) -> std::optional<Page> {
        ensureStates(db);
        if (cursor && !ownsThread(db, userId, *cursor))
            return std::nullopt;
        // One row more than asked tells whether another page follows.
        SQLite::Statement query(db, std::string(threadColumns)
                + "WHERE t.user_id = ? AND s.archived_at IS NULL AND (? IS NULL OR (t.created_at, t.id) < "
                  "(SELECT created_at, id FROM threads WHERE id = ?)) ORDER BY t.created_at DESC, t.id DESC LIMIT ?");
        query.bind(1, userId);
        bindOptional(query, 2, cursor);
        bindOptional(query, 3, cursor);
        query.bind(4, static_cast<int64_t>(limit + 1));
        Page page;
        while (query.executeStep())
            page.threads.push_back(threadRow(query));
        if (static_cast<std::int64_t>(page.threads.size()) > limit) {
            page.threads.pop_back();
            page.nextCursor = page.threads.back().id;
        }
        return page;
    });
}

std::vector<ThreadStore::Thread> ThreadStore::archived(const std::string& userId) const
{
    return store_.withDatabase([&](SQLite::Database& db) {
        ensureStates(db);
        SQLite::Statement query(db, std::string(threadColumns)
                + "WHERE t.user_id = ? AND s.archived_at IS NOT NULL ORDER BY s.archived_at DESC, t.id DESC");
        query.bind(1, userId);
        std::vector<Thread> threads;
        while (query.executeStep())
            threads.push_back(threadRow(query));
        return threads;
    });
}

std::vector<ThreadStore::Thread> ThreadStore::all(const std::string& userId) const
{
    return store_.withDatabase([&](SQLite::Database& db) {
        ensureStates(db);
        SQLite::Statement query(db, std::string(threadColumns) + "WHERE t.user_id = ? ORDER BY t.created_at, t.id");
        query.bind(1, userId);
        std::vector<Thread> threads;
        while (query.executeStep())
            threads.push_back(threadRow(query));
        return threads;
    });
}

void ThreadStore::add(const std::string& userId, const std::vector<Thread>& threads)
{
    store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        SQLite::Statement insert(db,
            "INSERT OR IGNORE INTO threads (id, user_id, subject, created_at) "
            "SELECT ?1, ?2, ?3, ?4 WHERE EXISTS (SELECT 1 FROM users WHERE id = ?2)");
        SQLite::Statement state(db,
            "INSERT OR IGNORE INTO thread_states (thread_id, is_favorite, list_section) VALUES (?, ?, ?)");
        for (const Thread& thread : threads) {
            insert.reset();
            insert.bind(1, thread.id);
            insert.bind(2, userId);
            insert.bind(3, thread.subject);
            insert.bind(4, thread.createdAt);
            // A Thread that was there already keeps its state.
            if (insert.exec() == 0)
                continue;
            state.reset();
            state.bind(1, thread.id);
            state.bind(2, thread.isFavorite ? 1 : 0);
            state.bind(3, thread.listSection);
            state.exec();
        }
        transaction.commit();
    });
}

std::optional<ThreadStore::Thread> ThreadStore::thread(const std::string& userId, const std::string& threadId) const
{
    return store_.withDatabase([&](SQLite::Database& db) -> std::optional<Thread> {
        ensureStates(db);
        SQLite::Statement query(db, std::string(threadColumns) + "WHERE t.user_id = ? AND t.id = ?");
        query.bind(1, userId);
        query.bind(2, threadId);
        if (!query.executeStep())
            return std::nullopt;
        return threadRow(query);
    });
}

std::int64_t ThreadStore::activeCount(const std::string& userId) const
{
    return store_.withDatabase([&](SQLite::Database& db) {
        ensureStates(db);
        SQLite::Statement query(db,
            "SELECT COUNT(*) FROM threads t JOIN thread_states s ON s.thread_id = t.id "
            "WHERE t.user_id = ? AND s.archived_at IS NULL");
        query.bind(1, userId);
        query.executeStep();
        return query.getColumn(0).getInt64();
    });
}

bool ThreadStore::change(const std::string& userId, const std::string& threadId, const char* assignments,
    const std::vector<std::optional<std::string>>& values)
{
    return store_.withDatabase([&](SQLite::Database& db) {
        if (!ownsThread(db, userId, threadId))
            return false;
        ensureStates(db);
        SQLite::Statement update(db, std::string("UPDATE thread_states SET ") + assignments + " WHERE thread_id = ?");
        int index = 1;
        for (const auto& value : values)
            bindOptional(update, index++, value);
        update.bind(index, threadId);
        update.exec();
        return true;
    });
}

bool ThreadStore::setSubject(const std::string& userId, const std::string& threadId, const std::string& subject)
{
    return store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement update(db, "UPDATE threads SET subject = ? WHERE id = ? AND user_id = ?");
        update.bind(1, subject);
        update.bind(2, threadId);
        update.bind(3, userId);
        return update.exec() > 0;
    });
}

bool ThreadStore::setFavorite(const std::string& userId, const std::string& threadId, bool isFavorite)
{
    return change(userId, threadId, isFavorite ? "is_favorite = 1" : "is_favorite = 0", {});
}

bool ThreadStore::setStatusDismissed(const std::string& userId, const std::string& threadId, bool dismissed)
{
    return change(userId, threadId, dismissed ? "status_dismissed = 1" : "status_dismissed = 0", {});
}

bool ThreadStore::refreshStatus(const std::string& userId, const std::string& threadId, const std::string& asOf)
{
    return change(userId, threadId, "status_dismissed = 0, status_as_of = ?", {asOf});
}

bool ThreadStore::file(const std::string& userId, const std::string& threadId, const Filing& filing, const std::string& at)
{
    return change(userId, threadId,
        "list_section = ?, user_status = ?, user_status_note = ?, "
        "archived_at = CASE WHEN ? IS NULL THEN NULL ELSE COALESCE(archived_at, ?) END",
        {filing.listSection, filing.userStatus, filing.note, filing.archived ? std::optional(at) : std::nullopt, at});
}

bool ThreadStore::archive(const std::string& userId, const std::string& threadId, const std::string& at)
{
    return change(userId, threadId, "archived_at = COALESCE(archived_at, ?)", {at});
}

bool ThreadStore::setWorkspace(
    const std::string& userId, const std::string& threadId, const std::optional<std::string>& workspaceId)
{
    return change(userId, threadId, "workspace_id = ?", {workspaceId});
}

bool ThreadStore::setSpeech(const std::string& userId, const std::string& threadId, const std::string& status,
    const std::optional<std::string>& workflowId)
{
    return change(userId, threadId, "tts_status = ?, tts_workflow_id = ?", {status, workflowId});
}

std::string ThreadStore::speechScript(const std::string& threadId) const
{
    return store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement query(db, "SELECT outcome FROM thread_speech_scripts WHERE thread_id = ?");
        query.bind(1, threadId);
        return query.executeStep() ? query.getColumn(0).getString() : std::string("ready");
    });
}

void ThreadStore::setSpeechScript(const std::string& threadId, const std::string& outcome)
{
    store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement upsert(db,
            "INSERT INTO thread_speech_scripts (thread_id, outcome) VALUES (?, ?) "
            "ON CONFLICT (thread_id) DO UPDATE SET outcome = excluded.outcome");
        upsert.bind(1, threadId);
        upsert.bind(2, outcome);
        upsert.exec();
    });
}

std::optional<std::string> ThreadStore::threadOfSpeech(const std::string& workflowId) const
{
    return store_.withDatabase([&](SQLite::Database& db) -> std::optional<std::string> {
        SQLite::Statement query(db, "SELECT thread_id FROM thread_states WHERE tts_workflow_id = ?");
        query.bind(1, workflowId);
        if (!query.executeStep())
            return std::nullopt;
        return query.getColumn(0).getString();
    });
}

std::map<std::string, std::string> ThreadStore::messageStates(const std::string& threadId) const
{
    return store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement query(db, "SELECT message_id, state FROM thread_message_states WHERE thread_id = ?");
        query.bind(1, threadId);
        std::map<std::string, std::string> states;
        while (query.executeStep())
            states.emplace(query.getColumn(0).getString(), query.getColumn(1).getString());
        return states;
    });
}

std::optional<std::string> ThreadStore::signal(const std::string& threadId) const
{
    return store_.withDatabase([&](SQLite::Database& db) -> std::optional<std::string> {
        SQLite::Statement query(db, "SELECT signal FROM thread_signals WHERE thread_id = ?");
        query.bind(1, threadId);
        if (!query.executeStep())
            return std::nullopt;
        return query.getColumn(0).getString();
    });
}

void ThreadStore::setSignal(const std::string& threadId, const std::string& signal)
{
    store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement upsert(db,
            "INSERT INTO thread_signals (thread_id, signal) VALUES (?, ?) "
            "ON CONFLICT (thread_id) DO UPDATE SET signal = excluded.signal");
        upsert.bind(1, threadId);
        upsert.bind(2, signal);
        upsert.exec();
    });
}

void ThreadStore::setMessageState(const std::string& threadId, const std::string& messageId, const std::string& state)
{
    store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement upsert(db,
            "INSERT INTO thread_message_states (thread_id, message_id, state) VALUES (?, ?, ?) "
            "ON CONFLICT (thread_id, message_id) DO UPDATE SET state = excluded.state");
        upsert.bind(1, threadId);
        upsert.bind(2, messageId);
        upsert.bind(3, state);
        upsert.exec();
    });
}

void ThreadStore::setMessageStates(
    const std::vector<std::pair<std::string, std::string>>& messages, const std::string& state)
{
    store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        SQLite::Statement upsert(db,
            "INSERT INTO thread_message_states (thread_id, message_id, state) VALUES (?, ?, ?) "
            "ON CONFLICT (thread_id, message_id) DO UPDATE SET state = excluded.state");
        for (const auto& [threadId, messageId] : messages) {
            upsert.reset();
            upsert.bind(1, threadId);
            upsert.bind(2, messageId);
            upsert.bind(3, state);
            upsert.exec();
        }
        transaction.commit();
    });
}

namespace {

constexpr const char* mailColumns =
    "SELECT m.id, m.from_name, m.from_address, m.subject, m.snippet, m.sent_at, m.gmail_message_id, m.thread_id "
    "FROM thread_incoming_mail m ";

ThreadStore::IncomingMail mailRow(SQLite::Statement& query)
{
    return ThreadStore::IncomingMail{query.getColumn(0).getString(), query.getColumn(1).getString(),
        query.getColumn(2).getString(), query.getColumn(3).getString(), query.getColumn(4).getString(),
        query.getColumn(5).getString(), query.getColumn(6).getString()};
}

constexpr const char* workColumns =
    "SELECT w.work_item_id, w.thread_id, w.item_key, w.title, w.source FROM thread_work_links w ";

ThreadStore::WorkLink workRow(SQLite::Statement& query)
{
    return ThreadStore::WorkLink{query.getColumn(0).getString(), query.getColumn(1).getString(),
        query.getColumn(2).getString(), query.getColumn(3).getString(), query.getColumn(4).getString()};
}

} // namespace

std::vector<ThreadStore::IncomingMail> ThreadStore::incomingMail(const std::string& threadId) const
{
    return store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement query(db, std::string(mailColumns) + "WHERE m.thread_id = ? ORDER BY m.position");
        query.bind(1, threadId);
        std::vector<IncomingMail> mail;
        while (query.executeStep())
            mail.push_back(mailRow(query));
        return mail;
    });
}

void ThreadStore::addIncomingMail(const std::string& threadId, const IncomingMail& mail)
{
    store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement insert(db,
            "INSERT INTO thread_incoming_mail (id, thread_id, from_name, from_address, subject, snippet, sent_at, "
            "gmail_message_id, position) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
            "(SELECT COALESCE(MAX(position), 0) + 1 FROM thread_incoming_mail))");
        int index = 1;
        for (const std::string* value : {&mail.id, &threadId, &mail.fromName, &mail.fromAddress, &mail.subject,
                 &mail.snippet, &mail.sentAt, &mail.gmailMessageId})
            insert.bind(index++, *value);
        insert.exec();
    });
}

std::optional<std::pair<std::string, ThreadStore::IncomingMail>> ThreadStore::mailByMessageId(
    const std::string& userId, const std::string& gmailMessageId) const
{
    return store_.withDatabase([&](SQLite::Database& db) -> std::optional<std::pair<std::string, IncomingMail>> {
        SQLite::Statement query(db, std::string(mailColumns)
                + "JOIN threads t ON t.id = m.thread_id WHERE t.user_id = ? AND m.gmail_message_id = ?");
        query.bind(1, userId);
        query.bind(2, gmailMessageId);
        if (!query.executeStep())
            return std::nullopt;
        return std::pair{query.getColumn(7).getString(), mailRow(query)};
    });
}

void ThreadStore::startStatusRefresh(const std::string& threadId, std::int64_t runningReads)
{
    store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement upsert(db,
            "INSERT INTO thread_status_refreshes (thread_id, running_reads) VALUES (?, ?) "
            "ON CONFLICT (thread_id) DO UPDATE SET running_reads = excluded.running_reads");
        upsert.bind(1, threadId);
        upsert.bind(2, static_cast<int64_t>(runningReads));
        upsert.exec();
    });
}

bool ThreadStore::readStatusRefresh(const std::string& threadId)
{
    return store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement step(db,
            "UPDATE thread_status_refreshes SET running_reads = running_reads - 1 "
            "WHERE thread_id = ? AND running_reads > 0 RETURNING running_reads");
        step.bind(1, threadId);
        return step.executeStep();
    });
}

void ThreadStore::linkWork(const WorkLink& link)
{
    store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement upsert(db,
            "INSERT INTO thread_work_links (work_item_id, thread_id, item_key, title, source) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT (work_item_id) DO UPDATE SET thread_id = excluded.thread_id, title = excluded.title, "
            "source = excluded.source");
        int index = 1;
        for (const std::string* value : {&link.workItemId, &link.threadId, &link.key, &link.title, &link.source})
            upsert.bind(index++, *value);
        upsert.exec();
    });
}

std::optional<ThreadStore::WorkLink> ThreadStore::unlinkWork(const std::string& userId, const std::string& workItemId)
{
    return store_.withDatabase([&](SQLite::Database& db) -> std::optional<WorkLink> {
        SQLite::Statement query(db, std::string(workColumns)
                + "JOIN threads t ON t.id = w.thread_id WHERE t.user_id = ? AND w.work_item_id = ?");
        query.bind(1, userId);
        query.bind(2, workItemId);
        if (!query.executeStep())
            return std::nullopt;
        WorkLink link = workRow(query);
        SQLite::Statement remove(db, "DELETE FROM thread_work_links WHERE work_item_id = ?");
        remove.bind(1, workItemId);
        remove.exec();
        return link;
    });
}

bool ThreadStore::unlinkSampleWork(const std::string& userId, const std::string& workItemId)
{
    return store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement insert(db, "INSERT OR IGNORE INTO thread_sample_unlinks (user_id, work_item_id) VALUES (?, ?)");
        insert.bind(1, userId);
        insert.bind(2, workItemId);
        return insert.exec() > 0;
    });
}

std::set<std::string> ThreadStore::unlinkedSampleWork(const std::string& threadId) const
{
    return store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement query(db,
            "SELECT u.work_item_id FROM thread_sample_unlinks u JOIN threads t ON t.user_id = u.user_id WHERE t.id = ?");
        query.bind(1, threadId);
        std::set<std::string> unlinked;
        while (query.executeStep())
            unlinked.insert(query.getColumn(0).getString());
        return unlinked;
    });
}

std::vector<ThreadStore::WorkLink> ThreadStore::workLinks(const std::string& threadId) const
{
    return store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement query(db, std::string(workColumns) + "WHERE w.thread_id = ? ORDER BY w.rowid");
        query.bind(1, threadId);
        std::vector<WorkLink> links;
        while (query.executeStep())
            links.push_back(workRow(query));
        return links;
    });
}

std::optional<ThreadStore::WorkLink> ThreadStore::workLinkOfKey(const std::string& userId, const std::string& key) const
{
    return store_.withDatabase([&](SQLite::Database& db) -> std::optional<WorkLink> {
        SQLite::Statement query(db, std::string(workColumns)
                + "JOIN threads t ON t.id = w.thread_id WHERE t.user_id = ? AND w.item_key = ?");
        query.bind(1, userId);
        query.bind(2, key);
        if (!query.executeStep())
            return std::nullopt;
        return workRow(query);
    });
}

std::vector<ThreadStore::StartedAction> ThreadStore::startedActions(const std::string& threadId) const
{
    return store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement query(db, "SELECT task_id, title FROM thread_started_actions WHERE thread_id = ? ORDER BY position");
        query.bind(1, threadId);
        std::vector<StartedAction> actions;
        while (query.executeStep())
            actions.push_back(StartedAction{query.getColumn(0).getString(), query.getColumn(1).getString()});
        return actions;
    });
}

void ThreadStore::addStartedAction(const std::string& threadId, const StartedAction& action)
{
    store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement insert(db,
            "INSERT INTO thread_started_actions (task_id, thread_id, title, position) "
            "VALUES (?, ?, ?, (SELECT COALESCE(MAX(position), 0) + 1 FROM thread_started_actions))");
        insert.bind(1, action.taskId);
        insert.bind(2, threadId);
        insert.bind(3, action.title);
        insert.exec();
    });
}

std::int64_t ThreadStore::countIconRun(const std::string& userId)
{
    return store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement upsert(db,
            "INSERT INTO thread_icon_runs (user_id, runs) VALUES (?, 1) "
            "ON CONFLICT (user_id) DO UPDATE SET runs = runs + 1 RETURNING runs");
        upsert.bind(1, userId);
        upsert.executeStep();
        return upsert.getColumn(0).getInt64();
    });
}

void ThreadStore::startReindex(const std::string& userId, const ReindexJob& job)
{
    store_.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement upsert(db,
            "INSERT INTO thread_reindex_jobs (user_id, job_id, refresh, polls, started_at) VALUES (?, ?, ?, 0, ?) "
            "ON CONFLICT (user_id) DO UPDATE SET job_id = excluded.job_id, refresh = excluded.refresh, polls = 0, "
            "started_at = excluded.started_at");
        upsert.bind(1, userId);
        upsert.bind(2, job.jobId);
        upsert.bind(3, job.refresh);
        upsert.bind(4, job.startedAt);
        upsert.exec();
    });
}

std::optional<ThreadStore::ReindexJob> ThreadStore::pollReindex(const std::string& userId)
{
    return store_.withDatabase([&](SQLite::Database& db) -> std::optional<ReindexJob> {
        SQLite::Statement count(db, "UPDATE thread_reindex_jobs SET polls = polls + 1 WHERE user_id = ?");
        count.bind(1, userId);
        count.exec();
        SQLite::Statement query(db, "SELECT job_id, refresh, polls, started_at FROM thread_reindex_jobs WHERE user_id = ?");
        query.bind(1, userId);
        if (!query.executeStep())
            return std::nullopt;
        return ReindexJob{query.getColumn(0).getString(), query.getColumn(1).getString(),
            query.getColumn(2).getInt64(), query.getColumn(3).getDouble()};
    });
}

} // namespace keldra::devserver
