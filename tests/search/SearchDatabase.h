/*
 * Helpers that give a test an empty database and run plain SQL on it through the database's write
 * queue.
 */
#pragma once

#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace keldra::test {

// An empty account database of the running test's own.
inline std::shared_ptr<AppDatabase> freshSearchDatabase()
{
    // Must be called while a test runs, since there is no current test otherwise. The folder takes
    // the test's name without its suite.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = QStringLiteral("search.test/") + QString::fromLatin1(test->name());
    try {
        // Clears what an earlier run left behind.
        AppDatabase::removeDatabase(folder);
    } catch (const std::exception&) {
        // Not made yet.
    }
    return std::make_shared<AppDatabase>(folder);
}

inline void execute(AppDatabase& database, const std::string& sql)
{
    database.dbQueue()->write([&](SQLite::Database& db) { db.exec(sql); });
}

} // namespace keldra::test
