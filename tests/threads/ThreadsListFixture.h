#pragma once

#include "api/APIError.h"
#include "platform/URLError.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "threads/ThreadsViewModel.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

namespace keldra::test {

// The Threads list model over a real database file and the in-process stand-in, whose demo
// account holds the Threads "thr-seed-0000" onwards and "thr-seed/slash".
class ThreadsListFixture : public ::testing::Test {
protected:
    static constexpr char threadsPath[] = "/api/private/mobile/threads/";

    ThreadsListFixture()
    {
        backend.server().seedDemoShapes();
        model.setDatabase(database);
        model.setApiClient(client());
    }

    std::shared_ptr<APIClient> client() { return backend.sharedClient(); }

    // A Thread both in the table and in the list, as the observation would have listed it.
    void addThread(const QString& id, ThreadListSection section = ThreadListSection::other)
    {
        database->dbQueue()->write([&](SQLite::Database& db) {
            SQLite::Statement insert(db, R"(INSERT INTO thread (id, subject, createdAt, updatedAt, listSection)
                                            VALUES (?, 'Subject', '2025-03-05T14:03:07Z', '2025-03-05T14:03:07Z', ?))");
            insert.bind(1, id.toStdString());
            insert.bind(2, thread_list_section::toRaw(section).toStdString());
            insert.exec();
        });
        ThreadTrack track;
        track.id = id;
        track.section = section;
        std::vector<ThreadTrack> tracks = model.threads();
        tracks.push_back(track);
        model.setThreads(std::move(tracks));
    }

    // One column of a Thread's row once every queued write has run; no value for NULL.
    std::optional<QString> column(const QString& id, const char* name)
    {
        runTask(database->dbQueue()->writeAsync([](SQLite::Database&) {}));
        return database->dbQueue()->read([&](SQLite::Database& db) -> std::optional<QString> {
            SQLite::Statement query(db, std::string("SELECT ") + name + " FROM thread WHERE id = ?");
            query.bind(1, id.toStdString());
            if (!query.executeStep() || query.getColumn(0).isNull())
                return std::nullopt;
            return QString::fromStdString(query.getColumn(0).getString());
        });
    }

    // Every request from now on ends as a cancelled transfer before it is sent.
    void cancelRequests()
    {
        backend.tokens->accessError =
            std::make_exception_ptr(APIError::networkError(std::make_exception_ptr(URLError(URLError::Code::cancelled))));
    }

    const ThreadTrack* listed(const QString& id) const
    {
        for (const ThreadTrack& track : model.threads()) {
            if (track.id == id)
                return &track;
        }
        return nullptr;
    }

    TestBackend backend;
    // Under the test run's own data folder, one database per test.
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
        QStringLiteral("threads-list/") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ThreadsViewModel model;
};

} // namespace keldra::test
