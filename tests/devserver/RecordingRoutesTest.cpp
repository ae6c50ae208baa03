/*
 * Exercises the routes a recording relies on: the audio upload to storage, the calendar with its
 * link to a memory, and the download of speech model files. The tests talk to a running DevServer
 * over HTTP and check the results through its shape log, stored objects, request log and data
 * folder. An upload takes two steps, an announcement that returns a storage address and a PUT to
 * that address, which is held to what was announced. Calendar answers depend on the time set with
 * setCalendarNow, and scripted faults on the order of the requests.
 */
#include "devserver/Crypto.h"
#include "devserver/DevServer.h"
#include "devserver/ModelFileRoutes.h"
#include "devserver/ShapeLog.h"

#include <SQLiteCpp/Database.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using keldra::devserver::DevServer;
using keldra::devserver::Fault;
using keldra::devserver::ShapeLog;
using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

constexpr const char* memoryPath = "/api/private/mobile/memories/mem-demo-1";
constexpr const char* eventsPath = "/api/private/mobile/calendar/events";

// 2025-03-03T12:00:00Z
constexpr std::chrono::sys_seconds noon{std::chrono::sys_days{std::chrono::year{2025} / 3 / 3} + 12h};

// The stand-in's routes that a recording uses around its transcription: the audio upload, the
// calendar and the speech model files.
class RecordingRoutesTest : public ::testing::Test {
protected:
    RecordingRoutesTest()
    {
        server.start();
        server.acceptToken("owner-token", "demo-user");
        // The second user owns no memory here and serves to show that another user's memory cannot
        // be linked.
        server.acceptToken("other-token", "demo-user-2");
        // The memory has to exist before an event can be linked to it. It starts with a null
        // eventId, which is what linkedEvent() reports as no link.
        server.shapeLog().upsert("demo-user", "Transcript", {{"id", "mem-demo-1"}, {"eventId", std::nullopt}});
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        // Bounds how long a stuck response can hold up the test, with room for the large and the
        // deliberately slow bodies.
        client->set_read_timeout(std::chrono::seconds(20));
    }

    static httplib::Headers owner() { return {{"Authorization", "Bearer owner-token"}}; }

    // The storage target of a fresh announcement of `size` bytes (none: no size announced).
    std::string announce(const std::string& filename, std::optional<int> size)
    {
        ordered_json body{{"filename", filename}, {"kind", "recording"}};
        // Without a size the key is left out altogether, which the route accepts and which lifts
        // the size check on the upload.
        if (size)
            body["size"] = *size;
        const auto result = client->Post(std::string(memoryPath) + "/audio", owner(), body.dump(), "application/json");
        EXPECT_EQ(result->status, 200);
        const std::string url = ordered_json::parse(result->body)["uploadUrl"];
        // The address is absolute. Cutting off the base URL leaves the path and query that the
        // client expects, such as /storage/ followed by the object path and its query.
        return url.substr(server.baseURL().size());
    }

    std::vector<std::string> eventIds(const std::string& from, const std::string& to)
    {
        // The times are put into the query unescaped, so callers pass them just as they should
        // stand in the address.
        const auto result = client->Get(std::string(eventsPath) + "?from=" + from + "&to=" + to, owner());
        EXPECT_EQ(result->status, 200);
        const auto reply = ordered_json::parse(result->body);
        std::vector<std::string> ids;
        for (const auto& event : reply["events"])
            ids.push_back(event["id"]);
        return ids;
    }

    std::optional<std::string> linkedEvent()
    {
        // Only the eventId column is asked for. A missing row and a null link both come out as no
        // value.
        const auto rows = server.shapeLog()
                              .read(ShapeLog::Query{"demo-user", "Transcript",
                                        std::pair{std::string("id"), std::string("mem-demo-1")}, {"eventId"}},
                                  -1, 10)
                              .operations;
        return rows.empty() ? std::nullopt : rows.back().value.at("eventId");
    }

    // The folder outlives the server and the client, since members are destroyed in reverse order.
    QTemporaryDir dataDir;
    DevServer server{DevServer::Options{dataDir.path().toStdString()}};
    std::unique_ptr<httplib::Client> client;
};

