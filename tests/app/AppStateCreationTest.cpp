/*
 * Checks what creating documents, notebooks and launcher tasks sends to the backend and which tabs
 * it leaves open. The tests call the creation functions on the model's state, then compare the
 * bodies the server logged with the tabs the state holds. Creation of documents and notebooks
 * hands back nothing to wait on, so those tests poll the tabs or the request log, while task
 * creation is run to its end and gives a success flag. The signed-in tests need the start-up
 * helper to run first, because before it nothing is sent.
 */
#include "support/AppModelFixture.h"

#include "app/AppState.h"
#include "app/NewItems.h"

#include <nlohmann/json.hpp>

namespace keldra::test {
namespace {

// New tasks, documents and notebooks made on the stand-in and opened in tabs.
class AppStateCreationTest : public AppModelFixture {
protected:
    AppState& state() const { return model->appState(); }

    // Start-up comes before sign-in, and the log is cleared last, so requests made by these two
    // steps can't be counted as ones the test caused.
    void startSignedIn()
    {
        runTask(model->start());
        ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
        server->clearRequests();
    }

    // Parses the logged POST bodies of one path in log order, so an index matches the order of the
    // calls. A body that isn't JSON throws and fails the test.
    std::vector<nlohmann::json> sentBodies(const std::string& path) const
    {
        std::vector<nlohmann::json> bodies;
        for (const auto& request : server->requests("POST", path))
            bodies.push_back(nlohmann::json::parse(request.body));
        return bodies;
    }
};

TEST_F(AppStateCreationTest, DocumentsAndNotebooksSendTheirKindsBodyAndOpenAWriteTab)
{
    startSignedIn();
    struct Case {
        std::optional<TaskActionType> kind;
        nlohmann::json body;
    };
    // Kind and asset type are not one to one: slides are sent as asset type "document" and differ
    // from a plain document by title and tag, while analysis is sent as "scientific".
    const Case cases[] = {
        {std::nullopt, {{"title", "New Document"}, {"content", ""}, {"assetType", "document"}, {"tags", ""}}},
        {TaskActionType::analysis,
         {{"title", "New notebook"}, {"content", ""}, {"assetType", "scientific"}, {"tags", "scientific"}}},
        {TaskActionType::email, {{"title", "New Email"}, {"content", ""}, {"assetType", "email"}, {"tags", "email"}}},
        {TaskActionType::slides,
         {{"title", "New Slides"}, {"content", ""}, {"assetType", "document"}, {"tags", "slides"}}},
    };
    for (const Case& c : cases) {
        server->clearRequests();
        // Counted before the call, since tabs of earlier cases stay open; the new one is awaited
        // as one more than this.
        const qsizetype tabs = state().tabs().size();
        new_items::createNewDocument(state(), c.kind);
        ASSERT_TRUE(waitUntil([&] { return state().tabs().size() == tabs + 1; })) << c.body.dump();
        const auto bodies = sentBodies("/api/private/mobile/assets");
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_EQ(bodies.front(), c.body);
        EXPECT_EQ(state().activeTab()->section, MacSection::write);
        EXPECT_EQ(state().activeTab()->title, QString::fromStdString(c.body["title"]));
        EXPECT_TRUE(state().activeTab()->itemId->startsWith("asset-"));
    }

    // Two quick requests make two documents.
    const qsizetype tabs = state().tabs().size();
    // The second call is made without waiting for the first, so a guard that dropped overlapping
    // requests would leave one new tab and fail here.
    new_items::createNewNotebook(state());
    new_items::createNewNotebook(state());
    EXPECT_TRUE(waitUntil([&] { return state().tabs().size() == tabs + 2; }));
}

TEST_F(AppStateCreationTest, LauncherTasksOpenTheirPlanAndReuseTheTabThatShowsThem)
{
    startSignedIn();
    EXPECT_TRUE(
        runTask(new_items::createTask(state(), QStringLiteral("Plan the offsite"), LauncherDeliverable::automatic())));
    EXPECT_TRUE(runTask(
        new_items::createTask(state(), QStringLiteral("Pitch the client"), LauncherDeliverable{TaskActionType::proposal})));
    const auto bodies = sentBodies("/api/private/mobile/tasks");
    ASSERT_EQ(bodies.size(), 2u);
    // Comparing the whole body also proves that an automatic deliverable sends no "deliverable"
    // key.
    EXPECT_EQ(bodies[0], (nlohmann::json{{"title", "Plan the offsite"}, {"origin", "launcher"}}));
    EXPECT_EQ(bodies[1]["deliverable"], "proposal");
    EXPECT_EQ(bodies[1]["origin"], "launcher");

    const MacTab shown = *state().activeTab();
    EXPECT_EQ(shown.section, MacSection::tasks);
    EXPECT_EQ(shown.viewHint, MacViewHint::plan);
    EXPECT_EQ(shown.title, QStringLiteral("Pitch the client"));
    const qsizetype tabs = state().tabs().size();
    // Same section and item as the active tab, so the tab count must not grow.
    state().openTab(MacSection::tasks, shown.itemId, shown.title, MacViewHint::plan);
    EXPECT_EQ(state().tabs().size(), tabs);
}

TEST_F(AppStateCreationTest, NothingIsSentBeforeStartUpOrWhenTheBackendRefuses)
{
    EXPECT_FALSE(runTask(new_items::createTask(state(), QStringLiteral("Early"), LauncherDeliverable::automatic())));
    new_items::createNewDocument(state(), std::nullopt);
    // Lets queued work run first; otherwise the empty log could just mean that a request was still
    // waiting.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server->requests("POST", "/api/private/mobile/tasks").empty());
    EXPECT_TRUE(server->requests("POST", "/api/private/mobile/assets").empty());

    startSignedIn();
    const QList<MacTab> tabs = state().tabs();
    server->failNext("POST", "/api/private/mobile/tasks", {.status = 500, .body = R"({"message":"down"})"});
    server->failNext("POST", "/api/private/mobile/assets", {.status = 400, .body = R"({"message":"no"})"});
    EXPECT_FALSE(runTask(new_items::createTask(state(), QStringLiteral("Refused"), LauncherDeliverable::automatic())));
    new_items::createNewDocument(state(), std::nullopt);
    // The refused request must have reached the server before the tabs are compared, or the
    // comparison would pass too early.
    ASSERT_TRUE(waitUntil([&] { return !server->requests("POST", "/api/private/mobile/assets").empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(state().tabs(), tabs);
}

} // namespace
} // namespace keldra::test
