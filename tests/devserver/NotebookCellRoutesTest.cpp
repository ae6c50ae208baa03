#include "devserver/DevServer.h"
#include "devserver/OrderKeys.h"
#include "devserver/ShapeLog.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using keldra::devserver::DevServer;
using keldra::devserver::ShapeLog;
using nlohmann::ordered_json;

namespace {

class NotebookCellRoutesTest : public ::testing::Test {
protected:
    NotebookCellRoutesTest()
    {
        server.start();
        server.acceptToken("owner-token", "demo-user");
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
    }

    httplib::Result post(const std::string& path, const std::string& body)
    {
        return client->Post("/api/private/mobile/notebooks/nb-1" + path, {{"Authorization", "Bearer owner-token"}}, body,
                            "application/json");
    }

    void seedCells()
    {
        server.shapeLog().upsertMany("demo-user", "NotebookCell",
                                     {cellRow("c-1", "a0", "1", std::nullopt), cellRow("c-2", "a1", "3", R"({"keep":1})")});
    }

    static ShapeLog::Row cellRow(const char* id, const char* orderKey, const char* revision, std::optional<std::string> metadata)
    {
        return {{"id", id}, {"assetId", "nb-1"}, {"orderKey", orderKey}, {"kind", "python"}, {"executable", "true"},
                {"source", ""}, {"revision", revision}, {"metadata", std::move(metadata)}, {"updatedBy", "demo-user"},
                {"createdAt", "2026-01-01T00:00:00Z"}, {"updatedAt", "2026-01-01T00:00:00Z"}};
    }

    std::vector<ShapeLog::Row> cells()
    {
        const auto page = server.shapeLog().read(
            {"demo-user", "NotebookCell", std::make_pair(std::string("assetId"), std::string("nb-1")), {}}, -1, 100);
        std::vector<ShapeLog::Row> rows;
        for (const auto& operation : page.operations)
            rows.push_back(operation.value);
        return rows;
    }

    std::map<std::string, std::string> cell(const std::string& id)
    {
        std::map<std::string, std::string> values;
        for (const ShapeLog::Row& row : cells()) {
            if (row.at("id") == id) {
                for (const auto& [column, value] : row)
                    values[column] = value.value_or("");
            }
        }
        return values;
    }

    // Live cells by order key.
    std::vector<std::string> order()
    {
        std::vector<std::pair<std::string, std::string>> keyed;
        for (const ShapeLog::Row& row : cells()) {
            if (!row.count("deletedAt") || !row.at("deletedAt"))
                keyed.emplace_back(*row.at("orderKey"), *row.at("id"));
        }
        std::sort(keyed.begin(), keyed.end());
        std::vector<std::string> ids;
        for (const auto& entry : keyed)
            ids.push_back(entry.second);
        return ids;
    }

    QTemporaryDir data;
    DevServer server{DevServer::Options{std::filesystem::path(data.path().toStdString()), 0}};
    std::unique_ptr<httplib::Client> client;
};

TEST_F(NotebookCellRoutesTest, CellOpsChangeTheNotebookShapeWithTheRevisionRule)
{
    seedCells();
    const auto reply = post("/cells", R"({"ops": [{"op": "insert", "afterId": "c-1", "kind": "python", "source": ""},
        {"op": "update", "id": "c-2", "revision": 3, "source": "x"}]})");
    ASSERT_EQ(reply->status, 200) << reply->body;
    const ordered_json written = ordered_json::parse(reply->body)["written"];
    ASSERT_EQ(written.size(), 2u);
    const std::string inserted = written[0]["id"];
    EXPECT_EQ(inserted.rfind("cell_", 0), 0u);
    EXPECT_EQ(written[1]["id"], "c-2");
    EXPECT_EQ(order(), (std::vector<std::string>{"c-1", inserted, "c-2"}));
    EXPECT_EQ(cell("c-2")["revision"], "4");
    EXPECT_EQ(cell("c-2")["source"], "x");
    EXPECT_NE(cell("c-2")["updatedAt"], "2026-01-01T00:00:00Z");

    // A stale revision refuses the whole request: the move before it is not applied either.
    const auto stale = post("/cells", R"({"ops": [{"op": "move", "id": "c-1", "revision": 1, "afterId": "c-2"},
        {"op": "delete", "id": "c-2", "revision": 3}]})");
    EXPECT_EQ(stale->status, 409);
    EXPECT_EQ(ordered_json::parse(stale->body)["code"], "conflict");
    EXPECT_EQ(order(), (std::vector<std::string>{"c-1", inserted, "c-2"}));
    EXPECT_EQ(cell("c-1")["revision"], "1");

    ASSERT_EQ(post("/cells", R"({"ops": [{"op": "move", "id": "c-2", "revision": 4, "afterId": null},
        {"op": "move", "id": "c-1", "revision": 1, "afterId": "c-2"}]})")->status, 200);
    EXPECT_EQ(order(), (std::vector<std::string>{"c-2", "c-1", inserted}));
    for (const auto& key : {cell("c-2")["orderKey"], cell("c-1")["orderKey"]})
        EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })) << key;

    ASSERT_EQ(post("/cells", R"({"ops": [{"op": "view", "id": "c-2", "metadata": {"collapsed": "output"}}]})")->status, 200);
    EXPECT_EQ(ordered_json::parse(cell("c-2")["metadata"]), (ordered_json{{"keep", 1}, {"collapsed", "output"}}));
    EXPECT_EQ(cell("c-2")["revision"], "5") << "a fold leaves the revision";
    ASSERT_EQ(post("/cells", R"({"ops": [{"op": "view", "id": "c-2", "metadata": {"collapsed": null}}]})")->status, 200);
    EXPECT_EQ(ordered_json::parse(cell("c-2")["metadata"]), (ordered_json{{"keep", 1}}));

    ASSERT_EQ(post("/cells", R"({"ops": [{"op": "delete", "id": "c-1", "revision": 2}]})")->status, 200);
    EXPECT_FALSE(cell("c-1")["deletedAt"].empty());
    EXPECT_EQ(post("/cells", R"({"ops": [{"op": "update", "id": "c-1", "revision": 3, "source": "y"}]})")->status, 409);
    ASSERT_EQ(post("/cells", R"({"ops": [{"op": "restore", "id": "c-1", "revision": 3}]})")->status, 200);
    EXPECT_TRUE(cell("c-1")["deletedAt"].empty());
    EXPECT_EQ(cell("c-1")["revision"], "4");
}