TEST_F(RecordingRoutesTest, StorageTakesOnlyTheAnnouncedContentTypeAndSize)
{
    // code is left empty for accepted uploads, where it is not looked at.
    struct Case {
        const char* name;
        std::optional<int> announcedSize;
        std::string bytes;
        const char* contentType;
        int status;
        const char* code;
    };
    // Content types are compared without regard to case or parameters, so "Audio/MP4; codecs=mp4a"
    // passes for audio/mp4. With 4 bytes announced, 3 and 5 are both refused; with no size
    // announced, 8 are taken.
    const Case cases[] = {
        {"as announced", 4, "abcd", "audio/mp4", 200, ""},
        {"type with a parameter, other case", 4, "abcd", "Audio/MP4; codecs=mp4a", 200, ""},
        {"no size announced", std::nullopt, "abcdefgh", "audio/mp4", 200, ""},
        {"other type", 4, "abcd", "audio/wav", 400, "CONTENT_TYPE_MISMATCH"},
        {"fewer bytes", 4, "abc", "audio/mp4", 400, "SIZE_MISMATCH"},
        {"more bytes", 4, "abcde", "audio/mp4", 400, "SIZE_MISMATCH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = announce("take.m4a", c.announcedSize);
        // The PUT carries no Authorization header: the announced address is enough.
        const auto result = client->Put(target, c.bytes, c.contentType);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        // The 9 is the length of "/storage/". For "/storage/abc?x" the question mark is at 12, so
        // 12 - 9 = 3 characters are taken, giving abc.
        const std::string objectPath = target.substr(std::string("/storage/").size(), target.find('?') - 9);
        if (c.status == 200) {
            EXPECT_EQ(server.storedObject(objectPath), c.bytes);
        } else {
            EXPECT_EQ(ordered_json::parse(result->body)["code"], c.code);
            // A refused upload must leave no object under the announced path.
            EXPECT_FALSE(server.storedObject(objectPath));
        }
    }
}

// The files of the stand-in's objects folder, by name and size.
std::map<std::string, std::uintmax_t> objectFiles(const QTemporaryDir& dataDir)
{
    // The map is sorted by name, so two listings compare equal whatever order the folder is read
    // in.
    std::map<std::string, std::uintmax_t> files;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir.filePath("objects").toStdString()))
        files.emplace(entry.path().filename().string(), entry.file_size());
    return files;
}

TEST_F(RecordingRoutesTest, AnUploadGoesToAFileAsItArrives)
{
    // 6 << 20 is 6291456 bytes, enough for the server to treat the body as large.
    constexpr int size = 6 << 20;
    std::string bytes(size, '\0');
    // The bytes run through a pattern that repeats only every 251 positions (0, 131, 11 and so
    // on). As 251 does not divide block sizes that are powers of two, a lost or swapped block
    // changes the content. The largest product, about 824 million, still fits an int.
    for (int i = 0; i < size; ++i)
        bytes[std::size_t(i)] = char(i * 131 % 251);
    const std::string target = announce("long.m4a", size);
    const std::string objectPath = target.substr(std::string("/storage/").size(), target.find('?') - 9);
    ASSERT_EQ(client->Put(target, bytes, "audio/mp4")->status, 200);
    EXPECT_EQ(server.storedObject(objectPath), bytes);
    const auto files = objectFiles(dataDir);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->second, std::uintmax_t(size));
    // A second connection to the server's own database file; SQLiteCpp opens it read-only by
    // default.
    SQLite::Database db(dataDir.filePath("devserver.sqlite").toStdString());
    EXPECT_EQ(db.execAndGet("SELECT sum(length(bytes)) FROM storage_objects").getInt64(), 0) << "no bytes in the database";
    // The request log is searched by path alone, without the query.
    const auto puts = server.requests("PUT", "/storage/" + objectPath);
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_TRUE(puts[0].body.empty()) << "a large body is not kept in the request log";
    // Both ends of a byte range count, so 5000000 to 5000009 is ten bytes, matching the substr
    // below. Partial content answers 206.
    const auto ranged = client->Get(target, {{"Range", "bytes=5000000-5000009"}});
    EXPECT_EQ(ranged->status, 206);
    EXPECT_EQ(ranged->body, bytes.substr(5000000, 10));

    const std::string refused = announce("short.m4a", size);
    // One byte short of the announced size. The mismatch shows only at the end, after the server
    // has taken in a large body, so this also covers the clean-up of the file.
    const auto result = client->Put(refused, bytes.substr(1), "audio/mp4");
    EXPECT_EQ(ordered_json::parse(result->body)["code"], "SIZE_MISMATCH");
    EXPECT_EQ(objectFiles(dataDir), files) << "a refused body leaves no file behind";
    EXPECT_EQ(server.requests("PUT", refused.substr(0, refused.find('?'))).at(0).body, "");
    // Leaving the body out of the request log depends on its size: four bytes are still recorded.
    const std::string small = announce("small.m4a", 4);
    ASSERT_EQ(client->Put(small, "abcd", "audio/mp4")->status, 200);
    EXPECT_EQ(server.requests("PUT", small.substr(0, small.find('?'))).at(0).body, "abcd");
}

