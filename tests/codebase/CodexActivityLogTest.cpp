/*
 * Checks how Codex questions and replies are stored, merged, trimmed and cleared in SQLite, and
 * how a recorder writes them in the background. The log tests work directly on a migrated database
 * in a temporary folder, so a fetch right after a store sees its result. The recorder test instead
 * records, waits until nothing is being written, and then reads through the database's own queue.
 * Snapshots list newest first, for questions and replies alike, and the checks by index rely on
 * that.
 */
#include "codebase/CodexActivityLog.h"
#include "codebase/CodexActivityRecorder.h"
#include "storage/DatabasePool.h"
#include "support/RunTask.h"
#include "storage/AppDatabase.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace keldra {
namespace {

class CodexActivityLogTest : public ::testing::Test {
protected:
    void SetUp() override { AppDatabase::runMigrations(db); }

    ServiceMessageCodexReply reply(std::int64_t atMs)
    {
        return {QStringLiteral("design"), QStringLiteral("attempt"), QStringLiteral("investigation-1"),
                QStringLiteral("Reading."), false, atMs};
    }

    // Reads the column straight from the table so that SQL NULL and an empty string stay distinct:
    // the first comes back as "NULL", the second as "". The row must already exist, since reading
    // a column without one throws.
    std::string designRunOf(const char* investigation)
    {
        SQLite::Statement query(db, R"(SELECT "designRunId" FROM "codex_question" WHERE "investigationId" = ?)");
        query.bind(1, investigation);
        EXPECT_TRUE(query.executeStep());
        return query.getColumn(0).isNull() ? "NULL" : query.getColumn(0).getString();
    }

    // Declared before db because db's path is built from it. Members are destroyed in reverse
    // order, so the connection closes before the folder is deleted.
    QTemporaryDir folder;
    SQLite::Database db{folder.filePath(QStringLiteral("keldra.sqlite")).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE};
};

TEST_F(CodexActivityLogTest, KeepsTheNewestThousandRepliesAndNeverReusesIds)
{
    // 1001 stores get ids 1 to 1001. The cap of 1000 pushes out id 1, leaving 1001 at the front
    // and 2 at the back.
    for (int i = 0; i < 1001; ++i)
        CodexActivityLog::store(db, reply(i));
    auto snapshot = CodexActivityLog::fetch(db);
    ASSERT_EQ(snapshot.replies.size(), 1000u);
    EXPECT_EQ(snapshot.replies.back().id, 2);
    EXPECT_EQ(snapshot.replies.front().id, 1001);
    CodexActivityLog::clear(db);
    // Clearing empties the table but does not restart the numbering, so the next reply is 1002 and
    // not 1. An id remembered from before the clear therefore can't come to mean a different
    // reply.
    CodexActivityLog::store(db, reply(5));
    snapshot = CodexActivityLog::fetch(db);
    ASSERT_EQ(snapshot.replies.size(), 1u);
    EXPECT_EQ(snapshot.replies[0].id, 1002);
}

// The read gives back every column the store wrote, the design run included.
TEST_F(CodexActivityLogTest, QuestionsAbsorbActivitiesInAnyOrder)
{
    const QString id = QStringLiteral("investigation-1");
    // The finish arrives before its question. It still creates the row, leaving design run,
    // question text and asked time unset until an ask fills them in.
    CodexActivityLog::store(db, InvestigationActivity{InvestigationFinished{id, QStringLiteral("failed"), QStringLiteral("Codex quit."), 900}});
    EXPECT_EQ(CodexActivityLog::fetch(db).questions.at(0),
              (CodexQuestionRecord{id, std::nullopt, std::nullopt, QStringLiteral("failed"), QStringLiteral("Codex quit."),
                                   std::nullopt, 900}));
    EXPECT_EQ(designRunOf("investigation-1"), "NULL");
    CodexActivityLog::store(db, InvestigationActivity{InvestigationAsked{id, QString(), QStringLiteral("First?"), 100}});
    // A later ask replaces the text and the design run, but the asked time stays at 100 rather
    // than 200. The state stays "failed" as well: an ask that arrives late must not turn a
    // finished question back to working.
    CodexActivityLog::store(db, InvestigationActivity{InvestigationAsked{id, QStringLiteral("run-2"), QStringLiteral("Second?"), 200}});
    EXPECT_EQ(CodexActivityLog::fetch(db).questions.at(0),
              (CodexQuestionRecord{id, QStringLiteral("run-2"), QStringLiteral("Second?"), QStringLiteral("failed"),
                                   QStringLiteral("Codex quit."), 100, 900}));
    EXPECT_EQ(designRunOf("investigation-1"), "run-2");
    // A second finish overwrites the outcome of the first: having no detail, it removes "Codex
    // quit.", and the time moves from 900 to 950. The design run comes from asks, so it is left as
    // it was.
    CodexActivityLog::store(db, InvestigationActivity{InvestigationFinished{id, QStringLiteral("answered"), std::nullopt, 950}});
    auto question = CodexActivityLog::fetch(db).questions.at(0);
    EXPECT_EQ(question.detail, std::nullopt);
    EXPECT_EQ(question.finishedAtMs, 950);
    EXPECT_EQ(question.designRunId, QStringLiteral("run-2"));

    // An ask without a design run stores an empty string, while NULL means that no ask has been
    // seen. Asked at 50, this question sorts behind the first one, asked at 100, and so is read at
    // index 1.
    const QString other = QStringLiteral("investigation-2");
    CodexActivityLog::store(db, InvestigationActivity{InvestigationAsked{other, QString(), QStringLiteral("?"), 50}});
    EXPECT_EQ(designRunOf("investigation-2"), "");
    question = CodexActivityLog::fetch(db).questions.at(1);
    ASSERT_EQ(question.investigationId, other);
    EXPECT_EQ(question.designRunId, QString());
    EXPECT_EQ(question.state, QStringLiteral("working"));
}

TEST_F(CodexActivityLogTest, KeepsTheTwoHundredLatestQuestions)
{
    // Asked times run from 1000 to 1200. With room for 200, investigation-0 drops out as the
    // earliest, which leaves investigation-200 first and investigation-1 last.
    for (int i = 0; i < 201; ++i)
        CodexActivityLog::store(db, InvestigationActivity{InvestigationAsked{
                                        QStringLiteral("investigation-%1").arg(i), QString(), QStringLiteral("?"), 1000 + i}});
    const auto questions = CodexActivityLog::fetch(db).questions;
    ASSERT_EQ(questions.size(), 200u);
    EXPECT_EQ(questions.front().investigationId, QStringLiteral("investigation-200"));
    EXPECT_EQ(questions.back().investigationId, QStringLiteral("investigation-1"));
}

} // namespace
} // namespace keldra


