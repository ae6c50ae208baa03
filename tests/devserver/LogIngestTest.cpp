/*
 * Calls the log ingest route through the router, without a server, and checks what it refuses and
 * what it stores. A dataset is first accepted with a token and an organisation; a post must then
 * match both, be JSON, and hold an array of entries with exactly the expected keys and text
 * values. Stored entries are looked for in memory and in the dataset's file under the temporary
 * directory.
 */
#include "devserver/LogIngest.h"
#include "devserver/Router.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using namespace keldra::devserver;
using nlohmann::ordered_json;

namespace {

// Has every key the route requires and no other, each with a text value. The tests copy it and
// spoil one thing at a time.
ordered_json validEntry()
{
    return {{"timestamp", "2025-06-15T15:06:40Z"}, {"level", "info"}, {"message", "m"}, {"category", "Test"},
        {"clientVersion", "1.0.0"}, {"buildNumber", "1"}, {"clientId", "keldra.mac"}, {"deviceId", "D"},
        {"environment", "production"}, {"channel", "release"}, {"platform", "macos"}};
}

// The ingest route called without HTTP: each check refuses on its own, and only a request that
// passes them all is stored.
class LogIngestTest : public ::testing::Test {
protected:
    LogIngestTest() : ingest(dataDir.path().toStdString())
    {
        ingest.acceptDataset("logs", "tok", "org");
        ingest.addRoutes(router);
    }

    // The route is not marked as needing a signed-in user, since it checks the Authorization
    // header itself against the dataset's token. That is why the handler gets an empty user.
    Reply post(const std::string& dataset, const std::vector<std::pair<std::string, std::string>>& headers,
               const std::string& body)
    {
        const std::string path = "/v1/datasets/" + dataset + "/ingest";
        const auto match = router.find("POST", path);
        EXPECT_TRUE(match);
        EXPECT_FALSE(match->route->requiresAuth);
        httplib::Request http;
        http.method = "POST";
        http.path = path;
        http.body = body;
        for (const auto& [name, value] : headers)
            http.headers.emplace(name, value);
        return match->route->handler(RouteRequest{http, match->params, ""});
    }

    // Comes first because the ingest object is built on its path and the directory has to outlast
    // it.
    QTemporaryDir dataDir;
    LogIngest ingest;
    Router router;
};

TEST_F(LogIngestTest, EachCheckRefusesAndNothingIsStored)
{
    const std::vector<std::pair<std::string, std::string>> good{
        {"Authorization", "Bearer tok"}, {"Content-Type", "application/json"}, {"X-Axiom-Org-Id", "org"}};
    // Copies the good headers and takes one out. Given a replacement, it puts the header back with
    // that value, so one helper makes both the missing and the wrong header.
    const auto without = [&good](const std::string& name, std::optional<std::string> replacement = std::nullopt) {
        auto headers = good;
        std::erase_if(headers, [&name](const auto& header) { return header.first == name; });
        if (replacement)
            headers.emplace_back(name, *replacement);
        return headers;
    };
    ordered_json unknownKey = validEntry();
    unknownKey["extra"] = "x";
    ordered_json missingKey = validEntry();
    missingKey.erase("deviceId");
    ordered_json numberValue = validEntry();
    numberValue["level"] = 3;
    const std::string one = ordered_json::array({validEntry()}).dump();
    struct Case {
        const char* name;
        std::string dataset;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        int status;
    };
    // Each row departs from a good request in one point, so its status can come from that check
    // alone. An unknown dataset answers 401 like a wrong token, and so does not show which names
    // exist.
    const std::vector<Case> cases{
        {"no token", "logs", without("Authorization"), one, 401},
        {"wrong token", "logs", without("Authorization", "Bearer other"), one, 401},
        {"unknown dataset", "other", good, one, 401},
        {"wrong organisation", "logs", without("X-Axiom-Org-Id", "else"), one, 403},
        {"not JSON", "logs", without("Content-Type", "text/plain"), one, 415},
        {"not an array", "logs", good, validEntry().dump(), 400},
        {"unknown key", "logs", good, ordered_json::array({unknownKey}).dump(), 400},
        {"missing key", "logs", good, ordered_json::array({missingKey}).dump(), 400},
        {"not text", "logs", good, ordered_json::array({numberValue}).dump(), 400},
        {"broken body", "logs", good, "[{", 400},
    };
    for (const Case& item : cases)
        EXPECT_EQ(post(item.dataset, item.headers, item.body).status, item.status) << item.name;
    // Checked after all the refusals together: had a single one stored its entry, the list would
    // not be empty.
    EXPECT_TRUE(ingest.entries("logs").empty());

    EXPECT_EQ(post("logs", good, ordered_json::array({validEntry(), validEntry()}).dump()).status, 200);
    EXPECT_EQ(ingest.entries("logs").size(), 2u);
    // One post with two entries must give two lines, one per entry. The file is read while the
    // ingest object is still alive, so the lines have to be written out by the time the reply is
    // returned. The count would also be off if an earlier refusal had reached the file.
    std::ifstream file(dataDir.path().toStdString() + "/ingest/logs.jsonl");
    std::string line;
    int lines = 0;
    while (std::getline(file, line))
        ++lines;
    EXPECT_EQ(lines, 2);
}

TEST_F(LogIngestTest, DatasetNamesThatCouldNameAnotherFileAreRefused)
{
    // The name becomes part of a path, as in ingest/logs.jsonl. An empty name, a parent directory,
    // a slash and a dot are each refused when the dataset is set up, before a request can use
    // them.
    for (const char* name : {"", "..", "a/b", "logs.jsonl"})
        EXPECT_THROW(ingest.acceptDataset(name, "t"), std::invalid_argument) << name;
    // The name is good here; the empty token alone is the reason, so a dataset cannot be set up
    // without one.
    EXPECT_THROW(ingest.acceptDataset("fine", ""), std::invalid_argument);
}

} // namespace