TEST_F(RecordingRoutesTest, CalendarLinkAndRejectionReachTheMemory)
{
    const ordered_json target{{"providerId", "google-demo"}, {"calendarId", "primary"}, {"eventId", "ev-standup"},
        {"snapshot", {{"title", "Team stand-up"}, {"scheduledStart", "2025-03-03T11:50:00Z"},
                         {"scheduledEnd", "2025-03-03T12:20:00Z"}}},
        {"source", "auto"}};
    const std::string link = std::string(memoryPath) + "/calendar-link";
    ASSERT_EQ(client->Put(link, owner(), target.dump(), "application/json")->status, 200);
    EXPECT_EQ(linkedEvent(), "ev-standup");

    // The demo events are laid out around this time, so it is set before they are asked for.
    server.setCalendarNow(noon);
    const auto events = client->Get(std::string(eventsPath) + "?from=2025-03-03T11:00:00Z&to=2025-03-03T13:00:00Z", owner());
    // The link shows from the calendar's side as well, as the memory's id on the event.
    EXPECT_EQ(ordered_json::parse(events->body)["events"][0]["memoryId"], "mem-demo-1");

    // Rejecting another event keeps the link; rejecting the linked one removes it.
    ASSERT_EQ(client->Delete(link + "?reject=ev-review", owner())->status, 200);
    EXPECT_EQ(linkedEvent(), "ev-standup");
    // %2D is an encoded hyphen, so this matches the linked event only if the query is decoded
    // before the comparison.
    ASSERT_EQ(client->Delete(link + "?reject=ev%2Dstandup", owner())->status, 200);
    EXPECT_EQ(linkedEvent(), std::nullopt);
    // Both rejections are remembered, including the one that was not linked when it was rejected.
    EXPECT_EQ(server.rejectedCalendarEvents("mem-demo-1"), (std::vector<std::string>{"ev-review", "ev-standup"}));

    // An earlier rejection does not prevent the same event from being linked again. Without
    // reject, the delete that follows simply removes the link.
    ASSERT_EQ(client->Put(link, owner(), target.dump(), "application/json")->status, 200);
    ASSERT_EQ(client->Delete(link, owner())->status, 200);
    EXPECT_EQ(linkedEvent(), std::nullopt);
}

