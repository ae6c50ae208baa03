// The home day and week timeline:
//   week_day_ratio    the median time of buildDays for a week over that for one of its days, from
//                     the same 20,000 Threads, tasks, memories and events spread over a week with
//                     a clock change (Berlin, 24-30 March 2025)
//   local_read_ratio  the median time of readLocalSources for that week over the floor of the same
//                     work: its three range queries on the same reader, stepped through sqlite3
//                     itself, every column's bytes read and nothing built; 50,000 rows a table
//                     over a year in the server's several date forms

#include "BenchStats.h"
#include "BenchTiming.h"

#include "home/HomeTime.h"
#include "home/HomeTimeModel.h"
#include "home/UserCalendar.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <random>

namespace {

using namespace keldra;
using namespace std::chrono;

constexpr int sourceCount = 20'000;
constexpr int rowCount = 50'000;
constexpr int runs = 21;

const UserCalendar berlin{QTimeZone("Europe/Berlin"), QLocale::c()};

Timestamp weekStart()
{
    return timestamp::fromQDateTime(QDateTime(QDate(2025, 3, 24), QTime(0, 0), berlin.zone));
}

HomeTimeSources weekSources()
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> minute(0, 7 * 24 * 60 - 61);
    HomeTimeSources sources;
    const auto at = [&] { return weekStart() + minutes(minute(random)); };
    for (int i = 0; i < sourceCount; ++i) {
        const QString id = QString::number(i);
        switch (i % 4) {
        case 0:
            sources.threads.push_back({id, QStringLiteral("Thread %1").arg(i), at(), std::nullopt});
            break;
        case 1:
            sources.tasks.push_back({id, QStringLiteral("Task %1").arg(i), QStringLiteral("todo"), at()});
            break;
        case 2:
            sources.memories.push_back({id, QStringLiteral("Memory %1").arg(i), at(), 1800.0});
            break;
        default: {
            const Timestamp start = at();
            sources.events.push_back({id, QStringLiteral("Event %1").arg(i), start, start + hours(1), i % 20 == 3,
                                      std::nullopt, i % 8 == 3 ? std::optional(QStringLiteral("m%1").arg(i)) : std::nullopt});
        }
        }
    }
    return sources;
}

// Minute `minute` of 2025 in one of the server's forms, by turns.
std::string serverDate(int minute, int form)
{
    const QDateTime at = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(minute) * 60);
    switch (form % 3) {
    case 0:
        return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
    case 1:
        return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toStdString();
    default:
        return at.toOffsetFromUtc(3600).toString(Qt::ISODate).toStdString();
    }
}

void fill(SQLite::Database& db)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> minute(0, 365 * 24 * 60 - 1);
    SQLite::Statement thread(db, "INSERT INTO thread (id, subject, date, createdAt, updatedAt) VALUES (?, ?, ?, 'c', 'u')");
    SQLite::Statement task(db, "INSERT INTO task (id, name, status, dueDate, createdAt, updatedAt) VALUES (?, ?, 'todo', ?, 'c', 'u')");
    SQLite::Statement memory(db, "INSERT INTO transcript (id, name, date, duration, createdAt, updatedAt) VALUES (?, ?, ?, 600, 'c', 'u')");
    for (int i = 0; i < rowCount; ++i) {
        for (SQLite::Statement* insert : {&thread, &task, &memory}) {
            insert->bind(1, "id-" + std::to_string(i));
            insert->bind(2, "Row " + std::to_string(i));
            insert->bind(3, serverDate(minute(random), i));
            insert->exec();
            insert->reset();
        }
    }
}

// The reading's own range queries, as readLocalSources runs them with no meeting Threads.
constexpr const char transcriptRange[] = R"(SELECT "id", "editedName", "name", "date", "duration" FROM "transcript")"
    R"( WHERE "date" >= ? AND "date" < ? AND "deletedAt" IS NULL AND "isDeleted" = 0)";
constexpr const char* rangeQueries[] = {
    R"(SELECT "id", "subject", "date" FROM "thread" WHERE "date" >= ?1 AND "date" < ?2 AND "deletedAt" IS NULL)",
    R"(SELECT "id", "name", "status", "dueDate" FROM "task" WHERE "dueDate" >= ? AND "dueDate" < ? AND "deletedAt" IS NULL)",
    transcriptRange,
};

// A text column's bytes, its last one touched; a number as it is stored, with no text made of it.
std::size_t columnBytes(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_TEXT: {
        const auto* text = sqlite3_column_text(statement, column);
        const int size = sqlite3_column_bytes(statement, column);
        return std::size_t(size) + (size ? text[size - 1] : 0);
    }
    case SQLITE_FLOAT:
        return std::size_t(sqlite3_column_double(statement, column) != 0);
    case SQLITE_INTEGER:
        return std::size_t(sqlite3_column_int64(statement, column) != 0);
    default:
        return 0;
    }
}

// Prepares, binds and steps each query, touching every column's bytes; the sum keeps the reads.
std::size_t floorRead(sqlite3* db, const std::string& from, const std::string& to)
{
    std::size_t bytes = 0;
    for (const char* sql : rangeQueries) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, from.data(), int(from.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, to.data(), int(to.size()), SQLITE_STATIC);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0, count = sqlite3_column_count(statement); column < count; ++column)
                bytes += columnBytes(statement, column);
        }
        sqlite3_finalize(statement);
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    const HomeTimeSources sources = weekSources();
    const Timestamp wednesday = weekStart() + hours(2 * 24 + 12);
    const auto [week, day] = bench::alternatingMedianSeconds(
        runs, [&] { home_time::buildDays(sources, HomeTimeGrain::week, wednesday, berlin, true); },
        [&] { home_time::buildDays(sources, HomeTimeGrain::day, wednesday, berlin, true); });
    std::printf("week_day_ratio: %.3f\n", bench::printedRatio("build_week", week, "build_day", day));

    QTemporaryDir folder;
    auto pool = DatabasePool::open(folder.filePath(QStringLiteral("home.sqlite")),
                                   [](SQLite::Database& db) { AppDatabase::runMigrations(db); });
    pool->write(fill);
    const HomeTimeWindow window = home_time::interval(HomeTimeGrain::week, wednesday, berlin);
    const std::string from = timestamp::formatInternetDateTime(window.start - hours(24)).toStdString();
    const std::string to = timestamp::formatInternetDateTime(window.end + hours(24)).toStdString();
    const auto [read, floor] = bench::alternatingMedianSeconds(
        runs, [&] { pool->read([&](SQLite::Database& db) { return HomeTimeModel::readLocalSources(db, window, {}); }); },
        [&] { pool->read([&](SQLite::Database& db) { return floorRead(db.getHandle(), from, to); }); });
    std::printf("local_read_ratio: %.3f\n", bench::printedRatio("read_week", read, "floor_read", floor));
    pool->close();
    return 0;
}
