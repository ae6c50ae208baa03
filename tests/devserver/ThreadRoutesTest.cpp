/*
 * Drives the routes behind the Home list and the Thread screen over HTTP: archiving, speech,
 * digest, mail, drafts and work links. Tests send requests through the fixture's helpers, check
 * the reply and, where a route changes an item, read the matching ShapeLog row to see that sync
 * would carry the change. The fixture adds a second account, starts the server and seeds only the
 * demo account, so tests can rely on fixed ids and check what the other account is refused. Hooks
 * on the server script speech, digest, clock and new mail before the request that should show
 * them.
 */
#include "devserver/DevServer.h"
#include "devserver/ShapeLog.h"
#include "devserver/Store.h"

#include <SQLiteCpp/Database.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

#include <functional>

using keldra::devserver::DevServer;
using keldra::devserver::ShapeLog;
using nlohmann::ordered_json;

namespace {

constexpr const char* token = "threads-token";
constexpr const char* user = "demo-user";
// Ends in a slash so that an id can follow directly. It is a plain char pointer, so callers wrap
// it in std::string before adding to it.
constexpr const char* threadsPath = "/api/private/mobile/threads/";

// The Home list's routes of the stand-in over HTTP on 127.0.0.1, with the demo account seeded.
class HomeListRoutesTest : public ::testing::Test {
protected:
    // Seeding covers `user` alone. The second account has a valid token but no items, so a test
    // can tell "not yours" from "not signed in".
    HomeListRoutesTest()
    {
        // The Store is a temporary that is gone at the end of this statement, so the row is
        // written before the server opens the same directory. The insert relies on Store having
        // made the users table.
        keldra::devserver::Store(dataDir.path().toStdString()).withDatabase([](SQLite::Database& db) {
            db.exec("INSERT INTO users (id, name) VALUES ('other-user', 'Other User')");
        });
        server = std::make_unique<DevServer>(DevServer::Options{dataDir.path().toStdString()});
        server->start();
        server->acceptToken(token, user);
        server->acceptToken("other-token", "other-user");
        server->seedDemoShapes(user);
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        client->set_read_timeout(std::chrono::seconds(20));
    }

    static httplib::Headers authorised(const std::string& bearer = token)
    {
        return {{"Authorization", "Bearer " + bearer}};
    }

    // For calls whose body does not matter: methods that carry one send an empty object.
    httplib::Result send(const std::string& method, const std::string& path, const std::string& bearer = token)
    {
        return sendBody(method, path, "{}", bearer);
    }

    // Chooses the client call by method name, and a name it does not know goes out as a GET.
    // DELETE and GET ignore `body`.
    httplib::Result sendBody(
        const std::string& method, const std::string& path, const std::string& body, const std::string& bearer = token)
    {
        // Only DELETE and POST send this copy, the one that may gain a request id; the work calls
        // in these tests use just those two methods. The other methods build plain authorised
        // headers.
        httplib::Headers headers = authorised(bearer);
        // The work API takes only calls that name themselves.
        if (path.find("/cli/v1/work/") != std::string::npos)
            headers.emplace("x-request-id", "0b5f6e0e-3c1d-4f7a-9a53-2f0d8f5b4c11");
        if (method == "DELETE")
            return client->Delete(path, headers);
        if (method == "POST")
            return client->Post(path, headers, body, "application/json");
        if (method == "PUT")
            return client->Put(path, authorised(bearer), body, "application/json");
        if (method == "PATCH")
            return client->Patch(path, authorised(bearer), body, "application/json");
        return client->Get(path, authorised(bearer));
    }

    // The reply's JSON after checking its status.
    ordered_json answer(const std::string& method, const std::string& path, int status = 200,
        const std::string& body = "{}")
    {
        // Asks as the demo account; a test that needs the other one calls `sendBody` itself.
        const auto reply = sendBody(method, path, body);
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns one. The early return below then guards the dereference.
        EXPECT_TRUE(reply) << method << " " << path;
        if (!reply)
            return nullptr;
        EXPECT_EQ(reply->status, status) << method << " " << path << ": " << reply->body;
        // With exceptions turned off, a body that is not JSON becomes a discarded value instead of
        // throwing, so refusals with any body can go through here.
        return ordered_json::parse(reply->body, nullptr, false);
    }

    // Reads the current row from the start of the log; nullopt means that the shape has no such
    // row. One result is enough because the id selects a single row.
    std::optional<ShapeLog::Row> row(const std::string& table, const std::string& id)
    {
        const auto rows = server->shapeLog().read(ShapeLog::Query{user, table, std::pair{std::string("id"), id}, {}}, -1, 1);
        if (rows.operations.empty())
            return std::nullopt;
        return rows.operations.front().value;
    }

    std::optional<ShapeLog::Row> threadRow(const std::string& id)
    {
        const auto rows = server->shapeLog().read(ShapeLog::Query{user, "Thread", std::pair{std::string("id"), id}, {}}, -1, 1);
        if (rows.operations.empty())
            return std::nullopt;
        return rows.operations.front().value;
    }

