#pragma once

#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace keldra::test {

// An empty account database of the running test's own, in the test run's application folder.
inline std::shared_ptr<AppDatabase> freshWorkDatabase(const QString& suffix = QString())
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = QStringLiteral("work.test/") + QString::fromLatin1(test->name()) + suffix;
    try {
        AppDatabase::removeDatabase(folder);
    } catch (const std::exception&) {
        // Not made yet.
    }
    return std::make_shared<AppDatabase>(folder);
}

// Runs statements with text arguments in one write; a null pointer binds NULL.
inline void execute(AppDatabase& database, const char* sql, std::initializer_list<const char*> arguments = {})
{
    std::vector<std::optional<std::string>> values;
    for (const char* argument : arguments)
        values.push_back(argument ? std::optional<std::string>(argument) : std::nullopt);
    database.dbQueue()->write([&](SQLite::Database& db) {
        SQLite::Statement statement(db, sql);
        int index = 0;
        for (const auto& value : values) {
            if (value)
                statement.bind(++index, *value);
            else
                statement.bind(++index);
        }
        statement.exec();
    });
}

// One asset row; the columns not named are left at their defaults.
inline void insertAsset(AppDatabase& database, const char* id, const char* type, const char* taskId = nullptr,
                        const char* updatedAt = "2026-06-14 10:00:00.000", const char* data = nullptr)
{
    execute(database,
            "INSERT INTO asset (id, assetType, title, taskId, createdAt, updatedAt, data) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {id, type, id, taskId, updatedAt, updatedAt, data});
}

inline void insertTask(AppDatabase& database, const char* id, const char* data = nullptr, const char* memoryId = nullptr,
                       const char* transcriptId = nullptr)
{
    execute(database,
            "INSERT INTO task (id, name, data, memoryId, transcriptId, createdAt, updatedAt) "
            "VALUES (?, ?, ?, ?, ?, '2026-06-01', '2026-06-01')",
            {id, id, data, memoryId, transcriptId});
}

} // namespace keldra::test