TEST_F(RecordingRoutesTest, CalendarLinkRefusals)
{
    const std::string link = std::string(memoryPath) + "/calendar-link";
    const ordered_json good{{"providerId", "google-demo"}, {"calendarId", "primary"}, {"eventId", "ev-standup"}};
    // Works on a copy of good and sets a single key, so a refusal can be traced to that key.
    auto with = [&](const char* key, ordered_json value) {
        ordered_json body = good;
        body[key] = std::move(value);
        return body.dump();
    };
    struct Case {
        const char* name;
        std::string target;
        std::string body;
        const char* token;
        int status;
    };
    // The last three cases send the good body, so their refusal comes from the address or the
    // user. Another user's memory answers 404, exactly like one that does not exist.
    const Case cases[] = {
        {"no event id", link, ordered_json{{"providerId", "p"}, {"calendarId", "c"}}.dump(), "owner-token", 400},
        {"empty calendar id", link, with("calendarId", ""), "owner-token", 400},
        {"source other than auto", link, with("source", "manual"), "owner-token", 400},
        {"snapshot without its start", link, with("snapshot", {{"scheduledEnd", "x"}}), "owner-token", 400},
        {"not JSON", link, "link it", "owner-token", 400},
        {"empty rejection", link + "?reject=", good.dump(), "owner-token", 400},
        {"another user's memory", link, good.dump(), "other-token", 404},
        {"unknown memory", "/api/private/mobile/memories/mem-none/calendar-link", good.dump(), "owner-token", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = client->Put(c.target, {{"Authorization", std::string("Bearer ") + c.token}}, c.body,
            "application/json");
        EXPECT_EQ(result->status, c.status);
    }
    // An empty reject is an error here too, and is not taken for a plain unlink.
    EXPECT_EQ(client->Delete(link + "?reject=", owner())->status, 400);
    // None of the refused requests may have left a link behind.
    EXPECT_EQ(linkedEvent(), std::nullopt);
}

TEST_F(RecordingRoutesTest, CalendarEventsAreThoseOfTheWindowAroundTheSetNow)
{
    server.setCalendarNow(noon);
    struct Case {
        const char* from;
        const char* to;
        std::vector<std::string> ids;
    };
    // A window returns the events that overlap it, not just those that start in it: the stand-up
    // from 11:50 to 12:20 is found from 11:55 to 12:05. The off-site lasts all day and so appears
    // in each window of that day. Times are accepted with or without milliseconds.
    const Case cases[] = {
        {"2025-03-03T00:00:00Z", "2025-03-04T00:00:00Z", {"ev-standup", "ev-review", "ev-dentist", "ev-offsite"}},
        {"2025-03-03T11:55:00.000Z", "2025-03-03T12:05:00.000Z", {"ev-standup", "ev-offsite"}},
        // The dentist ends at 10:00: a window from 10:00 misses it.
        {"2025-03-03T10:00:00Z", "2025-03-03T11:00:00Z", {"ev-offsite"}},
        {"2025-03-04T00:00:00Z", "2025-03-05T00:00:00Z", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(eventIds(c.from, c.to), c.ids);
    }

    const auto all = ordered_json::parse(
        client->Get(std::string(eventsPath) + "?from=2025-03-03T00:00:00Z&to=2025-03-04T00:00:00Z", owner())->body);
    // The indexes follow the order of the first case: 0 is the stand-up, 2 the dentist and 3 the
    // off-site.
    const auto& standup = all["events"][0];
    EXPECT_EQ(standup["start"], "2025-03-03T11:50:00.000Z");
    EXPECT_EQ(standup["end"], "2025-03-03T12:20:00.000Z");
    EXPECT_EQ(standup["invitees"][1]["self"], true);
    // A property that an event lacks is left out of the reply, not sent as null.
    EXPECT_FALSE(all["events"][2].contains("calendarId"));
    EXPECT_FALSE(all["events"][3].contains("end"));
    EXPECT_EQ(all["events"][3]["isAllDay"], true);

    // Refused in turn: no window, no end, a start that is no time, an end before the start, a time
    // with an offset instead of Z, and a year with a sign.
    for (const char* query : {"", "?from=2025-03-03T00:00:00Z", "?from=yesterday&to=2025-03-04T00:00:00Z",
             "?from=2025-03-04T00:00:00Z&to=2025-03-03T00:00:00Z", "?from=2025-03-03T00:00:00+01:00&to=2025-03-04T00:00:00Z",
             "?from=+025-03-03T00:00:00Z&to=2025-03-04T00:00:00Z"}) {
        SCOPED_TRACE(query);
        EXPECT_EQ(client->Get(std::string(eventsPath) + query, owner())->status, 400);
    }
}

TEST_F(RecordingRoutesTest, ModelFilesAreServedOutsideTheAPIWithScriptedFaults)
{
    const std::string hub = server.modelHubURL();
    ASSERT_EQ(hub, server.baseURL() + "/models/");
    const std::string path = "/models/ggml-base.bin";
    // No Authorization header is sent, as the model files are open to requests without a token.
    const auto file = client->Get(path);
    ASSERT_EQ(file->status, 200);
    EXPECT_EQ(file->body, keldra::devserver::modelFileBytes("ggml-base.bin"));
    EXPECT_EQ(file->get_header_value("Content-Length"), std::to_string(file->body.size()));
    // The two models differ in content, so serving one for the other would be noticed.
    EXPECT_NE(file->body, keldra::devserver::modelFileBytes("ggml-small.bin"));
    EXPECT_EQ(client->Get("/models/ggml-huge.bin")->status, 404);

    Fault errorPage;
    errorPage.status = 200;
    errorPage.contentType = "text/html";
    errorPage.body = "<html><body>Rate limited</body></html>";
    // Same page as before, but with an error status, so that a client can be tried with both.
    Fault missingPage = errorPage;
    missingPage.status = 404;
    Fault empty;
    empty.status = 200;
    empty.contentType = "application/octet-stream";
    // No status or body is set here: the real file is served, but cut short.
    Fault cut;
    cut.truncateBody = true;
    Fault slow;
    slow.bodyPause = 5ms;
    // The faults are queued for this path and used up one per request, in this order. The requests
    // below must keep the same order.
    for (const Fault& fault : {errorPage, missingPage, empty, cut, slow})
        server.failNext("GET", path, fault);
    const auto page = client->Get(path);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, errorPage.body);
    EXPECT_EQ(client->Get(path)->status, 404);
    const auto nothing = client->Get(path);
    EXPECT_EQ(nothing->status, 200);
    EXPECT_TRUE(nothing->body.empty());
    const auto broken = client->Get(path);
    // A cut body may surface as a failed exchange or as a shorter body, and both are accepted.
    EXPECT_TRUE(!broken || broken->body.size() < file->body.size());
    // The slow body arrives in pieces, announced in full.
    std::vector<std::size_t> pieces;
    std::string slowBody;
    // The receiver is called for each piece as it arrives; returning true lets the download go on.
    const auto trickled = client->Get(path, [&](const char* data, std::size_t length) {
        pieces.push_back(length);
        slowBody.append(data, length);
        return true;
    });
    ASSERT_TRUE(trickled);
    EXPECT_EQ(trickled->get_header_value("Content-Length"), std::to_string(file->body.size()));
    EXPECT_EQ(slowBody, file->body);
    // The pause has to split the body into several pieces. One single delivery would not show
    // progress.
    EXPECT_GE(pieces.size(), 8u);
    // The queue of faults is empty by now, so the plain file is served again.
    EXPECT_EQ(client->Get(path)->body, file->body);

    // The hub lists its files' digests; a wrong file is the right length and format, once.
    const std::string digest = *keldra::devserver::modelFileDigest("ggml-base.bin");
    EXPECT_EQ(digest, keldra::devserver::crypto::sha256Hex(file->body));
    // A line holds the digest, two spaces and the file name, the layout that sha256sum writes.
    EXPECT_NE(client->Get("/models/SHA256SUMS")->body.find(digest + "  ggml-base.bin\n"), std::string::npos);
    keldra::devserver::scriptWrongModelFiles(server);
    const auto wrong = client->Get(path);
    EXPECT_EQ(wrong->status, 200);
    EXPECT_EQ(wrong->body.size(), file->body.size());
    // Length and first four bytes are as expected, so checking those would let the file pass. Only
    // the content, and with it the digest, differs.
    EXPECT_EQ(wrong->body.substr(0, 4), "lmgg");
    EXPECT_NE(wrong->body, file->body);
    EXPECT_EQ(client->Get(path)->body, file->body);
}

} // namespace
