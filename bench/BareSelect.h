#pragma once

#include "BenchStats.h"
#include "BenchTiming.h"

#include <sqlite3.h>

#include <QString>

#include <cstdio>
#include <vector>

namespace keldra::bench {

// The median seconds of stepping through a query's rows with every column touched, as plainly as
// SQLite allows: the floor a list model's read is measured against.
inline double bareSelectSeconds(const QString& path, const char* sql, int runCount)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<double> runs;
    for (int run = 0; run < runCount; ++run) {
        const auto start = SteadyClock::now();
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &select, nullptr);
        std::size_t bytes = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(select); ++column) {
                sqlite3_column_text(select, column);
                bytes += std::size_t(sqlite3_column_bytes(select, column));
            }
        }
        sqlite3_finalize(select);
        runs.push_back(secondsSince(start));
        if (bytes == 0)
            std::fprintf(stderr, "bare select read nothing\n");
    }
    sqlite3_close(db);
    return percentile(runs, 0.5);
}

} // namespace keldra::bench
