/*
 * Checks the shape route over HTTP: how it reads column lists and where clauses, and what its
 * pages and headers tell a client. The fixture puts two Thread rows straight into the server's
 * log, and `snapshot` asks for a first page at offset -1. Tests that go on from a page send back
 * its electric-offset and electric-handle, as a syncing client does. `rowsOf` reduces a page to
 * its ids and columns for comparison.
 */
#include "devserver/DevServer.h"
#include "devserver/ShapeLog.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

using keldra::devserver::DevServer;
using nlohmann::ordered_json;

namespace {

constexpr const char* queryToken = "shape-token";
constexpr const char* queryUser = "demo-user";

// The shape service's "columns" and "where" as clients of the shape protocol write them, over HTTP.
class ShapeQueryTest : public ::testing::Test {
protected:
    // Only thr-1 is given an updatedAt, so a filter on that column can select one row of the two.
    ShapeQueryTest()
    {
        server.start();
        server.acceptToken(queryToken, queryUser);
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        client->set_read_timeout(std::chrono::seconds(20));
        server.shapeLog().upsert(queryUser, "Thread",
                                 {{"id", "thr-1"}, {"subject", "Budget"}, {"updatedAt", "2025-01-01T00:00:01.000Z"}});
        server.shapeLog().upsert(queryUser, "Thread", {{"id", "thr-2"}, {"subject", "Hiring"}});
    }

    // Params is a multimap, so the caller's entries are added to the defaults and do not replace
    // them. Pass only further parameters such as columns or where, not a second table or offset.
    httplib::Result snapshot(const httplib::Params& query)
    {
        httplib::Params params{{"table", "Thread"}, {"offset", "-1"}};
        params.insert(query.begin(), query.end());
        return client->Get("/api/electric/shape", params, {{"Authorization", std::string("Bearer ") + queryToken}});
    }

