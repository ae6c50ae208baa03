#include "WorkDatabase.h"

#include "work/WorkInput.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::execute;
using test::insertAsset;
using test::insertTask;

WorkInput readInput(AppDatabase& database)
{
    return database.dbQueue()->read([](SQLite::Database& db) { return fetchWorkInput(db); });
}

std::vector<QString> assetIds(const WorkInput& input)
{
    std::vector<QString> ids;
    for (const WorkAsset& asset : input.assets)
        ids.push_back(asset.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(WorkInputTest, OnlyLiveWorkAssetsAndTheirTasksAreRead)
{
    const auto database = test::freshWorkDatabase();
    insertTask(*database, "t-work");
    insertTask(*database, "t-evidence");
    insertTask(*database, "t-gone");
    insertTask(*database, "a-report");
    insertAsset(*database, "memo", "memo", "t-work");
    insertAsset(*database, "plan", "TaskPlan", "t-work");
    insertAsset(*database, "report", "REPORT", "a-report");
    for (const char* kind : {"note", "document", "import", "agent-thread-update", "work-snapshot"})
        insertAsset(*database, kind, kind, "t-evidence");
    insertAsset(*database, "gone", "email", "t-gone");
    execute(*database, "UPDATE asset SET deletedAt = '2026-06-01' WHERE id = 'gone'");

    const WorkInput input = readInput(*database);
    EXPECT_EQ(assetIds(input), (std::vector<QString>{"memo", "plan", "report"}));
    // Each task once, however many assets name it, in the order of the ids.
    std::vector<QString> taskIds;
    for (const WorkTask& task : input.tasks)
        taskIds.push_back(task.id);
    EXPECT_EQ(taskIds, (std::vector<QString>{"a-report", "t-work"}));
}

TEST(WorkInputTest, PlanStepsAreReadFromPlanDataOnlyOnceOrTwiceEncoded)
{
    const char* steps = R"({"actions": [{"id": "s1"}, {"id": ""}, {"title": "no id"}, "bare"]})";
    EXPECT_EQ(planSteps(QString::fromLatin1(steps)), std::make_pair(std::optional<qint64>(4), std::optional(std::vector<QString>{"s1"})));
    const std::string doubled = nlohmann::json(std::string(steps)).dump();
    EXPECT_EQ(planSteps(QString::fromStdString(doubled)).first, 4);
    EXPECT_EQ(planSteps(QStringLiteral(R"({"actions": {}})")).first, std::nullopt);
    EXPECT_EQ(planSteps(QStringLiteral(R"({"actions": []})")).second, std::vector<QString>{});

    const auto database = test::freshWorkDatabase();
    insertAsset(*database, "plan", "TASKPLAN", "t", "2026-06-14 10:00:00.000", steps);
    insertAsset(*database, "report", "report", "t", "2026-06-14 10:00:00.000", steps);
    WorkInput input = readInput(*database);
    WorkAsset::sortNewestFirst(input.assets);
    ASSERT_EQ(input.assets.size(), 2u);
    const WorkAsset& plan = input.assets[0].id == QLatin1String("plan") ? input.assets[0] : input.assets[1];
    const WorkAsset& report = input.assets[0].id == QLatin1String("plan") ? input.assets[1] : input.assets[0];
    EXPECT_EQ(plan.planStepCount, 4);
    EXPECT_EQ(report.planStepCount, std::nullopt);
    EXPECT_EQ(report.planStepIds, std::nullopt);
}

TEST(WorkInputTest, ColumnsBecomeTheirValues)
{
    const auto database = test::freshWorkDatabase();
    insertTask(*database, "t", R"({"threadId": "th", "operationalizations": []})", nullptr, "tr");
    insertAsset(*database, "a", "email", "t", "not a date");
    execute(*database,
            "UPDATE asset SET threadId = 'th', draftState = 'sent', isFavorite = 1, processingStatus = 'processing', "
            "progress = '{\"toolName\": \"search\"}', workSummary = '{\"engagedAt\": \"2026-06-01T00:00:00Z\"}', "
            "packetSummary = 'garbage' WHERE id = 'a'");
    execute(*database, "INSERT INTO transcript (id, name, editedName, createdAt, updatedAt) VALUES ('tr', 'Recorded', '', 'x', 'x')");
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

TEST(WorkInputTest, OneTasksAssetsAndTheMemoriesOfLiveTranscripts)
{
    const auto database = test::freshWorkDatabase();
    insertTask(*database, "t1", nullptr, "kept");
    insertTask(*database, "t2", nullptr, "deleted");
    insertAsset(*database, "a1", "memo", "t1");
    insertAsset(*database, "a2", "memo", "t2");
    insertAsset(*database, "n1", "note", "t1");
    execute(*database, "INSERT INTO transcript (id, name, editedName, isDeleted, createdAt, updatedAt) VALUES "
                       "('kept', 'Recorded', 'Edited', 0, 'x', 'x'), ('deleted', 'Gone', NULL, 1, 'x', 'x')");

    const auto ofTask = database->dbQueue()->read(
        [](SQLite::Database& db) { return fetchWorkAssets(db, QStringLiteral("t1")); });
    ASSERT_EQ(ofTask.size(), 1u);
    EXPECT_EQ(ofTask[0].id, QStringLiteral("a1"));
    EXPECT_EQ(readInput(*database).memoryTitles, (QHash<QString, QString>{{QStringLiteral("kept"), QStringLiteral("Edited")}}));
}

TEST(WorkInputTest, TheNewestNonUserMessageOfEachConversation)
{
    const auto database = test::freshWorkDatabase();
    insertAsset(*database, "a", "memo");
    insertAsset(*database, "mine", "memo");
    const char* insert = "INSERT INTO message (id, type, sender, date, conversationId, processingStatus, createdAt, updatedAt) "
                         "VALUES (?, 'text', ?, 'x', ?, ?, ?, ?)";
    execute(*database, insert, {"m1", "assistant", "a", "done", "2026-06-10 00:00:00.000", "2026-06-10 00:00:00.000"});
    execute(*database, insert, {"m2", "assistant", "a", "processing", "2026-06-12 00:00:00.000", "2026-06-12 01:00:00.000"});
    execute(*database, insert, {"m3", "user", "a", "done", "2026-06-13 00:00:00.000", "2026-06-13 00:00:00.000"});
    execute(*database, insert, {"m4", "user", "mine", "done", "2026-06-13 00:00:00.000", "2026-06-13 00:00:00.000"});
    // A newer deleted one, and an older one written last, are passed over.
    execute(*database, "INSERT INTO message (id, type, sender, date, conversationId, processingStatus, createdAt, updatedAt, "
                       "deletedAt) VALUES ('m5', 'text', 'assistant', 'x', 'a', 'done', '2026-06-14 00:00:00.000', "
                       "'2026-06-14 00:00:00.000', '2026-06-15 00:00:00.000')");
    execute(*database, insert, {"m0", "assistant", "a", "done", "2026-06-01 00:00:00.000", "2026-06-20 00:00:00.000"});

    const WorkInput input = readInput(*database);
    ASSERT_EQ(input.messages.size(), 1);
    EXPECT_EQ(input.messages.value(QStringLiteral("a")).processingStatus, QStringLiteral("processing"));
    EXPECT_EQ(timestamp::formatInternetDateTime(input.messages.value(QStringLiteral("a")).updatedAt),
              QStringLiteral("2026-06-12T01:00:00Z"));
}

TEST(WorkInputTest, TheFloorRowAndMarksMakeTheSeenMarks)
{
    const auto database = test::freshWorkDatabase();
    const WorkSeen before = readInput(*database).seen;
    EXPECT_LT(before.floor, Timestamp::max()) << "the migration sets a floor";
    EXPECT_TRUE(before.seenAt.isEmpty());
    execute(*database, "DELETE FROM work_seen");
    EXPECT_EQ(readInput(*database).seen, WorkSeen::empty());
    execute(*database, "INSERT INTO work_seen (assetId, seenAt) VALUES ('a', '2026-06-01 00:00:00.000')");
    EXPECT_EQ(readInput(*database).seen.seenAt.size(), 1);
}

} // namespace
} // namespace keldra
