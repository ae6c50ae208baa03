/*
 * Uploads a ten-byte recording to a DevServer and reads it back the way a player does, by asking
 * for a signed address and then fetching from it. The tests cover byte ranges, the lifetime of
 * addresses and a connection that drops partway. The fixture's constructor does the upload, so
 * each test starts with the audio in place. Lifetimes and faults are set on the server object
 * itself, between requests.
 */
#include "devserver/DevServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using keldra::devserver::DevServer;
using keldra::devserver::Fault;
using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

constexpr const char* audioPath = "/api/private/mobile/memories/mem-demo-1/audio";
// Each byte is the digit of its own offset, so a range can be read straight off the body: offsets
// 2 to 5 give "2345".
const std::string audioBytes = "0123456789";

// A memory's audio as the player reads it: the signed address of GET .../audio, then the storage GET.
class MemoryAudioStorageTest : public ::testing::Test {
protected:
    // The order is fixed: the server must run before its port is read, and the audio must be
    // announced before there is an address to PUT to. The upload address is absolute, so the base
    // URL is cut off for the client.
    MemoryAudioStorageTest()
    {
        server.start();
        server.acceptToken("owner-token", "demo-user");
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        client->set_read_timeout(std::chrono::seconds(20));
        const auto announced = client->Post(audioPath, owner(), R"({"filename":"take.wav","kind":"recording"})",
            "application/json");
        const std::string upload = ordered_json::parse(announced->body)["uploadUrl"];
        EXPECT_EQ(client->Put(upload.substr(server.baseURL().size()), audioBytes, "audio/wav")->status, 200);
    }

    static httplib::Headers owner() { return {{"Authorization", "Bearer owner-token"}}; }

    ordered_json audioReply() { return ordered_json::parse(client->Get(audioPath, owner())->body); }

    // Asks for a new address on each call, so it reflects the lifetime set at that moment. The
    // result keeps the query with the signature, and a GET on it needs no token.
    std::string storageTarget() { return audioReply()["url"].get<std::string>().substr(server.baseURL().size()); }

    QTemporaryDir dataDir;
    DevServer server{DevServer::Options{dataDir.path().toStdString()}};
    std::unique_ptr<httplib::Client> client;
};

TEST_F(MemoryAudioStorageTest, StorageGetsHonourOneByteRange)
{
    struct Case {
        const char* range;
        int status;
        std::string body;
        std::string contentRange;
    };
    // With ten bytes the last offset is 9. An end past it is cut back (8-20 gives 8-9), and a
    // suffix longer than the file gives all of it, still as 206. A start at 10 or a suffix of zero
    // bytes selects nothing, so 416 answers with just the size. Two ranges at once are not served
    // as parts: the whole body comes with 200.
    const Case cases[] = {
        {"", 200, audioBytes, ""},
        {"bytes=2-5", 206, "2345", "bytes 2-5/10"},
        {"bytes=7-", 206, "789", "bytes 7-9/10"},
        {"bytes=8-20", 206, "89", "bytes 8-9/10"},
        {"bytes=-3", 206, "789", "bytes 7-9/10"},
        {"bytes=-30", 206, audioBytes, "bytes 0-9/10"},
        {"bytes=10-", 416, "", "bytes */10"},
        {"bytes=-0", 416, "", "bytes */10"},
        {"bytes=0-1,4-5", 200, audioBytes, ""},
    };
    const std::string target = storageTarget();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        httplib::Headers headers;
        // An empty range in the table means that no Range header is sent at all.
        if (*c.range)
            headers.emplace("Range", c.range);
        const auto result = client->Get(target, headers);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        if (c.status != 416) {
            EXPECT_EQ(result->body, c.body);
        }
        // A missing header reads as an empty string, so the same check also proves that whole
        // replies carry no Content-Range.
        EXPECT_EQ(result->get_header_value("Content-Range"), c.contentRange);
    }
}

TEST_F(MemoryAudioStorageTest, AddressesExpireAsScripted)
{
    // Reads the expiry, in seconds since the epoch, from the address itself; 8 is the length of
    // "expires=", and stoll stops at the first character that is not a digit. Taking off the
    // current time leaves the seconds still to run. The checks allow 2 either way, since the clock
    // moves between signing and reading.
    const auto lifetime = [&] {
        const auto reply = audioReply();
        const std::string url = reply["url"];
        const auto expires = std::stoll(url.substr(url.find("expires=") + 8));
        return expires - std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch()).count();
    };
    EXPECT_NEAR(lifetime(), 15 * 60, 2) << "fifteen minutes until scripted";
    server.setAudioAddressLifetime(60s);
    EXPECT_NEAR(lifetime(), 60, 2);
    const auto reply = audioReply();
    EXPECT_EQ(reply["contentType"], "audio/wav");
    EXPECT_TRUE(reply["expiresAt"].get<std::string>().ends_with(".000Z"));
    EXPECT_EQ(client->Get(storageTarget())->status, 200);

    // With no lifetime the address is already over when it is used. The reply is 403 with the code
    // for a bad signature, so a client cannot tell the two apart by the code.
    server.setAudioAddressLifetime(0s);
    const auto expired = client->Get(storageTarget());
    EXPECT_EQ(expired->status, 403);
    EXPECT_EQ(ordered_json::parse(expired->body)["code"], "INVALID_SIGNATURE");
}

TEST_F(MemoryAudioStorageTest, ADropMidBodyEndsTheDownloadAfterTheScriptedBytes)
{
    const std::string target = storageTarget();
    // The fault is set for the path without its query.
    const std::string path = target.substr(0, target.find('?'));
    Fault drop;
    drop.dropAfterBytes = 4;
    server.failNext("GET", path, drop);
    std::string received;
    // The bytes are gathered as they come in, because a failed request gives no response to read a
    // body from.
    const auto dropped = client->Get(target, httplib::Headers{},
        [&](const char* data, std::size_t length) {
            received.append(data, length);
            return true;
        });
    EXPECT_FALSE(dropped) << "the connection closes before the announced length";
    EXPECT_EQ(received, "0123");
    // The fault was for one request, so the same address now gives all ten bytes.
    EXPECT_EQ(client->Get(target)->body, audioBytes) << "the next read is whole";
}

} // namespace
