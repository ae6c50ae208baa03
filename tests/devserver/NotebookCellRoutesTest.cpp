#include "devserver/DevServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using keldra::devserver::DevServer;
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

    QTemporaryDir data;
    DevServer server{DevServer::Options{std::filesystem::path(data.path().toStdString()), 0}};
    std::unique_ptr<httplib::Client> client;
};

TEST_F(NotebookCellRoutesTest, CellOpsAnswerOneWrittenIdEach)
{
    const auto reply = post("/cells", R"({"ops": [{"op": "insert", "afterId": "c-1", "kind": "chart", "source": "{}"},
        {"op": "update", "id": "c-2", "revision": 3, "source": "x"}]})");
    ASSERT_EQ(reply->status, 200);
    const ordered_json written = ordered_json::parse(reply->body)["written"];
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0]["id"].get<std::string>().rfind("cell_", 0), 0u);
    EXPECT_EQ(written[1]["id"], "c-2");
    EXPECT_EQ(ordered_json::parse(post("/cells", R"({"ops": []})")->body)["written"], ordered_json::array());

    for (const char* refused : {"[]", "{}", R"({"ops": [{"op": "rename", "id": "c"}]})", R"({"ops": [{"op": "delete"}]})",
                                R"({"ops": [3]})"})
        EXPECT_EQ(post("/cells", refused)->status, 400) << refused;
    EXPECT_EQ(client->Post("/api/private/mobile/notebooks/nb-1/cells", R"({"ops": []})", "application/json")->status, 401);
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

} // namespace
