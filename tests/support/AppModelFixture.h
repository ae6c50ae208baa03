#pragma once

#include "support/AuthStateFixture.h"

#include "app/AppDependencies.h"
#include "app/AppModel.h"
#include "devserver/ShapeLog.h"
#include "home/HomeViewModel.h"
#include "sync/ShapeSyncManager.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace keldra::test {

// The application model over the real keychain, real account databases and the stand-in backend.
class AppModelFixture : public AuthStateFixture {
protected:
    void SetUp() override
    {
        AuthStateFixture::SetUp();
        qunsetenv("KELDRA_TESTING");
        qputenv("TZ", "America/New_York");
        model = std::make_unique<AppModel>(AppModel::Stores{
            .tokenStore = store,
            .accountIndex = index,
            .authServices = {.oauthService = oauth,
                             .cleanup = cleanup,
                             .storageMigration = std::make_shared<AccountStorageMigration>(
                                 defaults, std::make_shared<FolderRecordings>(data.path() + "/recordings"),
                                 data.path() + "/support"),
                             .defaults = &defaults,
                             .clock = &clock,
                             .coalescer = &coalescer},
            .defaults = &defaults});
    }

    void TearDown() override
    {
        // A set-up that failed (no keyring outside tests/support/with-keyring) made no model.
        if (!model) {
            AuthStateFixture::TearDown();
            return;
        }
        waitUntil([this] { return !auth().hasBackgroundWork(); });
        // A home load still asking the stand-in would meet the cleared keychain and end the
        // session of a model that is going.
        waitUntil([this] { return !HomeViewModel::shared(model->appState()).isBootstrapLoadInFlight(); });
        if (model->deps())
            model->deps()->deactivate();
        for (const Account& account : auth().accountList().accounts)
            usedServices.push_back(account.keychainService);
        qunsetenv("TZ");
        AuthStateFixture::TearDown();
        model.reset();
    }

    AuthState& auth() const { return model->authState(); }

    bool signInThroughModel(const QString& user, bool freshLogin = false)
    {
        loginHint = user;
        return runTask(auth().signIn(freshLogin));
    }

    // The thread rows a database holds; -1 when it has no thread table.
    static int threadRows(SQLite::Database& db)
    {
        try {
            return db.execAndGet(R"(SELECT count(*) FROM "thread")").getInt();
        } catch (const SQLite::Exception&) {
            return -1;
        }
    }

    // Puts a thread on the stand-in, signs in through the started model and waits until the list
    // sync has written the thread into the account's database, which it returns.
    std::shared_ptr<AppDatabase> signInWithSyncedThread()
    {
        server->shapeLog().upsert("demo-user", "Thread",
                                  {{"id", "thread-synced"}, {"subject", "Quarterly plan"},
                                   {"createdAt", "2025-01-01T00:00:00.000Z"},
                                   {"updatedAt", "2025-01-01T00:00:00.000Z"}, {"isFavorite", "false"},
                                   {"messageCount", "0"}, {"newEmailCount", "0"}, {"ttsStatus", "none"},
                                   {"listSection", "other"}});
        if (!signInThroughModel(QStringLiteral("demo-user")))
            return nullptr;
        std::shared_ptr<AppDatabase> database = model->deps()->shapeSyncManager()->database();
        if (!database || !waitUntil([&] { return database->dbQueue()->read(threadRows) > 0; }))
            return nullptr;
        return database;
    }

    std::unique_ptr<AppModel> model;
};

} // namespace keldra::test
