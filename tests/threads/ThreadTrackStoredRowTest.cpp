#include "threads/ThreadTrack.h"

#include "storage/DatabaseMigrator.h"
#include "storage/ThreadRecord.h"
#include "support/TestClock.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keldra;

// A row as the shape sync writes it, read back from a real database file: the columns the sync
// leaves out take the table's defaults and must still give a whole track.
TEST(ThreadTrackStoredRowTest, SparseSyncedRowGivesWholeTrack)
{
    QTemporaryDir folder;
    SQLite::Database db(folder.filePath("keldra.sqlite").toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    DatabaseMigrator::migrate(db);
    db.exec(R"(INSERT INTO "thread" ("id", "subject", "createdAt", "updatedAt", "icon", "data")
               VALUES ('a/1', 'Launch', '2025-03-05 14:30:00', '2025-03-05 14:30:00', ' envelope ',
                       '{"currentStatus":{"headline":"Ship it"}}'))");
    SQLite::Statement row(db, R"(SELECT * FROM "thread")");
    ASSERT_TRUE(row.executeStep());

    const test::TestClock clock(Timestamp{std::chrono::seconds(1'741'187'100)});
    const ThreadTrackCalendar calendar{&clock, QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedStates)};
    const ThreadTrack track = ThreadTrack::fromRecord(ThreadRecord::fromRow(row), 1, calendar);

    EXPECT_EQ(track.id, "a/1");
    EXPECT_EQ(track.summary, "");
    EXPECT_EQ(track.timestamp, "Today · 2:30 PM");
    EXPECT_EQ(track.section, ThreadListSection::other);
    EXPECT_EQ(track.iconName, "envelope");
    EXPECT_TRUE(track.hasChosenIcon);
    EXPECT_EQ(track.statusHeadline, "Ship it");
    EXPECT_EQ(track.draftCount, 1);
    EXPECT_EQ(track.memoryCount, 0);
    EXPECT_FALSE(track.isFavorite);
}
