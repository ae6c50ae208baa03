/*
 * Runs the observer against a real database: SQL writes change a message row, and the observer's
 * callback collects the resulting changes in a vector. Tests wait for the vector to reach a size
 * before reading it, because reports arrive after the write returns. A separate table of cases
 * checks how tracked states compare, which decides whether a row counts as changed.
 */
#include "support/RunTask.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "sync/ProcessingStatusObserver.h"

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

class ProcessingStatusObserverTest : public ::testing::Test {
protected:
    ~ProcessingStatusObserverTest() override
    {
        // The observer stops before its database closes. It must also stop here because changes,
        // declared after it, is destroyed first, and the callback writes to that vector.
        observer.stop();
        database->dbQueue()->close();
    }

    void exec(const std::string& sql)
    {
        // Each call is a write of its own, so successive statements reach the database as separate
        // changes.
        database->dbQueue()->write([&](SQLite::Database& db) { db.exec(sql); });
    }

    void start()
    {
        observer.start(QStringLiteral("m1"), [this](ProcessingStatusChange change) -> QCoro::Task<void> {
            changes.push_back(std::move(change));
            co_return;
        });
    }

    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(QStringLiteral("observer"));
    ProcessingStatusObserver observer{database, QStringLiteral("message")};
    std::vector<ProcessingStatusChange> changes;
};

const std::string insertRow = R"(INSERT INTO message (id, type, sender, date, createdAt, updatedAt, processingStatus, progress, data)
                                 VALUES ('m1', 't', 's', 'd', 'c', 'u', 'running', '{"pct":1}', NULL))";

TEST_F(ProcessingStatusObserverTest, ReportsEachNewValueOfTheRowOnce)
{
    exec(insertRow);
    start();
    // Starting reports the row as it already stands, with no previous values; the NULL data column
    // arrives as nullopt.
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 1; }));
    EXPECT_EQ(changes[0], (ProcessingStatusChange{QStringLiteral("m1"), QStringLiteral("running"), QStringLiteral("{\"pct\":1}"),
                                                  std::nullopt, std::nullopt, std::nullopt, std::nullopt}));

    // Writing the same status again is no change. If it were reported, changes[1] would lack the
    // empty data expected below.
    exec("UPDATE message SET processingStatus = 'running' WHERE id = 'm1'");
    exec("UPDATE message SET data = '' WHERE id = 'm1'");
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 2; }));
    // NULL turning into an empty string is a change: the two are kept apart.
    EXPECT_EQ(changes[1].data, QString(""));
    EXPECT_EQ(changes[1].previousData, std::nullopt);
    EXPECT_EQ(changes[1].previousStatus, QStringLiteral("running"));

    // Back with the texts last reported: nothing to report until the status moves.
    exec("DELETE FROM message WHERE id = 'm1'");
    exec(insertRow);
    exec("UPDATE message SET data = '' WHERE id = 'm1'");
    exec("UPDATE message SET processingStatus = 'done' WHERE id = 'm1'");
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 3; }));
    EXPECT_EQ(changes[2].status, QStringLiteral("done"));
    // The previous data is what was last reported before the row was deleted, so the tracked state
    // outlives the row.
    EXPECT_EQ(changes[2].previousData, QString(""));

    // Stopping forgets the tracked state, so the next start reports the unchanged row again, with
    // no previous status.
    observer.stop();
    EXPECT_TRUE(observer.trackedStates().empty());
    start();
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 4; }));
    EXPECT_EQ(changes[3].previousStatus, std::nullopt);
}

TEST(ProcessingStatusTrackedStateTest, TextsCompareAsCanonicallyEquivalent)
{
    using State = ProcessingStatusObserver::TrackedState;
    struct Case {
        const char* name;
        State a;
        State b;
        bool equal;
    };
    // One code point here, and a plain e followed by a combining accent below. QString's own ==
    // compares code units and would call them different.
    const QString composed = QStringLiteral("caf\u00E9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    // Each state lists status, progress and data in that order; {} leaves a text absent, whereas
    // QString() is present but empty.
    const Case cases[] = {
        {"a composed and a decomposed accent are one text", {composed, {}, {}}, {decomposed, {}, {}}, true},
        {"in the progress and the data as well", {{}, composed, composed}, {{}, decomposed, decomposed}, true},
        {"absent and empty differ", {std::nullopt, {}, {}}, {QString(), {}, {}}, false},
        {"another letter differs", {composed, {}, {}}, {QStringLiteral("cafe"), {}, {}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
}

} // namespace
} // namespace keldra::test
