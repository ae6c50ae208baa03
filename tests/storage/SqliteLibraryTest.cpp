#include <SQLiteCpp/SQLiteCpp.h>

#include <sqlite3.h>

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

bool sqliteMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libsqlite3.so");
}

// A program built here loads SQLite with its first database, not at start, and first calls from
// several threads at once all reach it. The suite runs in a process of its own, and this test comes
// first in it.
TEST(SqliteLibrary, OpensWithTheFirstDatabase)
{
    ASSERT_FALSE(sqliteMapped());
    std::atomic<int> answered = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&answered, i] {
            SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            if (db.execAndGet("SELECT " + std::to_string(i) + " + 1").getInt() == i + 1)
                ++answered;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(answered, 8);
    EXPECT_TRUE(sqliteMapped());

    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)");
    SQLite::Statement insert(db, "INSERT INTO t (name) VALUES (?)");
    insert.bind(1, "first");
    EXPECT_EQ(insert.exec(), 1);
    EXPECT_EQ(db.getLastInsertRowid(), 1);
    EXPECT_EQ(db.execAndGet("SELECT name FROM t").getString(), "first");
    EXPECT_THROW(db.exec("SELECT * FROM missing"), SQLite::Exception);
}

// The variadic configuration call reaches the library with each verb's own arguments.
TEST(SqliteLibrary, ConfigurationVerbsKeepTheirArguments)
{
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (const int enabled : {1, 0, 1}) {
        int applied = -1;
        ASSERT_EQ(sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_ENABLE_FKEY, enabled, &applied), SQLITE_OK);
        EXPECT_EQ(applied, enabled);
        EXPECT_EQ(db.execAndGet("PRAGMA foreign_keys").getInt(), enabled);
    }
    int unchanged = -1;
    ASSERT_EQ(sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &unchanged), SQLITE_OK);
    EXPECT_EQ(unchanged, 1);

    static const char name[] = "primary";
    ASSERT_EQ(sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_MAINDBNAME, name), SQLITE_OK);
    EXPECT_EQ(db.execAndGet("SELECT name FROM pragma_database_list WHERE seq = 0").getString(), "primary");
}

} // namespace