TEST_F(NotebookCellRoutesTest, MalformedCellOpsAreRefused)
{
    seedCells();
    EXPECT_EQ(ordered_json::parse(post("/cells", R"({"ops": []})")->body)["written"], ordered_json::array());
    for (const char* refused : {"[]", "{}", R"({"ops": [{"op": "rename", "id": "c-1"}]})", R"({"ops": [{"op": "delete"}]})",
                                R"({"ops": [3]})", R"({"ops": [{"op": "update", "id": "c-1", "source": "x"}]})",
                                R"({"ops": [{"op": "insert", "kind": "python"}]})",
                                R"({"ops": [{"op": "view", "id": "c-1", "metadata": {}}]})"})
        EXPECT_EQ(post("/cells", refused)->status, 400) << refused;
    EXPECT_EQ(post("/cells", R"({"ops": [{"op": "delete", "id": "nope", "revision": 1}]})")->status, 404);
    EXPECT_EQ(client->Post("/api/private/mobile/notebooks/nb-1/cells", R"({"ops": []})", "application/json")->status, 401);
}

TEST_F(NotebookCellRoutesTest, BuildAgainMakesTheBuildWait)
{
    server.shapeLog().upsert("demo-user", "Asset",
                             {{"id", "nb-1"}, {"workSummary", R"({"other":1,"notebookBuild":{"state":"stopped"}})"}});
    const auto reply = post("/build/again", "{}");
    ASSERT_EQ(reply->status, 200);
    EXPECT_EQ(ordered_json::parse(reply->body), ordered_json::object());
    const auto page = server.shapeLog().read({"demo-user", "Asset", std::make_pair(std::string("id"), std::string("nb-1")), {}}, -1, 1);
    const ordered_json summary = ordered_json::parse(*page.operations.front().value.at("workSummary"));
    EXPECT_EQ(summary["other"], 1);
    EXPECT_EQ(summary["notebookBuild"]["state"], "waiting");
    EXPECT_EQ(client->Post("/api/private/mobile/notebooks/nb-2/build/again", {{"Authorization", "Bearer owner-token"}}, "{}",
                           "application/json")->status,
              404);
}

TEST_F(NotebookCellRoutesTest, ResultExportsAnswerADownloadAddress)
{
    const auto reply = post("/results/export", R"({"executionId": "ex-1", "ref": "#sales", "format": "csv"})");
    ASSERT_EQ(reply->status, 200);
    const std::string url = ordered_json::parse(reply->body)["url"].get<std::string>();
    const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
    ASSERT_EQ(url.rfind(origin + "/storage/", 0), 0u) << url;
    const auto file = client->Get(url.substr(origin.size()));
    ASSERT_EQ(file->status, 200);
    EXPECT_EQ(file->body.rfind("month,sales,region\n", 0), 0u);
    EXPECT_EQ(post("/results/export", R"({"executionId": "ex-1", "ref": "#sales", "format": "parquet"})")->status, 200);

    for (const char* refused : {R"({"executionId": "ex-1", "ref": "#sales", "format": "xlsx"})",
                                R"({"executionId": "ex-1", "ref": 4, "format": "csv"})"})
        EXPECT_EQ(post("/results/export", refused)->status, 400) << refused;
    EXPECT_EQ(post("/results/export", R"({"ref": "#sales", "format": "csv"})")->status, 404)
        << "without an execution, only an uploaded result is found";
}

TEST(OrderKeysTest, KeysFallBetweenTheirNeighbours)
{
    using keldra::devserver::orderKeyBetween;
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"", std::nullopt}, {"a0", std::nullopt}, {"z", std::nullopt}, {"zz", std::nullopt}, {"", "a0"},
        {"a0", "a1"}, {"a0", "a01"}, {"a1", "b"}, {"Az", "B"}, {"a", "a1"}, {"", "01"},
    };
    for (const auto& [after, before] : cases) {
        const auto key = orderKeyBetween(after, before);
        ASSERT_TRUE(key) << after;
        EXPECT_LT(after, *key);
        if (before) {
            EXPECT_LT(*key, *before) << after;
        }
        EXPECT_NE(key->back(), '0') << *key;
    }
    EXPECT_FALSE(orderKeyBetween("a", "a0"));
    EXPECT_FALSE(orderKeyBetween("b", "a"));
}

} // namespace
