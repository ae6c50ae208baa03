#include "codebase/CodexActivityLog.h"
#include "storage/AppDatabase.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QTemporaryDir>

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

    std::string designRunOf(const char* investigation)
    {
        SQLite::Statement query(db, R"(SELECT "designRunId" FROM "codex_question" WHERE "investigationId" = ?)");
        query.bind(1, investigation);
        EXPECT_TRUE(query.executeStep());
        return query.getColumn(0).isNull() ? "NULL" : query.getColumn(0).getString();
    }

    QTemporaryDir folder;
    SQLite::Database db{folder.filePath(QStringLiteral("keldra.sqlite")).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE};
};

TEST_F(CodexActivityLogTest, KeepsTheNewestThousandRepliesAndNeverReusesIds)
{
    for (int i = 0; i < 1001; ++i)
        CodexActivityLog::store(db, reply(i));
    auto snapshot = CodexActivityLog::fetch(db);
    ASSERT_EQ(snapshot.replies.size(), 1000u);
    EXPECT_EQ(snapshot.replies.back().id, 2);
    EXPECT_EQ(snapshot.replies.front().id, 1001);
    CodexActivityLog::clear(db);
    CodexActivityLog::store(db, reply(5));
    snapshot = CodexActivityLog::fetch(db);
    ASSERT_EQ(snapshot.replies.size(), 1u);
    EXPECT_EQ(snapshot.replies[0].id, 1002);
}

TEST_F(CodexActivityLogTest, QuestionsAbsorbActivitiesInAnyOrder)
{
    const QString id = QStringLiteral("investigation-1");
    CodexActivityLog::store(db, InvestigationActivity{InvestigationFinished{id, QStringLiteral("failed"), QStringLiteral("Codex quit."), 900}});
    CodexActivityLog::store(db, InvestigationActivity{InvestigationAsked{id, QString(), QStringLiteral("First?"), 100}});
    CodexActivityLog::store(db, InvestigationActivity{InvestigationAsked{id, QStringLiteral("run-2"), QStringLiteral("Second?"), 200}});
    auto question = CodexActivityLog::fetch(db).questions.at(0);
    EXPECT_EQ(question.state, QStringLiteral("failed"));
    EXPECT_EQ(question.question, QStringLiteral("Second?"));
    EXPECT_EQ(question.askedAtMs, 100);
    EXPECT_EQ(designRunOf("investigation-1"), "run-2");
    CodexActivityLog::store(db, InvestigationActivity{InvestigationFinished{id, QStringLiteral("answered"), std::nullopt, 950}});
    question = CodexActivityLog::fetch(db).questions.at(0);
    EXPECT_EQ(question.detail, std::nullopt);
    EXPECT_EQ(question.finishedAtMs, 950);

    const QString other = QStringLiteral("investigation-2");
    CodexActivityLog::store(db, InvestigationActivity{InvestigationAsked{other, QString(), QStringLiteral("?"), 50}});
    EXPECT_EQ(designRunOf("investigation-2"), "");
}

TEST_F(CodexActivityLogTest, KeepsTheTwoHundredLatestQuestions)
{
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