    // Asks the route and not the log, so that a test can compare the archive list with the
    // mirrored deletedAt.
    std::vector<std::string> archivedIds()
    {
        const auto reply = send("GET", std::string(threadsPath) + "archived");
        std::vector<std::string> ids;
        for (const auto& item : ordered_json::parse(reply->body))
            ids.push_back(item["id"].get<std::string>());
        return ids;
    }

    // Members are destroyed in reverse order: the client, then the server, then the directory the
    // server works in.
    QTemporaryDir dataDir;
    // Held by pointer because the constructor must add the second account before the server is
    // created.
    std::unique_ptr<DevServer> server;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(HomeListRoutesTest, ArchiveTakesOneEncodedSegmentAndMirrorsDeletedAtIntoTheShapeRow)
{
    struct Case {
        const char* name;
        std::string path;
        std::string bearer;
        int status;
        // The decoded id to look for in the log and the archive list; nullopt marks a request that
        // must change nothing.
        std::optional<std::string> archivedId;
    };
    // Each encoded id is decoded once and looked up whole: thr-seed%2Fslash finds thr-seed/slash.
    // The traversal case decodes to x/../../assets/asset-seed-0000, which is no Thread's id, so it
    // answers 404.
    const std::vector<Case> cases{
        {"plain id", std::string(threadsPath) + "thr-seed-0010", token, 200, "thr-seed-0010"},
        {"id holding a slash", std::string(threadsPath) + "thr-seed%2Fslash", token, 200, "thr-seed/slash"},
        {"unknown id", std::string(threadsPath) + "thr-missing", token, 404, std::nullopt},
        {"someone else's Thread", std::string(threadsPath) + "thr-seed-0011", "other-token", 404, std::nullopt},
        // A raw traversal never reaches the asset it names.
        {"traversal", std::string(threadsPath) + "x%2F..%2F..%2Fassets%2Fasset-seed-0000", token, 404, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t before = server->shapeLog().lastSeenLsn();
        const auto reply = send("DELETE", c.path, c.bearer);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        if (!c.archivedId) {
            // A refused request must not write anything, in any table.
            EXPECT_EQ(server->shapeLog().lastSeenLsn(), before);
            continue;
        }
        EXPECT_EQ(ordered_json::parse(reply->body), (ordered_json{{"success", true}}));
        const auto row = threadRow(*c.archivedId);
        ASSERT_TRUE(row);
        ASSERT_TRUE(row->at("deletedAt").has_value());
        const auto archived = archivedIds();
        EXPECT_NE(std::find(archived.begin(), archived.end(), *c.archivedId), archived.end());
    }
    // The other account asked to archive this Thread above, and its owner's row must still be
    // unmarked.
    EXPECT_FALSE(threadRow("thr-seed-0011")->at("deletedAt").has_value());

    // Restoring clears the mirrored mark again.
    ASSERT_EQ(send("POST", std::string(threadsPath) + "thr-seed-0010/restore")->status, 200);
    // The column stays in the row and becomes null, so `at` still finds it.
    EXPECT_FALSE(threadRow("thr-seed-0010")->at("deletedAt").has_value());
}

TEST_F(HomeListRoutesTest, SeedCarriesTheHomeListsUncommonCases)
{
    // The seed archives one Thread, and the route and the shape row must agree on it.
    const auto archived = archivedIds();
    ASSERT_EQ(archived.size(), 1u);
    EXPECT_TRUE(threadRow(archived.front())->at("deletedAt").has_value());

    EXPECT_EQ(threadRow("thr-seed-0001")->at("icon"), "no.such.symbol");
    // The data column holds JSON as text, so it is parsed before its fields can be read.
    const auto shown = ordered_json::parse(threadRow("thr-seed-0002")->at("data").value());
    EXPECT_TRUE(shown["currentStatus"]["headline"].is_string());
    EXPECT_FALSE(shown.contains("statusDismissal"));
    const auto dismissed = ordered_json::parse(threadRow("thr-seed-0003")->at("data").value());
    // A dismissal repeats the status that it hides: thr-seed-0003 holds both, thr-seed-0002 only
    // the status.
    EXPECT_EQ(dismissed["statusDismissal"], dismissed["currentStatus"]);

    const auto workspaceId = threadRow("thr-seed-0004")->at("workspaceId");
    ASSERT_TRUE(workspaceId);
    // The workspace that the Thread names must itself be a synced row, or a client could not show
    // its name.
    const auto workspaces = server->shapeLog().read(ShapeLog::Query{user, "Workspace", std::pair{std::string("id"), *workspaceId}, {}}, -1, 1);
    EXPECT_EQ(workspaces.operations.size(), 1u);
    const auto detail = ordered_json::parse(send("GET", std::string(threadsPath) + "thr-seed-0004")->body);
    EXPECT_EQ(detail["workspaceId"], *workspaceId);

    // Drafts per Thread: open ones count, a sent one does not.
    std::map<std::string, std::pair<int, int>> drafts; // open, sent
    for (const auto& op : server->shapeLog().read(ShapeLog::Query{user, "Asset", std::nullopt, {}}, -1, 1000).operations) {
        // An Asset row may belong to no Thread; its threadId is then null and it is not counted.
        const auto& thread = op.value.at("threadId");
        if (!thread)
            continue;
        // A Thread's first draft creates its pair at zero. Any state other than "sent" counts as
        // open here, so thr-seed-0000 ends at (2, 0) and thr-seed-0002 at (0, 1).
        auto& counts = drafts[*thread];
        (op.value.at("draftState") == "sent" ? counts.second : counts.first) += 1;
    }
    EXPECT_EQ(drafts["thr-seed-0000"], std::pair(2, 0));
    EXPECT_EQ(drafts["thr-seed-0002"], std::pair(0, 1));
}

TEST_F(HomeListRoutesTest, NextMeetingsAndIconLabellingAnswerInTheirRecordsShape)
{
    const auto meetings = ordered_json::parse(send("GET", std::string(threadsPath) + "next-meetings")->body)["meetings"];
    ASSERT_EQ(meetings.size(), 2u);
    for (const auto& [id, meeting] : meetings.items()) {
        SCOPED_TRACE(id);
        for (const char* key : {"seriesId", "eventId", "providerId", "calendarId", "title", "start", "end"})
            EXPECT_TRUE(meeting[key].is_string()) << key;
        // The times are compared as text, which follows their order in time when both are written
        // in the same ISO form.
        EXPECT_LT(meeting["start"].get<std::string>(), meeting["end"].get<std::string>());
    }
    EXPECT_TRUE(ordered_json::parse(send("GET", std::string(threadsPath) + "next-meetings", "other-token")->body)["meetings"].empty());

    // The first call labels whatever lacks an icon label and leaves nothing over, so the same call
    // made again has nothing to label.
    const auto first = ordered_json::parse(send("POST", std::string(threadsPath) + "icons")->body);
    EXPECT_GT(first["labeled"].get<std::int64_t>(), 0);
    EXPECT_EQ(first["remaining"], 0);
    EXPECT_EQ(ordered_json::parse(send("POST", std::string(threadsPath) + "icons")->body)["labeled"], 0);
    // The server records requests by method and path, and the second call counts although it
    // changed nothing.
    EXPECT_EQ(server->requests("POST", std::string(threadsPath) + "icons").size(), 2u);
}

// The workspace menu of a row lists what sync holds: the workspaces route answers from the same rows.
TEST_F(HomeListRoutesTest, WorkspacesAnswerTheSyncedWorkspaceRows)
{
    // The seed gives the demo account two workspaces, and the checks below rely on their order in
    // the reply.
    const auto items = ordered_json::parse(send("GET", "/api/private/mobile/workspaces")->body)["items"];
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["id"], "ws-seed-1");
    EXPECT_EQ(items[0]["name"], "Product launch");
    EXPECT_EQ(items[0]["isFavorite"], false);
    EXPECT_EQ(items[1]["name"], "Hiring");
    EXPECT_TRUE(ordered_json::parse(send("GET", "/api/private/mobile/workspaces", "other-token")->body)["items"].empty());
}

// Asks for a render, reads the status until it leaves pending (or three times), then fetches the
// audio address when one is given.
TEST_F(HomeListRoutesTest, SpeechRendersEndAsScriptedAndReadyOnesServeTheirAudio)
{
    using keldra::devserver::SpeechOutcome;
    struct Case {
        const char* name;
        std::string threadId;
        // Nullopt leaves the Thread unscripted, and its render then ends ready.
        std::optional<SpeechOutcome> script;
        std::string status;
        // The status of fetching the audio, or nullopt when the render must not give an address at
        // all.
        std::optional<int> audioStatus;
    };
    // Ready says only that an address is given. The missingAudio script ends ready but its address
    // answers 404, and garbageAudio answers 200 with bytes that are not the tone. The endless
    // script is still pending after the last read.
    const std::vector<Case> cases{
        {"ready", "thr-seed-0020", std::nullopt, "ready", 200},
        {"id holding a slash", "thr-seed/slash", std::nullopt, "ready", 200},
        {"failed", "thr-seed-0021", SpeechOutcome::failed, "failed", std::nullopt},
        {"endless", "thr-seed-0022", SpeechOutcome::endless, "pending", std::nullopt},
        {"missing audio", "thr-seed-0023", SpeechOutcome::missingAudio, "ready", 404},
        {"garbage audio", "thr-seed-0024", SpeechOutcome::garbageAudio, "ready", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script has to be in place before the POST that asks for the render.
        if (c.script)
            server->scriptSpeech(c.threadId, *c.script);
        // Only the first slash is replaced, which is enough for the ids in these cases.
        std::string encoded = c.threadId;
        if (const auto slash = encoded.find('/'); slash != std::string::npos)
            encoded.replace(slash, 1, "%2F");
        const std::string speechPath = std::string(threadsPath) + encoded + "/tts";
        const auto asked = ordered_json::parse(send("POST", speechPath)->body);
        EXPECT_EQ(asked["status"], "pending");
        EXPECT_FALSE(asked.contains("url"));
        ordered_json status;
        // All three reads are made whatever they answer, and the last one is checked.
        for (int read = 0; read < 3; ++read)
            status = ordered_json::parse(send("GET", speechPath)->body);
        EXPECT_EQ(status["status"], c.status);
        EXPECT_EQ(threadRow(c.threadId)->at("ttsStatus"), c.status);
        ASSERT_EQ(status.contains("url"), c.audioStatus.has_value());
        if (!c.audioStatus)
            continue;
        const std::string url = status["url"].get<std::string>();
        // The address is absolute, while the client takes a path on its own host, so the scheme,
        // host and port are checked and then cut off.
        const std::string base = "http://127.0.0.1:" + std::to_string(server->port());
        ASSERT_EQ(url.substr(0, base.size()), base);
        // Fetched without an Authorization header: the address alone has to be enough for a
        // player.
        const auto audio = client->Get(url.substr(base.size()));
        ASSERT_TRUE(audio);
        EXPECT_EQ(audio->status, *c.audioStatus);
        const bool isTone = audio->body == keldra::devserver::speechTone();
        // The tone is expected only from an unscripted render that serves audio; garbageAudio also
        // answers 200, so the status alone would not tell them apart.
        EXPECT_EQ(isTone, c.audioStatus == 200 && !c.script);
    }
    // A WAV file has "RIFF" in its first four bytes and "WAVE" at byte 8, after the four-byte
    // size.
    EXPECT_EQ(keldra::devserver::speechTone().substr(0, 4), "RIFF");
    EXPECT_EQ(keldra::devserver::speechTone().substr(8, 4), "WAVE");
}

// The current day is the day of the server's instant in the account's digest zone; a script takes
// the digest away with its reason or signs its parts' addresses.
TEST_F(HomeListRoutesTest, DigestFollowsItsZoneAndScript)
{
    // 11:30 UTC on 2024-03-05 is already the 6th in Apia.
    server->setCalendarNow(std::chrono::sys_days{std::chrono::year{2024} / 3 / 5} + std::chrono::minutes(11 * 60 + 30));
    // Asks the server again on each call, so that the second call sees the changed zone.
    const auto today = [&] {
        return ordered_json::parse(send("GET", "/api/private/cli/v1/digest")->body)["data"]["digest"]["localDate"];
    };
    EXPECT_EQ(today(), "2024-03-05");
    ASSERT_EQ(sendBody("PATCH", "/api/private/cli/v1/digest/settings", R"({"timeZone":"Pacific/Apia"})")->status, 200);
    // Apia is 13 hours ahead of UTC, so 11:30 becomes 00:30 on the next day. The clock has not
    // moved between the two calls; only the zone has.
    EXPECT_EQ(today(), "2024-03-06");

    server->scriptDigest({.missingReason = "no_digest_day"});
    // A day without a digest is still a normal reply: the digest is null and the reason stands
    // beside it.
    const auto none = ordered_json::parse(send("GET", "/api/private/cli/v1/digest")->body)["data"];
    EXPECT_TRUE(none["digest"].is_null());
    EXPECT_EQ(none["reason"], "no_digest_day");

    // This script replaces the one before it, so the digest is back although nothing clears the
    // missing reason.
    server->scriptDigest({.audio = keldra::devserver::DigestAudio::signedParts});
    const auto digest = ordered_json::parse(send("GET", "/api/private/cli/v1/digest")->body)["data"]["digest"];
    const std::string url = digest["audio"]["parts"][0]["url"].get<std::string>();
    const std::string base = "http://127.0.0.1:" + std::to_string(server->port());
    const std::string target = url.substr(base.size());
    ASSERT_NE(target.find("?sig="), std::string::npos);
    // No bearer is sent here; the signature in the query is what opens the part.
    EXPECT_EQ(client->Get(target)->body, keldra::devserver::speechTone());
    // Cutting the query off leaves the bare path, which answers 404 like an address that does not
    // exist.
    EXPECT_EQ(client->Get(target.substr(0, target.find('?')))->status, 404);
    // The last character changed to one it is not, so the signature no longer matches.
    const char wrong = target.back() == '0' ? '1' : '0';
    EXPECT_EQ(client->Get(target.substr(0, target.size() - 1) + wrong)->status, 404);
}

TEST_F(HomeListRoutesTest, DigestAnswersPerDayInsideItsDataEnvelope)
{
    struct Case {
        const char* name;
        std::string query;
        int status;
        bool hasDigest;
    };
    // A day that has no digest yet is not an error: it answers 200 with a null digest and a
    // reason. Only text that is not a date gets 400.
    const std::vector<Case> cases{
        {"today", "", 200, true},
        {"a past day", "?date=2025-01-03", 200, true},
        {"a day ahead", "?date=2999-01-01", 200, false},
        {"not a day", "?date=yesterday", 400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = send("GET", "/api/private/cli/v1/digest" + c.query);
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, c.status);
        if (c.status != 200)
            continue;
        const auto data = ordered_json::parse(reply->body)["data"];
        ASSERT_EQ(!data["digest"].is_null(), c.hasDigest);
        if (!c.hasDigest) {
            EXPECT_TRUE(data["reason"].is_string());
            continue;
        }
        const auto& digest = data["digest"];
        // Of the cases that reach this point, only the past day has a query, so the date can be
        // fixed. The date of "today" depends on the clock.
        if (!c.query.empty()) {
            EXPECT_EQ(digest["localDate"], "2025-01-03");
        }
        const auto& owed = digest["sections"]["owed"];
        ASSERT_EQ(owed.size(), 1u);
        // rfind with start position 0 can match only at the beginning, so this checks the prefix.
        EXPECT_EQ(owed[0]["threadRef"].get<std::string>().rfind("thread:", 0), 0u);
        const auto& parts = digest["audio"]["parts"];
        ASSERT_FALSE(parts.empty());
        const std::string base = "http://127.0.0.1:" + std::to_string(server->port());
        const std::string url = parts[0]["url"].get<std::string>();
        ASSERT_EQ(url.substr(0, base.size()), base);
        EXPECT_EQ(client->Get(url.substr(base.size()))->body, keldra::devserver::speechTone());
    }
}

// The Thread screen's routes: each answers in its record's shape, ids travel as one encoded
// segment, and unknown items answer 404.
TEST_F(HomeListRoutesTest, ThreadScreenRoutesAnswerWithTheirStatusAndShape)
{
    const std::string seed = std::string(threadsPath) + "thr-seed-0010";
    // Well formed in every part except that the Thread does not exist, so it must get 404 and not
    // 400.
    const std::string linkBody
        = R"({"threadId":"thr-missing","item":{"key":"k","title":"t","source":"checklist","revision":"r1"}})";
    // Both arguments are pasted in as raw JSON. `direction` brings its own quotes or is null, and
    // `detail` is either empty or a whole member with its trailing comma, so `signalBody("null",
    // R"("detail":null,)")` gives a valid object.
    const auto signalBody = [](const std::string& direction, const std::string& detail) {
        return R"({"itemRef":"ev-demo-2","direction":)" + direction
            + R"(,"targetKind":"timeline-event","targetRef":"ev-demo-2",)" + detail + R"("operationId":"op"})";
    };
    struct Case {
        const char* name;
        std::string method;
        std::string path;
        std::string body;
        int status;
        // Runs on the parsed reply of every case, refusals included, so it must be callable;
        // `none` fills the place where the status says enough.
        std::function<void(const ordered_json&)> check;
    };
    const auto none = [](const ordered_json&) {};
    // The statuses follow a pattern: 404 for an item that is not there, 409 for a suggestion that
    // is gone and 400 for a body that lacks or misuses a field. An unknown e-mail is the
    // exception: it answers 200 with the state "unavailable" and a reason. A signal must name its
    // detail key even when the value is null, and its reply leaves out a null direction and
    // detail.
    const std::vector<Case> cases{
        {"detail", "GET", seed, "", 200,
            [](const ordered_json& j) {
                EXPECT_EQ(j["id"], "thr-seed-0010");
                EXPECT_EQ(j["subject"], "Quarterly planning #11");
                EXPECT_EQ(j["summary"], "Notes and next steps for Quarterly planning.");
            }},
        {"detail of an id holding a slash", "GET", std::string(threadsPath) + "thr-seed%2Fslash", "", 200,
            [](const ordered_json& j) { EXPECT_EQ(j["id"], "thr-seed/slash"); }},
        {"detail of an unknown id", "GET", std::string(threadsPath) + "thr-missing", "", 404, none},
        {"refresh state before any refresh", "GET", seed + "/status/refresh", "", 200,
            [](const ordered_json& j) { EXPECT_EQ(j, (ordered_json{{"running", false}})); }},
        {"refresh state of an unknown id", "GET", std::string(threadsPath) + "thr-missing/status/refresh", "", 404, none},
        {"show the status of an unknown id", "DELETE", std::string(threadsPath) + "thr-missing/status/dismiss", "", 404, none},
        {"capabilities", "GET", "/api/private/mobile/actions/capabilities", "", 200,
            [](const ordered_json& j) {
                ASSERT_FALSE(j["capabilities"].empty());
                for (const auto& capability : j["capabilities"])
                    EXPECT_TRUE(capability["id"].is_string() && capability["availability"].is_string());
            }},
        {"a Thread's e-mail", "GET", "/api/private/mobile/emails/google/18c2f0a9b7d4e2a0", "", 200,
            [](const ordered_json& j) {
                EXPECT_EQ(j["state"], "ok");
                EXPECT_EQ(j["detail"]["ref"]["messageId"], "18c2f0a9b7d4e2a0");
                EXPECT_TRUE(j["detail"]["body"].is_string());
            }},
        {"an unknown e-mail", "GET", "/api/private/mobile/emails/google/a%2Fb", "", 200,
            [](const ordered_json& j) {
                EXPECT_EQ(j["state"], "unavailable");
                EXPECT_EQ(j["reason"], "not_found");
                EXPECT_EQ(j["ref"]["messageId"], "a/b");
            }},
        {"a suggestion opening a new task", "POST", seed + "/recommended-actions/ra-demo-2/open", "{}", 200,
            [](const ordered_json& j) { EXPECT_EQ(j["taskId"], "task-demo-2"); }},
        {"a gone suggestion", "POST", seed + "/recommended-actions/ra-demo-gone/open", "{}", 409,
            [](const ordered_json& j) { EXPECT_TRUE(j["message"].is_string()); }},
        {"an unknown suggestion", "POST", seed + "/recommended-actions/ra-missing/open", "{}", 404, none},
        {"archiving an unknown draft", "POST", "/api/private/mobile/assets/asset-missing/archive", "{}", 404, none},
        {"trashing an unknown asset", "DELETE", "/api/private/mobile/assets/asset-missing", "", 404, none},
        {"linking work to an unknown Thread", "POST", "/api/private/cli/v1/work/link", linkBody, 404, none},
        {"linking work of an unknown source", "POST", "/api/private/cli/v1/work/link",
         R"({"threadId":"thr-seed-0010","item":{"key":"k","title":"t","source":"zip","revision":"r1"}})", 400, none},
        {"linking work without a revision", "POST", "/api/private/cli/v1/work/link",
         R"({"threadId":"thr-seed-0010","item":{"key":"k","title":"t","source":"checklist"}})", 400, none},
        {"a sync without its date", "POST", "/api/private/cli/v1/work/sync", R"({"items":[]})", 400, none},
        {"linking work without an item", "POST", "/api/private/cli/v1/work/link", R"({"threadId":"thr-seed-0010"})",
            400, none},
        {"unlinking unknown work", "DELETE", "/api/private/cli/v1/work/items/work-missing/link", "", 404, none},
        {"a signal without a thumb", "PUT", seed + "/signal", signalBody("null", R"("detail":null,)"), 200,
            [](const ordered_json& j) {
                EXPECT_EQ(j, ordered_json::parse(
                    R"({"signal":{"itemRef":"ev-demo-2","targetKind":"timeline-event","targetRef":"ev-demo-2"}})"));
            }},
        {"a signal with an unknown thumb", "PUT", seed + "/signal", signalBody(R"("sideways")", R"("detail":null,)"),
            400, none},
        {"a signal without its detail key", "PUT", seed + "/signal", signalBody(R"("up")", ""), 400, none},
        {"a signal on an unknown Thread", "PUT", std::string(threadsPath) + "thr-missing/signal",
            signalBody(R"("up")", R"("detail":"ok",)"), 404, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken per case, because earlier cases that succeed may have moved the number.
        const std::int64_t before = server->shapeLog().lastSeenLsn();
        const ordered_json reply = answer(c.method, c.path, c.status, c.body);
        c.check(reply);
        if (c.status != 200) {
            // Refusals must leave the log alone, whatever table the route would have written.
            EXPECT_EQ(server->shapeLog().lastSeenLsn(), before);
        }
    }
}

TEST_F(HomeListRoutesTest, StatusHidesShowsAndRefreshesRunningForOneRead)
{
    const std::string path = std::string(threadsPath) + "thr-seed-0012";
    // Dismissing keeps the status in the detail and only marks it, so the DELETE below can show it
    // again.
    answer("POST", path + "/status/dismiss");
    EXPECT_EQ(answer("GET", path)["currentStatus"]["dismissed"], true);
    EXPECT_EQ(answer("DELETE", path + "/status/dismiss"), (ordered_json{{"success", true}}));
    EXPECT_EQ(answer("GET", path)["currentStatus"]["dismissed"], false);

    EXPECT_EQ(answer("POST", path + "/status/refresh")["queued"], true);
    // The first read reports the refresh as running and also ends it, so these two lines depend on
    // their order and on no other read coming between them.
    EXPECT_EQ(answer("GET", path + "/status/refresh")["running"], true);
    EXPECT_EQ(answer("GET", path + "/status/refresh")["running"], false);
}

// New mail arrives through the test hook; the Thread's detail, its e-mail and the new-mail count of
// its shape row follow every change.
TEST_F(HomeListRoutesTest, NewMailReachesTheDetailTheMailboxAndTheShapeRow)
{
    const std::string id = "thr-seed-0001";
    const std::string path = std::string(threadsPath) + id;
    // Reads the row afresh on each call. The count is a column like the others, so it is compared
    // as text.
    const auto newCount = [&] { return row("Thread", id)->at("newEmailCount"); };
    EXPECT_EQ(newCount(), "0");
    // This Thread is seeded with one new message, which shows that the zero above is not the same
    // for all rows.
    EXPECT_EQ(row("Thread", "thr-seed-0000")->at("newEmailCount"), "1");
    // An unknown Thread gives an empty result and no message id.
    EXPECT_FALSE(server->addThreadMail("thr-missing", "Re: x", "y"));

    const auto messageId = server->addThreadMail(id, "Re: Pricing", "New numbers attached.");
    ASSERT_TRUE(messageId);
    EXPECT_EQ(newCount(), "1");
    // Plain `auto` copies the array. The reply is a temporary, so a reference into it would not
    // outlive this line.
    const auto messages = answer("GET", path)["incomingMessages"];
    const auto added = std::find_if(messages.begin(), messages.end(), [&](const auto& m) { return m["id"] == *messageId; });
    ASSERT_NE(added, messages.end());
    EXPECT_EQ((*added)["state"], "new");
    // A message has two ids: the incoming routes take its own `id`, while the mailbox route takes
    // `gmailMessageId`.
    const auto mail = answer("GET", "/api/private/mobile/emails/google/" + (*added)["gmailMessageId"].get<std::string>());
    EXPECT_EQ(mail["detail"]["body"], "New numbers attached.");

    answer("POST", path + "/incoming/" + *messageId + "/seen");
    // Seeing a message lowers the count but keeps it in the Thread; dismissing it below takes it
    // out of the detail.
    EXPECT_EQ(newCount(), "0");
    answer("POST", path + "/incoming/" + *messageId + "/dismiss");
    const auto after = answer("GET", path)["incomingMessages"];
    EXPECT_TRUE(std::none_of(after.begin(), after.end(), [&](const auto& m) { return m["id"] == *messageId; }));
    answer("POST", path + "/incoming/" + *messageId + "/restore");
    // A restored message counts as new again, although it had been seen before it was dismissed.
    EXPECT_EQ(newCount(), "1");
}

TEST_F(HomeListRoutesTest, DraftArchiveMoveBackAndTrashReachTheAssetRow)
{
    const std::string id = "asset-demo-email";
    const std::string path = "/api/private/mobile/assets/" + id;
    ASSERT_EQ(row("Asset", id)->at("threadId"), "thr-seed-0000");
    // Another account's draft answers 404, as if it did not exist.
    EXPECT_EQ(sendBody("POST", path + "/archive", "{}", "other-token")->status, 404);
    answer("POST", path + "/archive");
    EXPECT_EQ(row("Asset", id)->at("draftState"), "archived");
    // DELETE on the archive path moves the draft back, and a null draftState is the open state.
    // DELETE on the asset itself, below, puts it in the trash.
    answer("DELETE", path + "/archive");
    EXPECT_EQ(row("Asset", id)->at("draftState"), std::nullopt);
    answer("DELETE", path);
    // A trashed draft keeps its row and gains deletedAt, which is how a syncing client learns of
    // it.
    EXPECT_TRUE(row("Asset", id)->at("deletedAt").has_value());
    // Once trashed, the draft can no longer be archived or have its mark dismissed.
    answer("POST", path + "/archive", 404);
    answer("POST", path + "/outdated/dismiss", 404);

    // A draft in every state is seeded; dismissing clears only the out-of-date mark.
    std::set<std::optional<std::string>> states;
    for (const auto& op : server->shapeLog().read(ShapeLog::Query{user, "Asset", std::nullopt, {}}, -1, 1000).operations)
        if (op.value.at("threadId"))
            states.insert(op.value.at("draftState"));
    // Nullopt is the open state, so it belongs in the set. Assets without a Thread were left out
    // above because they are not drafts of one.
    EXPECT_EQ(states, (std::set<std::optional<std::string>>{std::nullopt, "outdated", "sent", "sent_edited", "archived"}));
    const std::string outdated = "/api/private/mobile/assets/asset-seed-0000/outdated/dismiss";
    ASSERT_EQ(row("Asset", "asset-seed-0000")->at("draftState"), "outdated");
    EXPECT_TRUE(answer("POST", outdated)["outdated"]["dismissedAt"].is_string());
    EXPECT_EQ(row("Asset", "asset-seed-0000")->at("draftState"), std::nullopt);
    // Dismissing is accepted on a draft that is not out of date, but its state stays as it was.
    answer("POST", "/api/private/mobile/assets/asset-seed-0003/outdated/dismiss");
    EXPECT_EQ(row("Asset", "asset-seed-0003")->at("draftState"), "sent_edited");
}

TEST_F(HomeListRoutesTest, WorkLinksShowInTheDetailAndKeepTheirIdPerKey)
{
    // The id is encoded in a path but written plainly in a JSON body, as in `link` below.
    const std::string path = std::string(threadsPath) + "thr-seed%2Fslash";
    // Only the title varies between calls. The key is the same each time, so a second call names
    // the same item and must not make another.
    const auto link = [&](const std::string& title) {
        const ordered_json body{{"threadId", "thr-seed/slash"}, {"origin", "user"}, {"host", "other"},
            {"authorization", "user_requested"}, {"device", {{"id", "dev-1"}, {"label", "Laptop"}}},
            {"item", {{"key", "checklist:/home/u/tasks.md"}, {"source", "checklist"}, {"title", title},
                         {"state", "active"}, {"revision", "r1"}}}};
        return answer("POST", "/api/private/cli/v1/work/link", 200, body.dump())["data"]["item"];
    };
    const auto first = link("Launch tasks");
    EXPECT_EQ(first["link"]["threadId"], "thr-seed/slash");
    // Posted through the client directly, because `sendBody` would add the request id to a work
    // path.
    const auto unnamed = client->Post("/api/private/cli/v1/work/link", authorised(), R"({"threadId":"thr-seed/slash"})",
                                      "application/json");
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->status, 400) << "a call without its request id";
    // The linked item is a work-item row of the Thread, and the sync names it by its key.
    const auto mirrored = row("Asset", first["id"].get<std::string>());
    ASSERT_TRUE(mirrored);
    EXPECT_EQ(mirrored->at("assetType"), "work-item");
    // The first item uses the linked key and the second a key that nothing is linked to. The reply
    // keeps the order of the request and answers the unknown one with a null item.
    const ordered_json synced = answer("POST", "/api/private/cli/v1/work/sync", 200,
        R"({"localDate":"2026-12-20","items":[{"key":"checklist:/home/u/tasks.md","source":"checklist","title":"t",)"
        R"("revision":"r2","state":"shipped"},{"key":"gone","source":"checklist","title":"t","revision":"r1"}]})");
    EXPECT_EQ(synced["data"]["items"][0]["item"]["id"], first["id"]);
    EXPECT_TRUE(synced["data"]["items"][1]["item"].is_null());
    // The state sent by the sync must reach the row, whose workSummary is text and is simply
    // searched for it.
    EXPECT_NE(row("Asset", first["id"].get<std::string>())->at("workSummary")->find("shipped"), std::string::npos);
    const auto again = link("Launch tasks, renamed");
    // Linking the same key again renames the item and keeps its id, so addresses built from the
    // first id stay valid.
    EXPECT_EQ(again["id"], first["id"]);
    const auto linkedTitles = [&] {
        std::vector<std::string> titles;
        // Kept in a named variable because the loop walks a reference into it; looping over the
        // call's result directly would leave that reference dangling.
        const ordered_json detail = answer("GET", path);
        for (const auto& item : detail["work"]["linked"])
            titles.push_back(item["title"]);
        return titles;
    };
    // "Budget slides" is the item the seed linked, so it comes before the test's own.
    EXPECT_EQ(linkedTitles(), (std::vector<std::string>{"Budget slides", "Launch tasks, renamed"}));

    const std::string unlink = "/api/private/cli/v1/work/items/" + first["id"].get<std::string>() + "/link";
    EXPECT_EQ(sendBody("DELETE", unlink, "", "other-token")->status, 404);
    EXPECT_EQ(answer("DELETE", unlink)["data"]["item"]["link"], nullptr);
    EXPECT_EQ(linkedTitles(), (std::vector<std::string>{"Budget slides"}));
    // The link is already gone, so asking again answers 404 and not a second success.
    answer("DELETE", unlink, 404);

    // The seeded detail's own item unlinks too, once.
    const std::string seeded = "/api/private/cli/v1/work/items/work-demo-1/link";
    // The path uses the seeded item's fixed id, which stands for "Budget slides" in the list
    // above.
    EXPECT_EQ(answer("DELETE", seeded)["data"]["item"]["link"], nullptr);
    EXPECT_TRUE(linkedTitles().empty());
    answer("DELETE", seeded, 404);
}

// The items the Threads point at (their drafts, their action's task and transcript) are rows of the
// shape tables that the other routes serve, so each opens and its edits come back over sync.
TEST_F(HomeListRoutesTest, ThreadItemsOpenAndTheirEditsReachTheShapeRows)
{
    std::vector<std::string> drafts;
    for (const auto& op : server->shapeLog().read(ShapeLog::Query{user, "Asset", std::nullopt, {}}, -1, 1000).operations) {
        // Linked work is kept in the Asset table too, so work items are left out to count drafts
        // only.
        if (op.value.at("threadId") && op.value.at("assetType") != "work-item")
            drafts.push_back(op.id);
    }
    ASSERT_EQ(drafts.size(), 6u); // one in each state, and a second open one
    for (const std::string& id : drafts) {
        SCOPED_TRACE(id);
        // The call is the check: `answer` fails the test unless the asset opens with status 200.
        answer("GET", "/api/private/mobile/assets/" + id);
    }
    // The Thread's first action ties a task to a transcript. The lines below follow both ids into
    // their own tables and routes, and check that the task's row names the same transcript.
    const auto action = answer("GET", std::string(threadsPath) + "thr-seed-0000")["actions"][0];
    const std::string taskId = action["taskId"];
    const std::string transcriptId = action["transcriptId"];
    ASSERT_TRUE(row("Task", taskId));
    EXPECT_EQ(row("Task", taskId)->at("transcriptId"), transcriptId);
    ASSERT_TRUE(row("Transcript", transcriptId));
    answer("GET", "/api/private/mobile/memories/" + transcriptId);
    answer("GET", "/api/private/mobile/tasks/" + taskId + "/plan");

    answer("PUT", "/api/private/mobile/memories/" + transcriptId + "/title", 200, R"({"title":"Budget sync"})");
    // A new title goes into editedName, the column for the user's own name.
    EXPECT_EQ(row("Transcript", transcriptId)->at("editedName"), "Budget sync");
    answer("PUT", "/api/private/mobile/assets/" + drafts.front() + "/favorite", 200, R"({"isFavorite":true})");
    // The draft comes from the Threads' items, so a favourite set through the asset route must
    // come back on the row that sync delivers.
    EXPECT_EQ(row("Asset", drafts.front())->at("isFavorite"), "true");
}

} // namespace
