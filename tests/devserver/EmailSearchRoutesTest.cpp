/*
 * Sends e-mail searches over HTTP to a DevServer running inside the test and decodes the replies
 * with the program's own response type, so a mismatch between the two shows up here. The server is
 * switched between states while it runs, and the same two search bodies are repeated to see what
 * changes. One body searches by meaning and the other with a Gmail query.
 */
#include "api/models/EmailSearchResponse.h"
#include "core/JsonCoder.h"
#include "devserver/DevServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using keldra::EmailSearchResponse;
using keldra::devserver::DevServer;
using keldra::devserver::EmailSemanticIndex;
using nlohmann::ordered_json;

namespace {

class EmailSearchRoutesTest : public ::testing::Test {
protected:
    // The server must be started before the client is made, because the client needs the port it
    // listens on; the token ties the searches to demo-user.
    EmailSearchRoutesTest()
    {
        server.start();
        server.acceptToken("owner-token", "demo-user");
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
    }

    // The reply as the program reads it; its records are strict, so a reply they do not take fails.
    EmailSearchResponse search(const ordered_json& body)
    {
        const auto result = client->Post("/api/private/mobile/emails/search", {{"Authorization", "Bearer owner-token"}},
                                         body.dump(), "application/json");
        // This check does not stop the test, so when no answer came an empty object is decoded
        // below instead of reading a result that is not there.
        EXPECT_TRUE(result && result->status == 200);
        return keldra::json::parse(result ? QByteArray::fromStdString(result->body) : QByteArray("{}"))
            .get<EmailSearchResponse>();
    }

    // The account id must match in full, so counting "google" leaves out the mail of
    // "google/work".
    static std::size_t itemsOf(const EmailSearchResponse& response, const char* accountId)
    {
        return std::size_t(std::count_if(response.items.begin(), response.items.end(),
                                         [&](const auto& item) { return item.ref.accountId == QLatin1String(accountId); }));
    }

    // Declared before the server so that the directory outlives it; the client, declared last, is
    // closed first.
    QTemporaryDir dataDir;
    DevServer server{DevServer::Options{dataDir.path().toStdString()}};
    std::unique_ptr<httplib::Client> client;
};

// The limit of 100 is above the 45 messages both accounts can give for the Gmail query, so the
// counts below are not cut off by it.
const ordered_json meaning{{"mode", "semantic"}, {"semanticText", "offsite"}, {"limit", 100}};
const ordered_json gmail{{"mode", "native"}, {"gmailQuery", "subject:offsite"}, {"limit", 100}};

// While the meaning index is not ready, a meaning search finds nothing and names the state the
// program acts on, for the search and each account; Gmail search still answers.
TEST_F(EmailSearchRoutesTest, TheMeaningIndexStateIsTheOneTheProgramReads)
{
    struct Case {
        EmailSemanticIndex index;
        const char* state;
        bool finds;
    };
    const Case cases[] = {
        {EmailSemanticIndex::ready, "ok", true},
        {EmailSemanticIndex::noIndex, "no_index", false},
        {EmailSemanticIndex::unavailable, "unavailable", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        server.setEmailSemanticIndex(c.index);
        const EmailSearchResponse found = search(meaning);
        ASSERT_TRUE(found.semantic);
        EXPECT_EQ(found.semantic->state, QLatin1String(c.state));
        // A problem is given exactly when the index is not ready; with "ok" it has to be absent.
        EXPECT_EQ(found.semantic->problem.has_value(), !c.finds);
        EXPECT_EQ(found.items.empty(), !c.finds);
        ASSERT_EQ(found.accounts.size(), 2u);
        EXPECT_EQ(found.accounts[0].semanticState, QLatin1String(c.state));
        // All 30 come from the first account, as the second is not connected in this test.
        EXPECT_EQ(search(gmail).items.size(), 30u) << "Gmail search needs no index";
    }
}

// The second account asks to be connected again and none of its mail is found; connected, its
// mail is found beside the first account's and the page is whole.
TEST_F(EmailSearchRoutesTest, TheSecondAccountFindsItsMailOnlyOnceConnectedAgain)
{
    // Both kinds of search report the second account the same way, including its nativeState, even
    // when the search was by meaning.
    for (const ordered_json& body : {gmail, meaning}) {
        SCOPED_TRACE(body.dump());
        const EmailSearchResponse asking = search(body);
        ASSERT_EQ(asking.accounts.size(), 2u);
        const auto& second = asking.accounts[1];
        EXPECT_EQ(second.accountId, QLatin1String("google/work"));
        EXPECT_EQ(second.nativeState, QLatin1String("unavailable"));
        EXPECT_EQ(second.reconnect, true);
        EXPECT_EQ(second.retryable, false);
        EXPECT_EQ(asking.accounts[0].nativeState, QLatin1String("ok"));
        EXPECT_EQ(itemsOf(asking, "google/work"), 0u);
        EXPECT_EQ(itemsOf(asking, "google"), 30u);
        EXPECT_TRUE(asking.partial);
    }
    // Restricting the search to the unconnected account must give nothing, not fall back to the
    // first account's mail.
    ordered_json onlySecond = gmail;
    onlySecond["accountIds"] = {"google/work"};
    EXPECT_TRUE(search(onlySecond).items.empty());

    // Takes effect on the running server, so everything about the unconnected state has to be
    // checked before this call.
    server.setSecondMailAccountConnected(true);
    const EmailSearchResponse connected = search(gmail);
    EXPECT_EQ(connected.accounts[1].nativeState, QLatin1String("ok"));
    // Once connected the field is absent, which is not the same as false.
    EXPECT_EQ(connected.accounts[1].reconnect, std::nullopt);
    EXPECT_EQ(itemsOf(connected, "google/work"), 15u);
    EXPECT_EQ(itemsOf(connected, "google"), 30u);
    EXPECT_FALSE(connected.partial);
}

} // namespace
