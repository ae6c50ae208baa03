/*
 * Checks that the work reads turn database rows into the right assets, tasks, titles, newest
 * replies and seen marks. Most tests fill a fresh database through the helpers of WorkDatabase.h,
 * read it once with fetchWorkInput and compare the result; two open SQLite files of their own, to
 * control connections and migrations. Where a read could take more than one route, the same data
 * is read at several table sizes or compared with a second, plainer query. The expected replies
 * depend on createdAt, not on updatedAt or the order of writing, so the dates in the rows are
 * chosen with care.
 */
#include "WorkDatabase.h"

#include "core/Clock.h"
#include "core/ServerDate.h"
#include "storage/DatabaseMigrator.h"
#include "work/WorkInput.h"
#include "work/WorkRole.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace keldra {
namespace {

using test::execute;
using test::insertAsset;
using test::insertTask;

// Fetches everything inside one read of the queue.
WorkInput readInput(AppDatabase& database)
{
    return database.dbQueue()->read([](SQLite::Database& db) { return fetchWorkInput(db); });
}

// Sorts the ids, so that tests compare which assets were read and not the order they came in.
std::vector<QString> assetIds(const WorkInput& input)
{
    std::vector<QString> ids;
    for (const WorkAsset& asset : input.assets)
        ids.push_back(asset.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The same whether the task table is read whole (few tasks besides the named ones) or the named
// tasks are looked up (many more).
TEST(WorkInputTest, OnlyLiveWorkAssetsAndTheirTasksAreRead)
{
    // Five tasks are inserted by name, so the table holds 5 rows in the first pass and 17 in the
    // second.
    for (const int unnamed : {0, 12}) {
        SCOPED_TRACE(std::to_string(unnamed) + " tasks no work names");
        const auto database = test::freshWorkDatabase();
        insertTask(*database, "t-work");
        // t-evidence is named only by assets that are not work and t-gone only by a deleted asset,
        // so neither task may appear in the result.
        insertTask(*database, "t-evidence");
        insertTask(*database, "t-gone");
        // Inserted after tasks whose ids sort later, so a read in row order would not give the
        // expected order of ids.
        insertTask(*database, "a-report");
        insertTask(*database, "t-deleted");
        execute(*database, "UPDATE task SET deletedAt = '2026-06-01' WHERE id = 't-deleted'");
        for (int task = 0; task < unnamed; ++task)
            insertTask(*database, ("other-" + std::to_string(task)).c_str());
        insertAsset(*database, "memo", "memo", "t-work");
        insertAsset(*database, "plan", "TaskPlan", "t-work");
        insertAsset(*database, "report", "REPORT", "a-report");
        // A deleted task does not hide its asset: of-deleted is still read, and only t-deleted is
        // left out of the tasks.
        insertAsset(*database, "of-deleted", "memo", "t-deleted");
        // Other kinds, and texts near a work kind's that SQLite's NOCASE would not fold into one.
        for (const char* kind : {"note", "document", "import", "agent-thread-update", "work-snapshot", "memos",
                                 " memo", "MÉMO", "repor"})
            insertAsset(*database, kind, kind, "t-evidence");
        insertAsset(*database, "gone", "email", "t-gone");
        execute(*database, "UPDATE asset SET deletedAt = '2026-06-01' WHERE id = 'gone'");

        const WorkInput input = readInput(*database);
        EXPECT_EQ(assetIds(input), (std::vector<QString>{"memo", "of-deleted", "plan", "report"}));
        // Each live task once, however many assets name it, in the order of the ids.
        std::vector<QString> taskIds;
        // These ids are left unsorted on purpose, because the order of the tasks is part of what
        // is checked. memo and plan both name t-work, which still comes once.
        for (const WorkTask& task : input.tasks)
            taskIds.push_back(task.id);
        EXPECT_EQ(taskIds, (std::vector<QString>{"a-report", "t-work"}));
    }
}

TEST(WorkInputTest, PlanStepsAreReadFromPlanDataOnlyOnceOrTwiceEncoded)
{
    // Four entries but one usable id: the count takes in the entry with an empty id, the one
    // without an id and the bare string, while the list of ids holds s1 alone. Count and list can
    // therefore differ in length.
    const char* steps = R"({"actions": [{"id": "s1"}, {"id": ""}, {"title": "no id"}, "bare"]})";
    EXPECT_EQ(planSteps(QString::fromLatin1(steps)), std::make_pair(std::optional<qint64>(4), std::optional(std::vector<QString>{"s1"})));
    // Dumping the text as a JSON string encodes it a second time, so it has to be parsed twice
    // before the actions appear.
    const std::string doubled = nlohmann::json(std::string(steps)).dump();
    EXPECT_EQ(planSteps(QString::fromStdString(doubled)).first, 4);
    // Actions that are not a list give no count at all, whereas an empty list gives an empty list
    // of ids. Absent and empty are different answers.
    EXPECT_EQ(planSteps(QStringLiteral(R"({"actions": {}})")).first, std::nullopt);
    EXPECT_EQ(planSteps(QStringLiteral(R"({"actions": []})")).second, std::vector<QString>{});

    const auto database = test::freshWorkDatabase();
    // Both assets carry the same data, so the kind alone decides whether steps are read. The
    // upper-case kind also shows that plans are recognised in any letter case.
    insertAsset(*database, "plan", "TASKPLAN", "t", "2026-06-14 10:00:00.000", steps);
    insertAsset(*database, "report", "report", "t", "2026-06-14 10:00:00.000", steps);
    WorkInput input = readInput(*database);
    WorkAsset::sortNewestFirst(input.assets);
    ASSERT_EQ(input.assets.size(), 2u);
    // Picked by id rather than by position: the two dates are equal, so the sort puts report
    // before plan by the greater id.
    const WorkAsset& plan = input.assets[0].id == QLatin1String("plan") ? input.assets[0] : input.assets[1];
    const WorkAsset& report = input.assets[0].id == QLatin1String("plan") ? input.assets[1] : input.assets[0];
    EXPECT_EQ(plan.planStepCount, 4);
    EXPECT_EQ(report.planStepCount, std::nullopt);
    EXPECT_EQ(report.planStepIds, std::nullopt);
}

TEST(WorkInputTest, ColumnsBecomeTheirValues)
{
    const auto database = test::freshWorkDatabase();
    // The task has no memoryId, and its transcriptId tr is what shows up as the memory below. The
    // thread id comes out of the JSON data.
    insertTask(*database, "t", R"({"threadId": "th", "operationalizations": []})", nullptr, "tr");
    // A date that cannot be read becomes the earliest Timestamp, and the asset itself is still
    // read.
    insertAsset(*database, "a", "email", "t", "not a date");
    // The unreadable packetSummary must cost only that one value: the other columns of the same
    // row are still expected to arrive.
    execute(*database,
            "UPDATE asset SET threadId = 'th', draftState = 'sent', isFavorite = 1, processingStatus = 'processing', "
            "progress = '{\"toolName\": \"search\"}', workSummary = '{\"engagedAt\": \"2026-06-01T00:00:00Z\"}', "
            "packetSummary = 'garbage' WHERE id = 'a'");
    // The edited name is empty, so the title falls back to the recorded name.
    execute(*database, "INSERT INTO transcript (id, name, editedName, createdAt, updatedAt) VALUES ('tr', 'Recorded', '', 'x', 'x')");
    // The thread with an empty subject gets no entry in threadSubjects.
    execute(*database, "INSERT INTO thread (id, subject, createdAt, updatedAt) VALUES ('th', 'Budget', 'x', 'x'), ('empty', '', 'x', 'x')");

    const WorkInput input = readInput(*database);
    ASSERT_EQ(input.assets.size(), 1u);
    const WorkAsset& asset = input.assets[0];
    EXPECT_EQ(asset.threadId, QStringLiteral("th"));
    EXPECT_EQ(asset.draftState, QStringLiteral("sent"));
    EXPECT_TRUE(asset.isFavorite);
    EXPECT_EQ(asset.updatedAt, Timestamp::min());
    EXPECT_EQ(asset.progress->toolName, QStringLiteral("search"));
    EXPECT_TRUE(asset.isEngaged());
    EXPECT_EQ(asset.packetSummary, std::nullopt);
    const WorkTask& task = input.tasks.at(0);
    EXPECT_EQ(task.threadId, QStringLiteral("th"));
    EXPECT_EQ(task.memoryId, QStringLiteral("tr"));
    EXPECT_TRUE(task.pendingOperations.empty());
    EXPECT_EQ(input.memoryTitles.value(QStringLiteral("tr")), QStringLiteral("Recorded"));
    EXPECT_EQ(input.threadSubjects, (QHash<QString, QString>{{QStringLiteral("th"), QStringLiteral("Budget")}}));
}

// Connections opened one after another, often where a closed one was, each read the work assets.
TEST(WorkInputTest, EveryConnectionReadsTheWorkAssetsThoughOthersClosedBefore)
{
    // Declared before the connections, so the folder is removed only after they have closed.
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("work.sqlite")).toStdString();
    {
        // The inner scope closes this writing connection before the first reader opens the file.
        SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        DatabaseMigrator::migrate(db);
        db.exec("INSERT INTO asset (id, assetType, title, createdAt, updatedAt) VALUES ('m', 'Memo', 'M', 'x', 'x'), "
                "('n', 'note', 'N', 'x', 'x')");
    }
    // Each pass closes its connection at the end of the body, before the next one opens. Anything
    // kept per connection must not be taken over from one that is gone.
    for (int connection = 0; connection < 4; ++connection) {
        SQLite::Database db(path, SQLite::OPEN_READONLY);
        const WorkInput input = fetchWorkInput(db);
        ASSERT_EQ(input.assets.size(), 1u) << connection;
        EXPECT_EQ(input.assets[0].assetType, QStringLiteral("Memo"));
        // Without a task id the assets of all tasks are read; the note is still left out.
        EXPECT_EQ(fetchWorkAssets(db, std::nullopt).size(), 1u);
    }
}

TEST(WorkInputTest, OneTasksAssetsAndTheMemoriesOfLiveTranscripts)
{
    const auto database = test::freshWorkDatabase();
    // The two tasks differ in their transcript: kept is live and has an edited name, deleted is
    // marked as deleted.
    insertTask(*database, "t1", nullptr, "kept");
    insertTask(*database, "t2", nullptr, "deleted");
    insertAsset(*database, "a1", "memo", "t1");
    insertAsset(*database, "a2", "memo", "t2");
    insertAsset(*database, "n1", "note", "t1");
    execute(*database, "INSERT INTO transcript (id, name, editedName, isDeleted, createdAt, updatedAt) VALUES "
                       "('kept', 'Recorded', 'Edited', 0, 'x', 'x'), ('deleted', 'Gone', NULL, 1, 'x', 'x')");

    // Both conditions matter here: a2 is work of another task, and n1 belongs to t1 but is a note.
    const auto ofTask = database->dbQueue()->read(
        [](SQLite::Database& db) { return fetchWorkAssets(db, QStringLiteral("t1")); });
    ASSERT_EQ(ofTask.size(), 1u);
    EXPECT_EQ(ofTask[0].id, QStringLiteral("a1"));
    // A non-empty edited name wins over the recorded one, and the deleted transcript has no title.
    EXPECT_EQ(readInput(*database).memoryTitles, (QHash<QString, QString>{{QStringLiteral("kept"), QStringLiteral("Edited")}}));
}

// Read the same whether the kept replies are read whole (as many as the assets) or looked up for
// each asset (many more, from chats), with replies of other conversations on both sides of the ids.
TEST(WorkInputTest, TheNewestNonUserMessageOfEachConversation)
{
    // Two assets stand against 0, 1 or 12 further conversations, each with one reply, so the share
    // of replies that belong to work changes from pass to pass.
    for (const int chats : {0, 1, 12}) {
        SCOPED_TRACE(std::to_string(chats) + " chats");
        const auto database = test::freshWorkDatabase();
        insertAsset(*database, "a", "memo");
        insertAsset(*database, "mine", "memo");
        const char* insert = "INSERT INTO message (id, type, sender, date, conversationId, processingStatus, createdAt, updatedAt) "
                             "VALUES (?, 'text', ?, 'x', ?, ?, ?, ?)";
        for (int chat = 0; chat < chats; ++chat) {
            // Even chats sort after the asset ids and odd ones before them, as 0-chat-1, a, mine,
            // z-chat-0. A lookup that runs past either end of an id would pick up a chat.
            const std::string conversation = (chat % 2 ? "0-chat-" : "z-chat-") + std::to_string(chat);
            // The temporary strings behind these pointers live until the call returns, and execute
            // copies the texts before it writes.
            execute(*database, insert, {("c" + std::to_string(chat)).c_str(), "assistant", conversation.c_str(), "done",
                                        "2026-06-10 00:00:00.000", "2026-06-10 00:00:00.000"});
        }
        execute(*database, insert, {"m1", "assistant", "a", "done", "2026-06-10 00:00:00.000", "2026-06-10 00:00:00.000"});
        // This is the expected reply: the latest createdAt among the live messages of a that the
        // user did not send. It is still processing, so an unfinished reply counts too.
        execute(*database, insert, {"m2", "assistant", "a", "processing", "2026-06-12 00:00:00.000", "2026-06-12 01:00:00.000"});
        execute(*database, insert, {"m3", "user", "a", "done", "2026-06-13 00:00:00.000", "2026-06-13 00:00:00.000"});
        // The only message of this conversation is the user's, so mine must have no entry, which
        // leaves one in all.
        execute(*database, insert, {"m4", "user", "mine", "done", "2026-06-13 00:00:00.000", "2026-06-13 00:00:00.000"});
        // A newer deleted one, and an older one written last, are passed over.
        execute(*database, "INSERT INTO message (id, type, sender, date, conversationId, processingStatus, createdAt, updatedAt, "
                           "deletedAt) VALUES ('m5', 'text', 'assistant', 'x', 'a', 'done', '2026-06-14 00:00:00.000', "
                           "'2026-06-14 00:00:00.000', '2026-06-15 00:00:00.000')");
        // Its updatedAt is the latest of all but its createdAt the earliest, so a read that went
        // by updatedAt or by the order of writing would wrongly choose it.
        execute(*database, insert, {"m0", "assistant", "a", "done", "2026-06-01 00:00:00.000", "2026-06-20 00:00:00.000"});

        const WorkInput input = readInput(*database);
        ASSERT_EQ(input.messages.size(), 1);
        EXPECT_EQ(input.messages.value(QStringLiteral("a")).processingStatus, QStringLiteral("processing"));
        EXPECT_EQ(timestamp::formatInternetDateTime(input.messages.value(QStringLiteral("a")).updatedAt),
                  QStringLiteral("2026-06-12T01:00:00Z"));
        // The separate message read has to agree with the one inside fetchWorkInput.
        EXPECT_EQ(input.messages, database->dbQueue()->read([](SQLite::Database& db) { return fetchWorkMessages(db); }));
    }
}

// The newest replies as the read before the reply index found them, through the older index.
QHash<QString, WorkMessage> repliesThroughTheOlderIndex(SQLite::Database& db)
{
    // Only memo assets are joined, so the assets of the test below have to be memos for both reads
    // to see them. The inner query orders by createdAt alone, which leaves equal dates to the
    // order in which the index yields the rows.
    SQLite::Statement select(db, "SELECT work.id, message.processingStatus, message.updatedAt, message.progress FROM (SELECT id FROM asset "
                                 "WHERE deletedAt IS NULL AND assetType = 'memo') AS work JOIN message ON message.rowid = "
                                 "(SELECT rowid FROM message WHERE conversationId = work.id AND deletedAt IS NULL AND "
                                 "sender <> 'user' ORDER BY createdAt DESC LIMIT 1)");
    QHash<QString, WorkMessage> replies;
    while (select.executeStep()) {
        // Keeps NULL apart from an empty text, so an absent status or progress compares as absent.
        const auto text = [&select](int column) {
            return select.getColumn(column).isNull() ? std::nullopt
                                                     : std::optional<QString>(QString::fromStdString(select.getColumn(column).getString()));
        };
        // The id and updatedAt are dereferenced unchecked: a reply read here must have an
        // updatedAt that parses, which is why the messages below use full dates while unused
        // columns hold x.
        replies.insert(*text(0), WorkMessage{text(1), WorkRecordProgress::fromJson(text(3)), *parseServerDate(*text(2))});
    }
    return replies;
}

// A file made before the reply index gets it at its next open and reads the same replies, ties
// and deleted rows included.
TEST(WorkInputTest, AnUpgradedFileReadsTheSameNewestReplies)
{
    QTemporaryDir dir;
    SQLite::Database db(dir.filePath(QStringLiteral("old.sqlite")).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    const auto known = DatabaseMigrator::identifiers();
    // The position of the index migration serves as the number of migrations to run, which stops
    // just before it. The name must match the list exactly: std::find gives the end for a name it
    // lacks, and the position would then be the length of the whole list.
    const int beforeReplyIndex = int(std::find(known.begin(), known.end(), QStringLiteral("v29_add_message_newest_reply_index")) - known.begin());
    DatabaseMigrator::migrate(db, beforeReplyIndex, Clock::system());
    // Binds the arguments in order from position 1; a null pointer binds NULL.
    const auto run = [&db](const char* sql, std::initializer_list<const char*> arguments) {
        SQLite::Statement statement(db, sql);
        int index = 0;
        for (const char* argument : arguments)
            argument ? statement.bind(++index, argument) : statement.bind(++index);
        statement.exec();
    };
    const char* asset = "INSERT INTO asset (id, assetType, title, createdAt, updatedAt, deletedAt) VALUES (?, 'memo', ?, 'x', 'x', ?)";
    // Only gone is deleted; each other asset is named after the case its conversation holds.
    for (const char* id : {"senders", "rows", "older", "mine", "gone"})
        run(asset, {id, id, std::strcmp(id, "gone") == 0 ? "2026-06-20 00:00:00.000" : nullptr});
    const char* message = "INSERT INTO message (id, type, sender, date, conversationId, processingStatus, createdAt, "
                          "updatedAt, deletedAt) VALUES (?, 'text', ?, 'x', ?, ?, ?, ?, ?)";
    const char* newest = "2026-06-12 00:00:00.000";
    const char* older = "2026-06-10 00:00:00.000";
    const char* deleted = "2026-06-15 00:00:00.000";
    // Equal dates: the lower sender, then the earlier row, whatever the status.
    run(message, {"s1", "assistant", "senders", "by-assistant", newest, "2026-06-12 01:00:00.000", nullptr});
    // agent sorts before assistant, so s2 wins the tie although it was written after s1.
    run(message, {"s2", "agent", "senders", "by-agent", newest, "2026-06-12 02:00:00.000", nullptr});
    run(message, {"r1", "assistant", "rows", "zeta", newest, "2026-06-12 03:00:00.000", nullptr});
    // Same date and sender as r1, so the earlier row r1 wins. The statuses zeta and alpha would
    // give the opposite answer if they were part of the order.
    run(message, {"r2", "assistant", "rows", "alpha", newest, "2026-06-12 04:00:00.000", nullptr});
    // A newer user message and a newer deleted reply are passed over.
    run(message, {"o1", "assistant", "older", "kept", older, older, nullptr});
    run(message, {"o2", "user", "older", "mine", newest, newest, nullptr});
    // Newer than o1 but deleted, so o1 stays the reply of older. A later step restores this row,
    // and its status text deleted then becomes the expected one.
    run(message, {"o3", "assistant", "older", "deleted", newest, newest, deleted});
    run(message, {"m1", "user", "mine", "mine", newest, newest, nullptr});
    run(message, {"m2", "assistant", "mine", "deleted", older, older, deleted});
    run(message, {"g1", "assistant", "gone", "of-a-deleted-asset", newest, newest, nullptr});
    // Has to be read before the remaining migrations run, while the file still lacks the reply
    // index.
    const QHash<QString, WorkMessage> before = repliesThroughTheOlderIndex(db);

    // Without a limit the rest of the migrations run, among them the one that adds the index.
    DatabaseMigrator::migrate(db, std::nullopt, Clock::system());
    const QHash<QString, WorkMessage> after = fetchWorkMessages(db);
    EXPECT_EQ(after, before);
    EXPECT_EQ(fetchWorkInput(db).messages, before);
    // senders, rows and older have a live reply. mine has only a user message and a deleted reply,
    // and the asset gone is itself deleted.
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.value(QStringLiteral("senders")).processingStatus, QStringLiteral("by-agent"));
    EXPECT_EQ(after.value(QStringLiteral("rows")).processingStatus, QStringLiteral("zeta"));
    EXPECT_EQ(after.value(QStringLiteral("older")).processingStatus, QStringLiteral("kept"));
    // The index must be a partial one, covering just the rows its condition admits.
    EXPECT_EQ(db.execAndGet("SELECT partial FROM pragma_index_list('message') WHERE name = 'idx_message_newest_reply'").getInt(), 1);

    // The kept replies follow every later write as the sync makes them: each step is read both ways.
    const char* upsert = "INSERT INTO message (id, type, sender, date, conversationId, processingStatus, progress, createdAt, "
                         "updatedAt, deletedAt) VALUES (?, 'text', ?, 'x', ?, ?, ?, ?, ?, ?)\nON CONFLICT(id) DO UPDATE SET "
                         "sender = excluded.sender, conversationId = excluded.conversationId, processingStatus = "
                         "excluded.processingStatus, progress = excluded.progress, createdAt = excluded.createdAt, "
                         "updatedAt = excluded.updatedAt, deletedAt = excluded.deletedAt";
    // A day after newest, so that o1 passes the other messages of its conversation when it is
    // given this date.
    const char* later = "2026-06-13 00:00:00.000";
    const char* phase = R"({"phase": "writing"})";
    // The steps build on one another and must keep their order. In rows, r0 takes the tie from r1
    // by its lower sender, is deleted so that r1 returns, and then r1 moves to mine, which leaves
    // r2. In new, the reply arrives before its asset and may show only once the asset is there.
    const struct {
        const char* step;
        const char* sql;
        // Brace initialisation keeps the arrays behind these lists alive as long as writes itself.
        // The loop below therefore takes its entries by reference.
        std::initializer_list<const char*> arguments;
    } writes[] = {
        {"an older reply made newest", upsert, {"o1", "assistant", "older", "kept", nullptr, later, later, nullptr}},
        {"its progress changes", upsert, {"o1", "assistant", "older", "kept", phase, later, later, nullptr}},
        {"a newer reply of the user's", upsert, {"o4", "user", "older", "mine", nullptr, "2026-06-14 00:00:00.000", later, nullptr}},
        {"the newest reply marked deleted", "UPDATE message SET deletedAt = ? WHERE id = ?", {deleted, "s2"}},
        {"a deleted reply restored", "UPDATE message SET deletedAt = NULL WHERE id = ?", {"o3"}},
        {"an equal date by a lower sender", upsert, {"r0", "agent", "rows", "by-agent", nullptr, newest, newest, nullptr}},
        {"the newest reply removed", "DELETE FROM message WHERE id = ?", {"r0"}},
        {"a reply moved to another conversation", "UPDATE message SET conversationId = ? WHERE id = ?", {"mine", "r1"}},
        {"the user's message becomes a reply", "UPDATE message SET sender = 'assistant' WHERE id = ?", {"m1"}},
        {"a reply's date set back", "UPDATE message SET createdAt = ? WHERE id = ?", {older, "o1"}},
        {"a reply of a new asset's conversation", upsert, {"n1", "assistant", "new", "first", nullptr, newest, newest, nullptr}},
        {"the new asset arrives", asset, {"new", "new", nullptr}},
        {"the only reply removed", "DELETE FROM message WHERE id = ?", {"m2"}},
        {"every reply of a conversation removed", "DELETE FROM message WHERE conversationId = ?", {"senders"}},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.step);
        run(write.sql, write.arguments);
        // Computed anew after every write, since each step may change the right answer. The trace
        // names the step at which the two reads part.
        const QHash<QString, WorkMessage> expected = repliesThroughTheOlderIndex(db);
        EXPECT_EQ(fetchWorkMessages(db), expected);
        EXPECT_EQ(fetchWorkInput(db).messages, expected);
    }
    const QHash<QString, WorkMessage> last = fetchWorkMessages(db);
    // Its messages were all deleted in the last step, and a conversation without replies must lose
    // its entry rather than keep the old one.
    EXPECT_FALSE(last.contains(QStringLiteral("senders")));
    // o3 was restored and o1 set back to 10 June, so o3 of 12 June is newest. The word deleted is
    // merely the status it was written with.
    EXPECT_EQ(last.value(QStringLiteral("older")).processingStatus, QStringLiteral("deleted"));
    EXPECT_EQ(last.value(QStringLiteral("new")).processingStatus, QStringLiteral("first"));
    // r1 was moved here and m1 became a reply, both of the same date and sender. r1 is the earlier
    // row, so its status zeta wins.
    EXPECT_EQ(last.value(QStringLiteral("mine")).processingStatus, QStringLiteral("zeta"));
}

// Ids and statuses as the plain statements give them: the work kinds bound as sorted arguments,
// the tasks by a subquery and the newest reply by one grouped statement.
struct PlainReads {
    std::vector<QString> assets;
    std::vector<QString> tasks;
    // Status of the newest reply, keyed by the conversation, which is the id of its asset.
    std::map<QString, QString> replies;
};

// Builds one condition with a placeholder for each work kind and uses it in three statements.
// SQLite's lower folds ASCII letters only, so TaskPlan becomes taskplan and matches, while MÉMO
// keeps its accented capital and does not.
PlainReads plainReads(SQLite::Database& db)
{
    // The set has no order to rely on; sorting makes the arguments the same from run to run.
    QStringList kinds(workAssetTypeIDs().begin(), workAssetTypeIDs().end());
    kinds.sort();
    const std::string condition = "deletedAt IS NULL AND lower(assetType) IN ("
        + QStringList(QList<QString>(kinds.size(), QStringLiteral("?"))).join(QStringLiteral(", ")).toStdString() + ")";
    // Binds all kinds from position 1 on, so a statement passed here must contain the condition
    // exactly once and no other placeholder. The second argument is called for each row.
    const auto column = [&](const std::string& sql, const auto& take) {
        SQLite::Statement select(db, sql);
        for (int index = 0; index < kinds.size(); ++index)
            select.bind(index + 1, kinds[index].toStdString());
        while (select.executeStep())
            take(select);
    };
    // SQLiteCpp gives a NULL column as an empty string, which agrees with the empty text the test
    // puts in place of an absent status.
    const auto text = [](SQLite::Statement& select, int index) {
        return QString::fromStdString(select.getColumn(index).getString());
    };
    PlainReads reads;
    column("SELECT id FROM asset WHERE " + condition, [&](SQLite::Statement& select) { reads.assets.push_back(text(select, 0)); });
    column("SELECT id FROM task\nWHERE deletedAt IS NULL AND id IN (SELECT taskId FROM asset WHERE taskId IS NOT NULL AND "
               + condition + ")",
           [&](SQLite::Statement& select) { reads.tasks.push_back(text(select, 0)); });
    // In SQLite, columns outside the grouping take their values from the row that holds MAX, so
    // the status is that of the newest reply. Equal dates would leave the choice open, so the test
    // gives no conversation two live replies of one date.
    column("SELECT conversationId, processingStatus, progress, updatedAt, MAX(createdAt) AS newest FROM message\nWHERE "
           "deletedAt IS NULL AND sender <> 'user' AND conversationId IN (SELECT id FROM asset WHERE "
               + condition + ")\nGROUP BY conversationId",
           [&](SQLite::Statement& select) { reads.replies[text(select, 0)] = text(select, 1); });
    // Neither statement asks for an order, so both lists are sorted before they are compared.
    std::sort(reads.assets.begin(), reads.assets.end());
    std::sort(reads.tasks.begin(), reads.tasks.end());
    return reads;
}

// The reads give what the plain statements give, over kinds near the work kinds, deleted rows,
// the user's messages and replies of assets that are not work.
TEST(WorkInputTest, TheReadsGiveWhatThePlainStatementsGive)
{
    const auto database = test::freshWorkDatabase();
    insertTask(*database, "t-work");
    insertTask(*database, "t-evidence");
    insertTask(*database, "t-deleted");
    execute(*database, "UPDATE task SET deletedAt = '2026-06-01' WHERE id = 't-deleted'");
    insertAsset(*database, "memo", "memo", "t-work");
    insertAsset(*database, "plan", "TaskPlan", "t-work");
    // Its task is deleted, so the asset is expected but its task is not.
    insertAsset(*database, "report", "REPORT", "t-deleted");
    // Deleted below, and the other assets that name t-evidence are not work, so this task stays
    // out as well.
    insertAsset(*database, "gone", "email", "t-evidence");
    execute(*database, "UPDATE asset SET deletedAt = '2026-06-01' WHERE id = 'gone'");
    for (const char* kind : {"note", "document", "import", "work-snapshot", "memos", " memo", "MÉMO"})
        insertAsset(*database, kind, kind, "t-evidence");
    // All messages share one updatedAt, so only createdAt can tell which is newest.
    const char* insert = "INSERT INTO message (id, type, sender, date, conversationId, processingStatus, createdAt, updatedAt, "
                         "deletedAt) VALUES (?, 'text', ?, 'x', ?, ?, ?, '2026-06-20 00:00:00.000', ?)";
    // memo has a newer message of the user's and a newer deleted one, which must both give way to
    // m2. The replies of note and gone test the asset side: one is not work, the other is deleted.
    // report has only a message of the user's and so no reply.
    const struct {
        const char* id;
        const char* sender;
        const char* conversation;
        const char* status;
        const char* createdAt;
        const char* deletedAt;
    } messages[] = {
        {"m1", "assistant", "memo", "older", "2026-06-10 00:00:00.000", nullptr},
        {"m2", "assistant", "memo", "newest", "2026-06-12 00:00:00.000", nullptr},
        {"m3", "user", "memo", "mine", "2026-06-13 00:00:00.000", nullptr},
        {"m4", "assistant", "memo", "deleted", "2026-06-14 00:00:00.000", "2026-06-15 00:00:00.000"},
        {"p1", "assistant", "plan", "of-the-plan", "2026-06-11 00:00:00.000", nullptr},
        {"n1", "assistant", "note", "not-work", "2026-06-11 00:00:00.000", nullptr},
        {"g1", "assistant", "gone", "deleted-asset", "2026-06-11 00:00:00.000", nullptr},
        {"u1", "user", "report", "only-mine", "2026-06-11 00:00:00.000", nullptr},
    };
    for (const auto& message : messages)
        execute(*database, insert,
                {message.id, message.sender, message.conversation, message.status, message.createdAt, message.deletedAt});

    const WorkInput input = readInput(*database);
    const PlainReads plain = database->dbQueue()->read([](SQLite::Database& db) { return plainReads(db); });
    EXPECT_EQ(assetIds(input), plain.assets);
    std::vector<QString> taskIds;
    for (const WorkTask& task : input.tasks)
        taskIds.push_back(task.id);
    // Sorted as the plain list is, since this test compares content and not order.
    std::sort(taskIds.begin(), taskIds.end());
    EXPECT_EQ(taskIds, plain.tasks);
    std::map<QString, QString> replies;
    // Brings the messages into the shape of the plain replies, so that ids and statuses can be
    // compared in one step.
    for (auto entry = input.messages.begin(); entry != input.messages.end(); ++entry)
        replies[entry.key()] = entry.value().processingStatus.value_or(QString());
    EXPECT_EQ(replies, plain.replies);
    // Fixed values besides the comparison, so that two reads that agree on a wrong or empty answer
    // still fail.
    EXPECT_EQ(plain.replies, (std::map<QString, QString>{{"memo", "newest"}, {"plan", "of-the-plan"}}));
}

TEST(WorkInputTest, TheFloorRowAndMarksMakeTheSeenMarks)
{
    const auto database = test::freshWorkDatabase();
    // A new database already has a floor but no mark of a single asset.
    const WorkSeen before = readInput(*database).seen;
    EXPECT_LT(before.floor, Timestamp::max()) << "the migration sets a floor";
    EXPECT_TRUE(before.seenAt.isEmpty());
    // Removes the floor row too; a table without rows has to read as WorkSeen::empty().
    execute(*database, "DELETE FROM work_seen");
    EXPECT_EQ(readInput(*database).seen, WorkSeen::empty());
    // A row that names an asset is a mark, and it is read even though no floor row and no such
    // asset exist.
    execute(*database, "INSERT INTO work_seen (assetId, seenAt) VALUES ('a', '2026-06-01 00:00:00.000')");
    EXPECT_EQ(readInput(*database).seen.seenAt.size(), 1);
}

} // namespace
} // namespace keldra
