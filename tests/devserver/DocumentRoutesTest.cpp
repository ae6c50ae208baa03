#include "devserver/DocumentRoutes.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/Store.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keldra::devserver;
using nlohmann::ordered_json;

namespace {

// The document routes over a real store, called without HTTP so that any user can be named.
class DocumentRoutesTest : public ::testing::Test {
protected:
    DocumentRoutesTest() : store(dataDir.path().toStdString()), shapes(store) { addDocumentRoutes(router, store, shapes); }

    Reply call(const std::string& method, const std::string& path, const std::string& userId,
               const std::string& body = "", const httplib::Params& params = {})
    {
        const auto match = router.find(method, path);
        if (!match) {
            ADD_FAILURE() << "no route for " << method << " " << path;
            return {};
        }
        httplib::Request http;
        http.method = method;
        http.path = path;
        http.body = body;
        http.params = params;
        return match->route->handler(RouteRequest{http, match->params, userId});
    }

    QTemporaryDir dataDir;
    Store store;
    ShapeLog shapes;
    Router router;
};

TEST_F(DocumentRoutesTest, OtherUsersAndUnknownIdsAreNotFound)
{
    struct Case {
        std::string method;
        std::string path;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"GET", "/api/private/mobile/assets/asset-demo-email", ""},
        {"PUT", "/api/private/mobile/assets/asset-demo-email", R"({"title":"x"})"},
        {"PUT", "/api/private/mobile/assets/asset-demo-email", R"({"emailHeaders":{"cc":"x"}})"},
        {"PUT", "/api/private/mobile/assets/asset-demo-email/favorite", R"({"isFavorite":true})"},
        {"POST", "/api/private/mobile/assets/asset-demo-email/rewrite", R"({"kind":"short"})"},
        {"POST", "/api/private/mobile/assets/asset-demo-design/cancel", "{}"},
        {"GET", "/api/private/mobile/assets/asset-demo-design/codebase-run", ""},
        {"GET", "/api/private/mobile/tasks/task-demo-1/plan", ""},
        {"PATCH", "/api/private/mobile/tasks/task-demo-1/plan", "{}"},
        {"PATCH", "/api/private/mobile/tasks/task-demo-1/step", "{}"},
        {"POST", "/api/private/mobile/tasks/task-demo-1/operationalization/stances", R"({"regenerate":false})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.path);
        EXPECT_EQ(call(c.method, c.path, "someone-else", c.body).status, 404);
        EXPECT_EQ(call(c.method, c.path, "demo-user", c.body).status, 200);
        std::string missing = c.path;
        missing.replace(missing.find("-demo-"), 6, "-none-");
        EXPECT_EQ(call(c.method, missing, "demo-user", c.body).status, 404);
    }
    // Another user's lists and searches are empty, not the demo user's.
    const auto list = call("GET", "/api/private/mobile/assets", "someone-else", "", {{"taskId", "task-demo-1"}});
    EXPECT_EQ(ordered_json::parse(list.body)["items"].size(), 0u);
    const auto search = call("GET", "/api/private/mobile/documents/search", "someone-else", "", {{"q", ""}, {"limit", "5"}});
    EXPECT_EQ(ordered_json::parse(search.body)["items"].size(), 0u);
}

TEST_F(DocumentRoutesTest, BodiesAndQueriesThatDoNotFitAreRefused)
{
    const std::string asset = "/api/private/mobile/assets/asset-demo-email";
    const std::string task = "/api/private/mobile/tasks/task-demo-1";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {asset, "not json"},
        {asset, "[]"},
        {asset, "{}"},
        {asset, R"({"content":5})"},
        {asset, R"({"emailHeaders":{"to":["a"]}})"},
        {asset + "/favorite", R"({"isFavorite":"yes"})"},
        {asset + "/rewrite", "{}"},
        {asset + "/cancel", ""},
        {task + "/plan", R"({"header":{"importance":1}})"},
        {task + "/plan", R"({"steps":{"a":{"requirements":"x"}}})"},
        {task + "/step", R"({"stance":{"option":true}})"},
        {task + "/operationalization/stances", R"({"actionId":"a"})"},
    };
    for (const auto& [path, body] : cases) {
        const std::string method = path.ends_with("/plan") || path.ends_with("/step") ? "PATCH"
            : path == asset || path.ends_with("/favorite")                            ? "PUT"
                                                                                      : "POST";
        const Reply reply = call(method, path, "demo-user", body);
        EXPECT_EQ(reply.status, 400) << path << " " << body;
        if (!body.empty()) {
            EXPECT_EQ(reply.body.find(body), std::string::npos) << "the error quotes the body";
        }
    }
    for (const httplib::Params& params : {httplib::Params{{"limit", "5"}}, httplib::Params{{"q", "a"}, {"limit", "0"}},
                                          httplib::Params{{"q", "a"}, {"limit", "5x"}}})
        EXPECT_EQ(call("GET", "/api/private/mobile/documents/search", "demo-user", "", params).status, 400);
}

TEST_F(DocumentRoutesTest, StepEditsAccumulate)
{
    const std::string step = "/api/private/mobile/tasks/task-demo-2/step";
    call("PATCH", step, "demo-user", R"({"instruction":"Keep the summary","requirements":["Mobile first"]})");
    const auto reply = call("PATCH", step, "demo-user", R"({"stance":{"option":"Bold"}})");
    EXPECT_EQ(ordered_json::parse(reply.body),
              ordered_json::parse(R"({"step":{"instruction":"Keep the summary","requirements":["Mobile first"],
                                          "stance":{"option":"Bold"}}})"));
}

TEST_F(DocumentRoutesTest, GeneratedAssetsJoinTheirUsersListUnderTheRequestedId)
{
    createGeneratedAsset(store, "demo-user", "gen-1", "task-demo-9", "act-9", "Launch note", "Text");
    createGeneratedAsset(store, "demo-user", "gen-2", "task-demo-9", "act-9", "Launch note", "Text");
    createGeneratedAsset(store, "demo-user", "gen-1", "task-demo-9", "act-9", "Launch note", "Text again");
    createGeneratedAsset(store, "someone-else", "gen-1", "task-x", "act-x", "Not theirs", "Overwritten");
    const auto list = call("GET", "/api/private/mobile/assets", "demo-user", "",
                           {{"taskId", "task-demo-9"}, {"actionId", "act-9"}});
    ASSERT_EQ(ordered_json::parse(list.body)["items"].size(), 2u);
    const auto detail = ordered_json::parse(call("GET", "/api/private/mobile/assets/gen-1", "demo-user").body);
    EXPECT_EQ(detail["content"], "Text again");
    EXPECT_EQ(detail["data"]["taskId"], "task-demo-9");
    EXPECT_EQ(call("GET", "/api/private/mobile/assets/gen-1", "someone-else").status, 404);
}

} // namespace