    // Declared before the server, which keeps its data there, and so removed only after the server
    // is destroyed.
    QTemporaryDir dataDir;
    DevServer server{DevServer::Options{dataDir.path().toStdString()}};
    std::unique_ptr<httplib::Client> client;
};

// The ids of a page's rows and the union of their columns.
struct Rows {
    std::set<std::string> ids;
    std::set<std::string> columns;
};

Rows rowsOf(const std::string& body)
{
    Rows rows;
    for (const auto& message : ordered_json::parse(body)) {
        // Messages without a value carry no row, so they are passed over.
        if (!message.contains("value"))
            continue;
        // The lookup on a const value needs the key to exist, so a page read here must include the
        // id column.
        rows.ids.insert(message["value"]["id"].get<std::string>());
        for (const auto& [column, value] : message["value"].items())
            rows.columns.insert(column);
    }
    return rows;
}

// The refusals come in two kinds. A list that cannot be split into names is "Invalid columns"; a
// well-formed name that the table does not have, including one in the wrong case, is "Unknown
// column".
TEST_F(ShapeQueryTest, ColumnsMayBeQuotedOrBareAndQuotedNamesKeepTheirCase)
{
    struct Case {
        std::string columns;
        // The refusal's message; none for a page.
        std::optional<std::string> refusal;
    };
    // Inside quotes a doubled quote stands for one quote and a comma is plain text, so "sub""ject"
    // is the single name sub"ject and "subject,updatedAt" is one name too: both parse, and both
    // are unknown. An unclosed quote, text after a closing quote, a quote inside a bare name and
    // an empty name, such as the one after the comma in `id,`, do not parse.
    const std::vector<Case> cases = {
        {"id,subject,updatedAt", std::nullopt},
        {R"("id","subject","updatedAt")", std::nullopt},
        {R"(id,"subject",updatedAt)", std::nullopt},
        {R"("id","sub""ject")", "Unknown column"},
        {R"("id","subject,updatedAt")", "Unknown column"},
        {R"("id","nosuch")", "Unknown column"},
        {R"("id","UpdatedAt")", "Unknown column"},
        {"id,UPDATEDAT", "Unknown column"},
        {R"("id","subject)", "Invalid columns"},
        {R"("id"subject)", "Invalid columns"},
        {R"(id,sub"ject)", "Invalid columns"},
        {R"("id","")", "Invalid columns"},
        {"id,", "Invalid columns"},
        {"", "Invalid columns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        const auto reply = snapshot({{"columns", c.columns}});
        ASSERT_TRUE(reply);
        if (c.refusal) {
            EXPECT_EQ(reply->status, 400);
            EXPECT_EQ(ordered_json::parse(reply->body)["message"], *c.refusal);
            continue;
        }
        ASSERT_EQ(reply->status, 200) << reply->body;
        const Rows rows = rowsOf(reply->body);
        EXPECT_EQ(rows.ids, (std::set<std::string>{"thr-1", "thr-2"}));
        // The three accepted spellings must all give exactly these columns, so quoting changes
        // nothing in the result.
        EXPECT_EQ(rows.columns, (std::set<std::string>{"id", "subject", "updatedAt"}));
    }
}

// Here a malformed clause and an unknown column get the same message, unlike in the columns
// parameter.
TEST_F(ShapeQueryTest, WhereNamesItsColumnQuotedOrBare)
{
    struct Case {
        std::string where;
        // The rows it selects; none for a refusal.
        std::optional<std::set<std::string>> ids;
    };
    // An empty set and nullopt differ: 'Budget''s' is a valid literal for Budget's that matches no
    // row, so the reply is a page with no rows, while nullopt expects status 400.
    const std::vector<Case> cases = {
        {R"("id" = 'thr-1')", std::set<std::string>{"thr-1"}},
        {"id = 'thr-2'", std::set<std::string>{"thr-2"}},
        {"subject='Hiring'", std::set<std::string>{"thr-2"}},
        {R"("updatedAt" = '2025-01-01T00:00:01.000Z')", std::set<std::string>{"thr-1"}},
        {R"("subject" = 'Budget''s')", std::set<std::string>{}},
        {R"("sub""ject" = 'Budget')", std::nullopt},
        {R"("UpdatedAt" = 'x')", std::nullopt},
        {R"("nosuch" = 'x')", std::nullopt},
        {R"("id = 'thr-1')", std::nullopt},
        {R"(i"d = 'thr-1')", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const auto reply = snapshot({{"where", c.where}});
        ASSERT_TRUE(reply);
        if (!c.ids) {
            EXPECT_EQ(reply->status, 400);
            EXPECT_EQ(ordered_json::parse(reply->body)["message"], "Unsupported where clause");
            continue;
        }
        ASSERT_EQ(reply->status, 200) << reply->body;
        EXPECT_EQ(rowsOf(reply->body).ids, *c.ids);
    }
}

// A shape's handle names what it selects, however its names were written.
TEST_F(ShapeQueryTest, QuotedAndBareNamesMakeTheSameShape)
{
    const auto bare = snapshot({{"columns", "id,subject"}, {"where", "id = 'thr-1'"}});
    const auto quoted = snapshot({{"columns", R"("id","subject")"}, {"where", R"("id" = 'thr-1')"}});
    ASSERT_TRUE(bare && quoted);
    // Both statuses are checked before the handles, because a missing header reads as an empty
    // string and two refusals would then compare equal.
    ASSERT_EQ(bare->status, 200);
    ASSERT_EQ(quoted->status, 200);
    EXPECT_EQ(bare->get_header_value("electric-handle"), quoted->get_header_value("electric-handle"));
}

// A client behind the log learns of a row made since its offset as an insert, though the log keeps
// only the row's last change: an update would change nothing on a client that never had the row.
TEST_F(ShapeQueryTest, ARowMadeSinceTheOffsetArrivesAsAnInsert)
{
    // This page fixes the client's position: it holds thr-1 and thr-2, and the writes below come
    // after its offset.
    const auto first = snapshot({});
    ASSERT_TRUE(first);
    // thr-3 is written twice past the offset, so its last write alone would look like an update.
    // The client has never seen it and must get an insert with the final subject, while thr-1,
    // which it has, gets an update.
    server.shapeLog().upsert(queryUser, "Thread", {{"id", "thr-3"}, {"subject", "Offsite"}});
    server.shapeLog().upsert(queryUser, "Thread", {{"id", "thr-3"}, {"subject", "Offsite in May"}});
    server.shapeLog().upsert(queryUser, "Thread", {{"id", "thr-1"}, {"subject", "Budget 2025"}});

    const auto changes = client->Get("/api/electric/shape",
        httplib::Params{{"table", "Thread"}, {"offset", first->get_header_value("electric-offset")},
                        {"handle", first->get_header_value("electric-handle")}},
        {{"Authorization", std::string("Bearer ") + queryToken}});
    ASSERT_TRUE(changes);
    ASSERT_EQ(changes->status, 200);
    // Keyed by id, so the order in which the messages arrive does not matter.
    std::map<std::string, std::pair<std::string, std::string>> operations;
    for (const auto& message : ordered_json::parse(changes->body)) {
        if (message.contains("value"))
            operations[message["value"]["id"]] = {message["headers"]["operation"], message["value"]["subject"]};
    }
    EXPECT_EQ(operations, (std::map<std::string, std::pair<std::string, std::string>>{
                              {"thr-1", {"update", "Budget 2025"}}, {"thr-3", {"insert", "Offsite in May"}}}));
}

// Standard clients refuse a non-live page without the schema of the shape's columns; live pages
// carry none.
TEST_F(ShapeQueryTest, EveryNonLivePageNamesItsColumnsAndTheirTypes)
{
    const auto& allColumns = keldra::devserver::ShapeLog::columnsOf("Thread");
    struct Case {
        const char* name;
        // Sent with the first page and again with the live request, so that both ask for the same
        // shape.
        httplib::Params query;
        std::vector<std::string> columns;
    } cases[] = {
        {"every column", {}, allColumns},
        {"chosen columns", {{"columns", R"(id,"subject")"}}, {"id", "subject"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = snapshot(c.query);
        ASSERT_TRUE(page);
        ASSERT_EQ(page->status, 200);
        ASSERT_TRUE(page->has_header("electric-schema"));
        const auto schema = ordered_json::parse(page->get_header_value("electric-schema"));
        std::vector<std::string> named;
        // ordered_json keeps the order of the document, so comparing `named` as a vector checks
        // the order of the columns as well as their names.
        for (const auto& [column, type] : schema.items()) {
            named.push_back(column);
            EXPECT_EQ(type["type"], "text") << column;
        }
        EXPECT_EQ(named, c.columns);
        // The id is the row's key, so its entry says more than the type: it is not null and has
        // index 0 in the primary key.
        EXPECT_EQ(schema["id"], (ordered_json{{"type", "text"}, {"not_null", true}, {"pk_index", 0}}));

        // Gives the live request a change past the page's offset to answer with; otherwise it
        // would have to wait for one. The case's name makes the id differ from case to case.
        server.shapeLog().upsert(queryUser, "Thread", {{"id", std::string("thr-") + c.name}});
        httplib::Params live{{"table", "Thread"}, {"live", "true"},
                             {"offset", page->get_header_value("electric-offset")},
                             {"handle", page->get_header_value("electric-handle")}};
        // The handle belongs to the page's selection, so the live request repeats the same
        // columns.
        live.insert(c.query.begin(), c.query.end());
        const auto change = client->Get("/api/electric/shape", live, {{"Authorization", std::string("Bearer ") + queryToken}});
        ASSERT_TRUE(change);
        ASSERT_EQ(change->status, 200);
        EXPECT_FALSE(change->has_header("electric-schema"));
    }
}

} // namespace
