#include "WorkDatabase.h"

#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "sync/ShapeSyncManager.h"
#include "work/WorkListItem.h"
#include "work/WorkListViewModel.h"

#include <httplib.h>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::waitUntil;

// The work list of an account synced from the stand-in, as a session that uses it sees it.
class WorkTrashedElsewhereTest : public ::testing::Test {
protected:
    WorkTrashedElsewhereTest()
    {
        backend.server().seedDemoShapes();
        sync->setDatabase(database, builder, backend.tokens);
        model.start(database);
    }

    ~WorkTrashedElsewhereTest() override
    {
        model.stop();
        sync->stopAll();
        sync->waitForStoppedSyncs();
    }

    bool listed(const char* id) const
    {
        const auto& items = model.snapshot().items;
        return std::any_of(items.begin(), items.end(),
                           [&](const WorkListItem& item) { return item.row.holds(QString::fromLatin1(id)); });
    }

    bool trashedHere(const char* id)
    {
        return database->dbQueue()->read([&](SQLite::Database& db) {
            SQLite::Statement query(db, "SELECT deletedAt FROM asset WHERE id = ?");
            query.bind(1, id);
            return query.executeStep() && !query.getColumn(0).isNull();
        });
    }

    // What another device's request, or a folder dropped on a Thread here, does on the backend.
    void send(const char* method, const std::string& path, const std::string& body = std::string())
    {
        httplib::Client client("127.0.0.1", backend.server().port());
        const httplib::Headers headers{{"Authorization", std::string("Bearer ") + test::TestBackend::initialToken},
                                       {"x-request-id", "0f8fad5b-d9cb-469f-a165-70867728950e"}};
        const auto reply = std::string(method) == "DELETE" ? client.Delete(path, headers)
                                                           : client.Post(path, headers, body, "application/json");
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200) << reply->body;
    }

    test::TestBackend backend;
    std::shared_ptr<AppDatabase> database = test::freshWorkDatabase();
    std::shared_ptr<RequestBuilder> builder = std::make_shared<RequestBuilder>(backend.tokens, backend.tokenStore);
    std::shared_ptr<ShapeSyncManager> sync = std::make_shared<ShapeSyncManager>();
    WorkListViewModel model{nullptr};
};

// A folder's work linked to a Thread comes to the list as a work item the server sends without its
// favourite flag; the notebook trashed elsewhere after it must still leave the list.
TEST_F(WorkTrashedElsewhereTest, ANotebookTrashedElsewhereLeavesTheListAfterAFolderWasLinked)
{
    const char* notebook = "asset-demo-notebook";
    ASSERT_TRUE(waitUntil([&] { return listed(notebook); }));
    send("POST", "/api/private/cli/v1/work/link",
         R"({"threadId": "thr-demo-1", "item": {"key": "checklist:launch", "title": "Launch checklist", )"
         R"("source": "checklist", "revision": "r1"}})");
    send("DELETE", std::string("/api/private/mobile/assets/") + notebook);

    EXPECT_TRUE(waitUntil([&] { return trashedHere(notebook); }, std::chrono::seconds(20)));
    EXPECT_TRUE(waitUntil([&] { return !listed(notebook); }, std::chrono::seconds(5)));
    const auto& items = model.snapshot().items;
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const WorkListItem& item) {
        return item.row.root.title == QLatin1String("Launch checklist");
    })) << "the linked work is listed too";
}

} // namespace
} // namespace keldra