namespace keldra {
namespace {

TEST(CodexActivityRecorderTest, WritesInOrderToTheDatabaseOpenAtEachTurnAndDropsWithoutOne)
{
    std::shared_ptr<AppDatabase> database;
    // The lambda captures the variable by reference, so the recorder sees whichever database is
    // assigned when it asks, including none at first.
    CodexActivityRecorder recorder([&database] { return database; });
    const QString id = QStringLiteral("investigation-1");
    recorder.record(InvestigationActivity{InvestigationAsked{id, QString(), QStringLiteral("Dropped?"), 10}});
    // The first write has to finish while the pointer is still null. Assigning a database sooner
    // could let that pending write find one and be stored instead of dropped.
    ASSERT_TRUE(test::waitUntil([&] { return !recorder.isWriting(); }));

    database = std::make_shared<AppDatabase>(
        QStringLiteral("codex-log.test/") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    recorder.record(InvestigationActivity{InvestigationAsked{id, QString(), QStringLiteral("Where?"), 100}});
    recorder.record(ServiceMessageCodexReply{QStringLiteral("d"), QStringLiteral("a"), id, QStringLiteral("Reading."), false, 110});
    recorder.record(InvestigationActivity{InvestigationFinished{id, QStringLiteral("answered"), std::nullopt, 120}});
    // The three records were queued without a pause between them, so the read must wait for the
    // last to land. Reading sooner could show the question still working or without its reply.
    ASSERT_TRUE(test::waitUntil([&] { return !recorder.isWriting(); }));
    const auto snapshot = database->dbQueue()->read([](SQLite::Database& db) { return CodexActivityLog::fetch(db); });
    ASSERT_EQ(snapshot.questions.size(), 1u);
    EXPECT_EQ(snapshot.questions[0].question, QStringLiteral("Where?"));
    EXPECT_EQ(snapshot.questions[0].state, QStringLiteral("answered"));
    EXPECT_EQ(snapshot.replies.size(), 1u);
}

} // namespace
} // namespace keldra
