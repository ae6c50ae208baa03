#include "SearchDatabase.h"

#include "search/LocalSearch.h"

#include "support/TestClock.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace keldra {
namespace {

class LocalSearchTest : public ::testing::Test {
protected:
    QStringList found(const QString& query, SearchScope scope)
    {
        const std::vector<SearchResult> results = database->dbQueue()->read([&](SQLite::Database& db) {
            return query.isNull() ? local_search::recentResults(scope, db, clock)
                                  : local_search::results(query, scope, db, clock);
        });
        QStringList lines;
        for (const SearchResult& result : results)
            lines.append(search_kind::rawValue(result.kind) + QLatin1Char(' ') + result.title);
        return lines;
    }

    std::shared_ptr<AppDatabase> database = test::freshSearchDatabase();
    test::TestClock clock;
};

TEST_F(LocalSearchTest, EveryWordMustMatchOneOfTheKindsTexts)
{
    test::execute(*database, R"(
INSERT INTO thread (id, subject, summary, createdAt, updatedAt) VALUES
  ('t1', 'Budget review', 'Q1 numbers', 'x', '2026-01-03 10:00:00'),
  ('t2', '', '100% of h_b', 'x', '2026-01-02 10:00:00'),
  ('t3', 'Hiring', NULL, 'x', '2026-01-04 10:00:00');
INSERT INTO thread (id, subject, summary, createdAt, updatedAt, deletedAt) VALUES ('t4', 'Budget gone', NULL, 'x', 'x', 'x');
)");
    EXPECT_EQ(found(QStringLiteral("BUDGET q1"), SearchScope::threads), QStringList{QStringLiteral("thread Budget review")});
    EXPECT_EQ(found(QStringLiteral("0%"), SearchScope::threads), QStringList{QStringLiteral("thread Untitled Thread")});
    EXPECT_EQ(found(QStringLiteral("h_b"), SearchScope::threads), QStringList{QStringLiteral("thread Untitled Thread")});
    EXPECT_TRUE(found(QStringLiteral("h%b"), SearchScope::threads).isEmpty());
    EXPECT_TRUE(found(QStringLiteral(" \n "), SearchScope::threads).isEmpty());
    EXPECT_EQ(found(QString(), SearchScope::threads),
              (QStringList{QStringLiteral("thread Hiring"), QStringLiteral("thread Budget review"),
                           QStringLiteral("thread Untitled Thread")}));
    EXPECT_EQ(local_search::likeClause({QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("x"), QStringLiteral("y")}),
              QStringLiteral("AND (a LIKE ? ESCAPE '\\' OR b LIKE ? ESCAPE '\\') AND (a LIKE ? ESCAPE '\\' OR b LIKE ? ESCAPE '\\')"));
}

// Synced rows may hold the deleted flag as text or NULL: those memories are live and found.
TEST_F(LocalSearchTest, MemoriesWithALenientDeletedFlagAreFound)
{
    test::execute(*database, R"(
INSERT INTO transcript (id, name, editedName, summary, userNotes, isDeleted, createdAt, updatedAt) VALUES
  ('m1', 'Standup', NULL, NULL, '# Notes' || char(10) || '- budget call', 0, 'x', '2026-01-03 10:00:00'),
  ('m2', 'Budget text flag', NULL, NULL, NULL, 'f', 'x', '2026-01-02 10:00:00'),
  ('m3', 'Budget deleted', NULL, NULL, NULL, 't', 'x', '2026-01-04 10:00:00'),
  ('m4', '', 'Budget edited', 'Summary', NULL, 'false', 'x', '2026-01-01 10:00:00');
INSERT INTO conversation (id, name, editedName, type, createdAt, updatedAt) VALUES
  ('c1', 'Budget chat', NULL, 'chat', 'x', '2026-01-01 10:00:00'),
  ('c2', 'Budget doc chat', NULL, 'chat', 'x', '2026-01-01 10:00:00');
INSERT INTO asset (id, assetType, title, conversationId, createdAt, updatedAt) VALUES ('d', 'Memo', 'Doc', 'c2', 'x', 'x');
)");
    EXPECT_EQ(found(QStringLiteral("budget"), SearchScope::all),
              (QStringList{QStringLiteral("memory Standup"), QStringLiteral("memory Budget text flag"),
                           QStringLiteral("memory Budget edited"), QStringLiteral("chat Budget chat")}));
    const std::vector<SearchResult> memory = database->dbQueue()->read(
        [&](SQLite::Database& db) { return local_search::results(QStringLiteral("standup"), SearchScope::memories, db, clock); });
    ASSERT_EQ(memory.size(), 1u);
    EXPECT_EQ(memory[0].subtitle, QStringLiteral("Notes budget call"));
}

} // namespace
} // namespace keldra
