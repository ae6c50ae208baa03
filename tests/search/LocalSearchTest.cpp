/*
 * Fills a fresh database with raw SQL rows and checks what the local search finds in them, in
 * which order and with which texts. A null query asks for the recent items of a scope, while any
 * other query, even a blank one, goes through the word search. Most checks compare short text
 * lines built from the results; those that need a subtitle, a date or an id read the results
 * directly. Plans depend on a lookup that is set for the whole process, so the test using it also
 * takes it out again.
 */
#include "SearchDatabase.h"

#include "api/models/PacketRowSummary.h"
#include "core/ServerDate.h"
#include "search/LocalSearch.h"
#include "work/WorkInput.h"

#include "support/TestClock.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace keldra {
namespace {

class LocalSearchTest : public ::testing::Test {
protected:
    // The choice rests on isNull, not isEmpty: QString() lists recent items, whereas a string of
    // blanks is a real query that finds nothing. Each line is the kind's raw value, a space and
    // the title, in result order.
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
    // The dates are set so that the order by updatedAt differs from the insertion order. Row t4
    // matches "budget" but carries a deletedAt, so it must stay out of every list below.
    test::execute(*database, R"(
INSERT INTO thread (id, subject, summary, createdAt, updatedAt) VALUES
  ('t1', 'Budget review', 'Q1 numbers', 'x', '2026-01-03 10:00:00'),
  ('t2', '', '100% of h_b', 'x', '2026-01-02 10:00:00'),
  ('t3', 'Hiring', NULL, 'x', '2026-01-04 10:00:00');
INSERT INTO thread (id, subject, summary, createdAt, updatedAt, deletedAt) VALUES ('t4', 'Budget gone', NULL, 'x', 'x', 'x');
)");
    // The words may match in different columns and in any letter case: "BUDGET" is found in the
    // subject of t1 and "q1" in its summary 'Q1 numbers'.
    EXPECT_EQ(found(QStringLiteral("BUDGET q1"), SearchScope::threads), QStringList{QStringLiteral("thread Budget review")});
    // Any white space parts the words, a no-break or an em space too.
    for (const QString& between : {QStringLiteral("\u00A0"), QStringLiteral("\u2003")})
        EXPECT_EQ(found(QStringLiteral("q1") + between + QStringLiteral("budget"), SearchScope::threads),
                  QStringList{QStringLiteral("thread Budget review")})
            << "parted by U+" << QString::number(between[0].unicode(), 16).toStdString();
    // Row t2 has an empty subject and is found by its summary, so the expected title is the
    // placeholder.
    EXPECT_EQ(found(QStringLiteral("0%"), SearchScope::threads), QStringList{QStringLiteral("thread Untitled Thread")});
    EXPECT_EQ(found(QStringLiteral("h_b"), SearchScope::threads), QStringList{QStringLiteral("thread Untitled Thread")});
    // This is the check that proves the escaping. As a wildcard, the percent sign would let "h%b"
    // match the "h_b" in t2; taken literally, it matches no row.
    EXPECT_TRUE(found(QStringLiteral("h%b"), SearchScope::threads).isEmpty());
    // A query without words must not fall through to a clause without conditions, which would
    // return every thread.
    EXPECT_TRUE(found(QStringLiteral(" \n "), SearchScope::threads).isEmpty());
    EXPECT_EQ(found(QString(), SearchScope::threads),
              (QStringList{QStringLiteral("thread Hiring"), QStringLiteral("thread Budget review"),
                           QStringLiteral("thread Untitled Thread")}));
    // Each word gives one bracketed group over all columns, and the groups are joined by AND. Two
    // words over two columns make four placeholders, so the values must be bound word by word: x,
    // x, y, y. The doubled backslash is C++ escaping; SQL sees one.
    EXPECT_EQ(local_search::likeClause({QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("x"), QStringLiteral("y")}),
              QStringLiteral("AND (a LIKE ? ESCAPE '\\' OR b LIKE ? ESCAPE '\\') AND (a LIKE ? ESCAPE '\\' OR b LIKE ? ESCAPE '\\')"));
}

// Synced rows may hold the deleted flag as text or NULL: those memories are live and found.
TEST_F(LocalSearchTest, MemoriesWithALenientDeletedFlagAreFound)
{
    // The flag comes as a number and as text: 0, 'f' and 'false' are live, 't' is deleted. Row m4
    // has an empty name and is found by its edited one. Chat c2 matches "budget" too, but it
    // belongs to document d and must not be listed as a chat.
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
    // Memories come before chats whatever their dates, and within the memories the newest update
    // is first: January 3, 2, then 1.
    EXPECT_EQ(found(QStringLiteral("budget"), SearchScope::all),
              (QStringList{QStringLiteral("memory Standup"), QStringLiteral("memory Budget text flag"),
                           QStringLiteral("memory Budget edited"), QStringLiteral("chat Budget chat")}));
    // Read directly because found drops the subtitle.
    const std::vector<SearchResult> memory = database->dbQueue()->read(
        [&](SQLite::Database& db) { return local_search::results(QStringLiteral("standup"), SearchScope::memories, db, clock); });
    ASSERT_EQ(memory.size(), 1u);
    // With no summary the subtitle comes from the user's notes, with the heading and bullet marks
    // removed and the line break turned into a space.
    EXPECT_EQ(memory[0].subtitle, QStringLiteral("Notes budget call"));
}

// Drafts are the known kinds' live assets found by title, and the plan each task's work list shows,
// merged newest first.
TEST_F(LocalSearchTest, DraftsAreActionDraftsAndTheCurrentPlanOfEachTask)
{
    // The search does not know by itself which plan is current; it asks this function. The setting
    // is global, so it lasts beyond this test unless it is reset at the end.
    local_search::setCurrentPlanLookup(&currentPlanAssetId);
    // Task k2 has two plans, and the later engagedAt makes p-new the current one. It has no title
    // of its own, so it can match "budget" only through the task's name. The title of p-old does
    // contain the word, which shows that being replaced is what keeps it out.
    test::execute(*database, R"(
INSERT INTO task (id, name, status, createdAt, updatedAt) VALUES ('k1', 'Hiring review', 'todo', 'x', 'x'),
  ('k2', 'Budget task', 'todo', 'x', 'x');
INSERT INTO asset (id, assetType, title, packetSummary, createdAt, updatedAt) VALUES
  ('a1', 'proposal', 'Budget proposal', '{"name":"p","state":"building","done":2,"total":5}', 'x', '2026-01-05 10:00:00'),
  ('a2', 'unknown', '', NULL, 'x', '2026-01-04 10:00:00'),
  ('a3', 'brief', 'Budget brief', NULL, '2026-01-01 09:00:00', '2026-01-03 10:00:00');
INSERT INTO asset (id, assetType, title, createdAt, updatedAt, deletedAt) VALUES ('a4', 'brief', 'Budget gone', 'x', 'x', 'x');
INSERT INTO asset (id, assetType, title, taskId, workSummary, createdAt, updatedAt) VALUES
  ('p-old', 'taskplan', 'Old budget plan', 'k2', '{"engagedAt":"2026-01-01T10:00:00Z"}', 'x', '2026-01-01 10:00:00'),
  ('p-new', 'taskplan', '', 'k2', '{"engagedAt":"2026-01-02T10:00:00Z"}', '2026-01-02 09:00:00', '2026-01-06 10:00:00'),
  ('p-hire', 'taskplan', 'Hiring plan', 'k1', '{"engagedAt":"2026-01-02T10:00:00Z"}', 'x', '2026-01-03 10:00:00');
)");
    const auto drafts = [&](const QString& query) {
        return database->dbQueue()->read([&](SQLite::Database& db) {
            return query.isNull() ? local_search::recentResults(SearchScope::drafts, db, clock)
                                  : local_search::results(query, SearchScope::drafts, db, clock);
        });
    };
    const auto lines = [](const std::vector<SearchResult>& results) {
        QStringList out;
        for (const SearchResult& result : results)
            out.append(result.id + QLatin1Char(' ') + result.title + QStringLiteral(" / ") + result.subtitle);
        return out;
    };
    // The current plan is found by its task's name too; an older plan of that task is not found,
    // nor is a plan listed twice.
    const std::vector<SearchResult> budget = drafts(QStringLiteral("budget"));
    // Plans and other drafts are merged by updatedAt: January 6 for p-new, 5 for a1, 3 for a3. The
    // packet's state and its 2 of 5 progress follow the type in the subtitle.
    EXPECT_EQ(lines(budget), (QStringList{QStringLiteral("p-new Budget task / Plan"),
                                          QStringLiteral("a1 Budget proposal / Proposal · ") +
                                              packet_state::label(PacketState::building, 2, 5),
                                          QStringLiteral("a3 Budget brief / Brief")}));
    EXPECT_EQ(budget[0].taskId, QStringLiteral("k2"));
    EXPECT_EQ(budget[0].assetType, QStringLiteral("taskplan"));
    EXPECT_EQ(budget[0].createdAt, parseServerDate(QStringLiteral("2026-01-02 09:00:00")));
    // The stored value is 'x', so the clock's time is used. The comparison is exact, which needs a
    // clock that stands still between the search and this line.
    EXPECT_EQ(budget[1].createdAt, clock.now()) << "a creation time that does not parse";
    EXPECT_EQ(budget[2].createdAt, parseServerDate(QStringLiteral("2026-01-01 09:00:00")));

    const QStringList recent = lines(drafts(QString()));
    // The five are p-new, a1, a2, a3 and p-hire; the deleted a4 and the replaced p-old are left
    // out.
    EXPECT_EQ(recent.size(), 5) << recent.join('\n').toStdString();
    EXPECT_TRUE(recent.contains(QStringLiteral("a2 Untitled document / Document")));
    EXPECT_FALSE(recent.join(' ').contains(QStringLiteral("a4")));

    // Without the work area's lookup no plan is known to be current.
    local_search::setCurrentPlanLookup({});
    // Both the title of p-hire and its task's name contain the word, so an empty result can only
    // come from the lookup being gone.
    EXPECT_TRUE(drafts(QStringLiteral("hiring")).empty());
}

} // namespace
} // namespace keldra
