/*
 * Runs a real shape server and a local account database side by side for one test, and lets the
 * test look at both ends. Rows written through log() on the server side are carried into the local
 * tables by the sync under test; localColumn and storedPosition then read what arrived and how far
 * it got. The sync finds the server through the base URL in the environment and signs in with a
 * token the server has been told to accept. The monitor and the sync settings share one test
 * clock, so time moves only when a test advances it.
 */
#pragma once

#include "api/RequestBuilder.h"
#include "devserver/DevServer.h"
#include "devserver/ShapeLog.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/FakeTokenProvider.h"
#include "support/RunTask.h"
#include "support/TestClock.h"
#include "sync/ElectricSyncMonitor.h"
#include "sync/ShapeSyncActor.h"

#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <atomic>

namespace keldra::test {

// The stand-in's shape service on a free port (short live holds and pages of two so that paging
// and reconnects show), a fresh account database, a private monitor, and pauses that are recorded
// instead of waited.
class ShapeSyncFixture : public ::testing::Test {
protected:
    static constexpr char token[] = "shape-token";
    static constexpr char user[] = "demo-user";

    ShapeSyncFixture()
    {
        // Port 0 leaves the choice to the system, so the base URL can be read only after start().
        devserver::DevServer::Options options{std::filesystem::path(data_.path().toStdString()), 0};
        options.shapes.liveHold = std::chrono::milliseconds(1500);
        options.shapes.pageSize = 2;
        server = std::make_unique<devserver::DevServer>(options);
        server->start();
        server->acceptToken(token, user);
        // A refreshed token is registered with the server for the same user, so a sync that renews
        // its token in the middle of a test is still let in.
        tokens->onRefresh = [this](const QString& fresh) { server->acceptToken(fresh.toStdString(), user); };
        qputenv("KELDRA_API_BASE_URL", QByteArray::fromStdString(server->baseURL()));
        // The counter is static, so fixtures of one process get different database names: shape-1,
        // then shape-2 and so on.
        static std::atomic<int> folders{0};
        database = std::make_shared<AppDatabase>(QStringLiteral("shape-%1").arg(++folders));
    }

    // Runs after the destructor of a derived fixture, which must have ended its syncs by then,
    // because the database queue is closed here.
    ~ShapeSyncFixture() override
    {
        server->stop();
        database->dbQueue()->close();
        qunsetenv("KELDRA_API_BASE_URL");
    }

    devserver::ShapeLog& log() { return server->shapeLog(); }

    void putThread(const std::string& id, const std::string& subject)
    {
        log().upsert(user, "Thread", {{"id", id}, {"subject", subject}, {"createdAt", "2025-01-01T00:00:00.000Z"},
                                      {"updatedAt", "2025-01-01T00:00:00.000Z"}, {"isFavorite", "false"}});
    }

    // The monitor and the clock go in as plain pointers and the pause captures the fixture, so an
    // actor built from these settings must not outlive it.
    ShapeSyncActor::Settings threadSettings()
    {
        ShapeSyncActor::Settings settings;
        settings.localTable = QStringLiteral("thread");
        settings.syncStateKey = QStringLiteral("thread");
        settings.shape = ShapeDefinition{QStringLiteral("Thread"),
                                         QStringList{QStringLiteral("id"), QStringLiteral("subject"),
                                                     QStringLiteral("isFavorite"), QStringLiteral("createdAt"),
                                                     QStringLiteral("updatedAt")},
                                         std::nullopt, QStringLiteral("8"), {}};
        settings.dbQueue = database->dbQueue();
        settings.requestBuilder = builder;
        settings.tokenProvider = tokens;
        settings.monitor = &monitor;
        settings.clock = &clock;
        // Finishes at once, so retries follow each other without delay. The stop token can be
        // ignored because there is no wait to cut short.
        settings.pause = [this](std::chrono::milliseconds duration, std::stop_token) -> QCoro::Task<void> {
            pauses.push_back(duration);
            co_return;
        };
        return settings;
    }

    // Local rows of a table by id, each as one text (the column's value or "NULL").
    std::map<QString, QString> localColumn(const QString& table, const QString& column)
    {
        return database->dbQueue()->read([&](SQLite::Database& db) {
            std::map<QString, QString> values;
            // Both names are pasted in as quoted identifiers, since SQL cannot bind them; they
            // must contain no double quote.
            SQLite::Statement select(db, QStringLiteral("SELECT id, \"%1\" FROM \"%2\"").arg(column, table).toStdString());
            while (select.executeStep())
                values[QString::fromStdString(select.getColumn(0).getString())] =
                    select.getColumn(1).isNull() ? QStringLiteral("NULL")
                                                 : QString::fromStdString(select.getColumn(1).getString());
            return values;
        });
    }

    std::optional<ShapePosition> storedPosition(const QString& key)
    {
        return database->dbQueue()->read([&](SQLite::Database& db) {
            SQLite::Statement select(db, R"(SELECT "offset", handle FROM electric_sync_state WHERE tableName = ?)");
            select.bind(1, key.toStdString());
            // No row under this key means that no position was stored, which is told apart from a
            // stored one by the empty optional.
            if (!select.executeStep())
                return std::optional<ShapePosition>();
            return std::optional<ShapePosition>(ShapePosition{QString::fromStdString(select.getColumn(0).getString()),
                                                              QString::fromStdString(select.getColumn(1).getString())});
        });
    }

    std::vector<devserver::RecordedRequest> shapeRequests() { return server->requests("GET", "/api/electric/shape"); }

    // Members are destroyed in reverse order: declared first, the folder outlives the server that
    // keeps its data there.
    QTemporaryDir data_;
    std::unique_ptr<devserver::DevServer> server;
    std::shared_ptr<FakeTokenProvider> tokens = std::make_shared<FakeTokenProvider>(QString::fromLatin1(token));
    std::shared_ptr<FakeTokenStore> tokenStore = std::make_shared<FakeTokenStore>();
    std::shared_ptr<RequestBuilder> builder = std::make_shared<RequestBuilder>(tokens, tokenStore);
    std::shared_ptr<AppDatabase> database;
    // Must stay above the monitor, whose initialiser takes a reference to it.
    TestClock clock;
    ElectricSyncMonitor monitor{clock};
    std::vector<std::chrono::milliseconds> pauses;
};

} // namespace keldra::test
