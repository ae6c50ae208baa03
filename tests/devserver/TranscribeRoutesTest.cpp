/*
 * Runs a development server in-process and drives its transcription routes over HTTP: audio chunks
 * are posted under a memory id, then a commit turns their texts into one saved transcript. The
 * tests build WAV bodies in memory, send them through the fixture's helpers, and check the outcome
 * both in the HTTP answers and in the rows and chunks read straight from the server object.
 * GoogleTest builds a new fixture for each test, so memories such as "mem-rec" can be reused
 * between tests without clashing. Within one test the order of requests matters, because later
 * commits and notes act on what earlier ones left behind.
 */
#include "devserver/DevServer.h"
#include "devserver/ShapeLog.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using keldra::devserver::DevServer;
using keldra::devserver::ShapeLog;
using nlohmann::ordered_json;

namespace {

constexpr const char* transcribePath = "/api/private/transcribe";
constexpr const char* managePath = "/api/private/transcribe-manage";
// Ends in a slash because the tests append a memory id directly, and "/notes" after it for the
// notes route.
constexpr const char* memoriesPath = "/api/private/mobile/memories/";

// The defaults are the one format the route accepts; the refusal test changes a single field at a
// time. It is filled by position, so the order of the fields matters to callers such as {8000, 1,
// 16}.
struct WavFormat {
    std::uint32_t sampleRate = 16000;
    std::uint16_t channels = 1;
    std::uint16_t bits = 16;
};

// Appends the lowest size bytes of value, least significant first, as WAV requires. With size 2,
// 16000 (0x3E80) becomes 80 3E; higher bytes are dropped silently.
void appendLE(std::string& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xff);
}

// A tenth of a second of a 440 Hz tone at the given peak amplitude (of 32767).
std::string toneWAV(double amplitude, WavFormat format = {})
{
    // At 16000 Hz this gives 1600 frames, so mono 16-bit audio takes 3200 data bytes and the whole
    // file 3244.
    const std::uint32_t frames = format.sampleRate / 10;
    const std::uint32_t dataSize = frames * format.channels * (format.bits / 8);
    std::string wav = "RIFF";
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the fmt chunk and 8
    // of the data chunk's header make 36, plus the samples. The default tone writes 3236.
    appendLE(wav, 36 + dataSize, 4);
    wav += "WAVEfmt ";
    // Length of the fmt chunk's body, which is the six fields written next; the 1 that follows
    // marks plain PCM.
    appendLE(wav, 16, 4);
    appendLE(wav, 1, 2);
    appendLE(wav, format.channels, 2);
    appendLE(wav, format.sampleRate, 4);
    // Bytes per second, then bytes per frame: 32000 and 2 for the default format. Both derive from
    // the other fields, so the header stays consistent for the odd formats too.
    appendLE(wav, format.sampleRate * format.channels * (format.bits / 8), 4);
    appendLE(wav, format.channels * (format.bits / 8), 2);
    appendLE(wav, format.bits, 2);
    wav += "data";
    appendLE(wav, dataSize, 4);
    for (std::uint32_t i = 0; i < frames * format.channels; ++i) {
        // The 440.0 makes the whole product floating point before i enters it, so a large index
        // cannot overflow an integer. Amplitude 0 yields all-zero samples, which is the digital
        // silence case.
        const double sample = amplitude * std::sin(2 * std::numbers::pi * 440.0 * i / format.sampleRate);
        // The step through a signed integer is needed because converting a negative double
        // straight to an unsigned type is undefined. A sample of -2.7 truncates to -2, becomes
        // 0xFFFFFFFE, and its low two bytes FE FF are -2 in 16 bits.
        appendLE(wav, static_cast<std::uint32_t>(static_cast<std::int32_t>(sample)), format.bits / 8);
    }
    return wav;
}

// Peak amplitudes of a sine and their levels (root mean square).
constexpr double speech = 8000; // about -15 dBFS
// The level is the peak divided by the square root of 2, relative to 32767: 20 gives about 14.1,
// or -67 dBFS. Together with murmur it brackets the silence floor, so moving the floor past either
// value breaks the first test.
constexpr double whisper = 20;  // about -67 dBFS: below the silence floor
constexpr double murmur = 60;   // about -58 dBFS: heard

// Two users are known to the server: "owner-token" acts as demo-user, whose rows the tests read,
// and "other-token" as a second user for the ownership checks.
class TranscribeRoutesTest : public ::testing::Test {
protected:
    TranscribeRoutesTest()
    {
        // The server starts before the client is built, since the client needs the port it listens
        // on.
        server.start();
        server.acceptToken("owner-token", "demo-user");
        server.acceptToken("other-token", "demo-user-2");
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        client->set_read_timeout(std::chrono::seconds(20));
    }

    // Builds a full set of valid headers, so a test can spoil exactly one. Headers is a multimap:
    // emplace adds a second entry beside an existing one, so replacing a value means erasing the
    // name first.
    static httplib::Headers chunkHeaders(const std::string& memoryId, int index, double start, double end)
    {
        return {{"Authorization", "Bearer owner-token"}, {"X-Chunk-Id", "chunk-" + std::to_string(index)},
            {"X-Session-Id", "session-1"}, {"X-Memory-Id", memoryId}, {"X-Chunk-Start", fmt(start)},
            {"X-Chunk-End", fmt(end)}, {"X-Sample-Rate", "16000"}, {"X-Audio-Channels", "1"},
            {"X-Model", "whisper-large-v3-turbo"}};
    }

    // Cuts after one decimal rather than rounding: std::to_string gives "10.000000", which becomes
    // "10.0", and 0.96 would become "0.9".
    static std::string fmt(double seconds)
    {
        std::string text = std::to_string(seconds);
        return text.substr(0, text.find('.') + 2);
    }

    // Claims ten seconds per chunk although the tone lasts a tenth of one: index 2 is sent as 20.0
    // to 30.0. The commit tests expect line times taken from these headers, not from the length of
    // the audio.
    httplib::Result sendChunk(const std::string& memoryId, int index, double amplitude)
    {
        return client->Post(transcribePath, chunkHeaders(memoryId, index, index * 10.0, index * 10.0 + 10),
            toneWAV(amplitude), "audio/wav");
    }

    httplib::Result commit(const ordered_json& body, const std::string& token = "owner-token")
    {
        return client->Post(managePath, {{"Authorization", "Bearer " + token}}, body.dump(), "application/json");
    }

    // Asks only for demo-user's rows, so an empty answer says nothing about rows another user may
    // have for the same id.
    std::vector<ShapeLog::Operation> transcriptRows(const std::string& id)
    {
        return server.shapeLog()
            .read(ShapeLog::Query{"demo-user", "Transcript", std::pair{std::string("id"), id}, {}}, -1, 10)
            .operations;
    }

    // Declared before the server so that the directory exists when the server opens it and is
    // removed only after the server is destroyed. The client comes last and therefore goes first.
    QTemporaryDir dataDir;
    DevServer server{DevServer::Options{dataDir.path().toStdString()}};
    std::unique_ptr<httplib::Client> client;
};

TEST_F(TranscribeRoutesTest, AnswersTheTextOfAChunkWithSoundAndEmptyTextBelowTheSilenceFloor)
{
    // This text applies whatever the chunk's index, so cases 0 and 1 both expect it, while the two
    // quiet cases must still come back empty.
    server.setTranscriptText("We ship on Friday.");
    struct Case {
        const char* name;
        double amplitude;
        const char* transcript;
    };
    const Case cases[] = {{"speech", speech, "We ship on Friday."}, {"just above the floor", murmur, "We ship on Friday."},
        {"just below the floor", whisper, ""}, {"digital silence", 0, ""}};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = sendChunk("mem-rec", index++, c.amplitude);
        // Without a response there is no status or body to read, so the loop stops here instead of
        // dereferencing an empty result.
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200);
        EXPECT_EQ(ordered_json::parse(result->body)["transcript"], c.transcript);
    }
}

TEST_F(TranscribeRoutesTest, KeepsEachChunkWithItsHeadersButNeverTheToken)
{
    // Only index 1 is scripted; chunk 0 has to fall back to the default text, which is checked
    // below.
    server.scriptChunkTranscript(1, "Second chunk.");
    ASSERT_EQ(sendChunk("mem-rec", 0, speech)->status, 200);
    auto headers = chunkHeaders("mem-rec", 1, 10, 20);
    headers.emplace("X-Source-Activity", "v1;i=40;m=AQA=;s=AAE=");
    const auto result = client->Post(transcribePath, headers, toneWAV(speech), "audio/wav");
    ASSERT_EQ(result->status, 200);
    EXPECT_EQ(ordered_json::parse(result->body)["transcript"], "Second chunk.");

    const auto chunks = server.transcribedChunks("mem-rec");
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].transcript, keldra::devserver::TranscriptScript::defaultText);
    EXPECT_EQ(chunks[1].chunkId, "chunk-1");
    EXPECT_EQ(chunks[1].sessionId, "session-1");
    // The lookup must ignore letter case, as HTTP header names do: the header was sent as
    // "X-Chunk-Start".
    EXPECT_EQ(chunks[1].header("x-chunk-start"), "10.0");
    EXPECT_EQ(chunks[1].header("X-Model"), "whisper-large-v3-turbo");
    EXPECT_EQ(chunks[1].header("X-Source-Activity"), "v1;i=40;m=AQA=;s=AAE=");
    EXPECT_EQ(chunks[1].header("Content-Type"), "audio/wav");
    // The stored audio is the whole WAV file, header included. Comparing with a newly built tone
    // works because toneWAV gives the same bytes for the same arguments.
    EXPECT_EQ(chunks[1].audio, toneWAV(speech));
    // The request did carry this header, so its absence shows the server drops it when keeping the
    // chunk.
    EXPECT_FALSE(chunks[1].header("Authorization"));
}

TEST_F(TranscribeRoutesTest, RefusesAudioOtherThanSixteenBitMonoSixteenKilohertzAndChunksWithoutTheirHeaders)
{
    // The first 36 bytes end with the fmt chunk, just before "data", leaving a valid format but no
    // samples.
    std::string noData = toneWAV(speech).substr(0, 36);
    std::string formatAfterData = toneWAV(speech);
    // Follows the fmt chunk with a 3-byte chunk that lacks the padding byte RIFF puts after odd
    // sizes. A parser that skips size plus padding would land one byte past the end, and must
    // answer with an error there.
    std::string oddLastChunk = toneWAV(speech).substr(0, 36) + "LIST";
    appendLE(oddLastChunk, 3, 4);
    oddLastChunk += "abc";
    struct Case {
        const char* name;
        std::string body;
        httplib::Headers headers;
        const char* code;
    };
    auto without = [](const std::string& name) {
        auto headers = chunkHeaders("mem-rec", 0, 0, 10);
        headers.erase(name);
        return headers;
    };
    auto with = [](const std::string& name, const std::string& value) {
        auto headers = chunkHeaders("mem-rec", 0, 0, 10);
        headers.erase(name);
        headers.emplace(name, value);
        return headers;
    };
    // Each row spoils either the audio or one header and leaves the other side valid, so the
    // expected code can come from one cause only.
    const Case cases[] = {
        {"8 kHz", toneWAV(speech, {8000, 1, 16}), chunkHeaders("mem-rec", 0, 0, 10), "INVALID_AUDIO"},
        {"stereo", toneWAV(speech, {16000, 2, 16}), chunkHeaders("mem-rec", 0, 0, 10), "INVALID_AUDIO"},
        {"8-bit", toneWAV(speech, {16000, 1, 8}), chunkHeaders("mem-rec", 0, 0, 10), "INVALID_AUDIO"},
        {"32-bit", toneWAV(speech, {16000, 1, 32}), chunkHeaders("mem-rec", 0, 0, 10), "INVALID_AUDIO"},
        {"no data chunk", noData, chunkHeaders("mem-rec", 0, 0, 10), "INVALID_AUDIO"},
        {"odd-sized last chunk", oddLastChunk, chunkHeaders("mem-rec", 0, 0, 10), "INVALID_AUDIO"},
        {"not a WAV file", "not a sound", chunkHeaders("mem-rec", 0, 0, 10), "INVALID_AUDIO"},
        {"empty body", "", chunkHeaders("mem-rec", 0, 0, 10), "INVALID_AUDIO"},
        {"no memory id", toneWAV(speech), without("X-Memory-Id"), "BAD_REQUEST"},
        {"no session id", toneWAV(speech), without("X-Session-Id"), "BAD_REQUEST"},
        {"chunk id not chunk-N", toneWAV(speech), with("X-Chunk-Id", "chunk-x"), "BAD_REQUEST"},
        {"start not a number", toneWAV(speech), with("X-Chunk-Start", "soon"), "BAD_REQUEST"},
        {"end before start", toneWAV(speech), with("X-Chunk-End", "-1.0"), "BAD_REQUEST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = client->Post(transcribePath, c.headers, c.body, "audio/wav");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400);
        EXPECT_EQ(ordered_json::parse(result->body)["code"], c.code);
    }
    // A refused chunk must leave nothing behind, or a later commit would pick it up.
    EXPECT_TRUE(server.transcribedChunks("mem-rec").empty());
    // This request lacks the chunk headers as well as the token. Getting 401 rather than 400 shows
    // that the token is checked before the headers.
    EXPECT_EQ(client->Post(transcribePath, toneWAV(speech), "audio/wav")->status, 401);
}

TEST_F(TranscribeRoutesTest, CommitSavesTheSentLinesOrElseTheChunkTextsInChunkOrder)
{
    server.scriptChunkTranscript(0, "First.");
    server.scriptChunkTranscript(2, "Third.");
    // Out of order, one silent: the commit orders them and leaves the silence out.
    ASSERT_EQ(sendChunk("mem-chunks", 2, speech)->status, 200);
    // Too quiet to be heard, so its text is empty and the span from 10 to 20 seconds has no line
    // in the commit.
    ASSERT_EQ(sendChunk("mem-chunks", 1, whisper)->status, 200);
    ASSERT_EQ(sendChunk("mem-chunks", 0, speech)->status, 200);
    const ordered_json lines = ordered_json::array({"[00:00:00.000 --> 00:00:03.000] Typed on the device."});
    struct Case {
        const char* memoryId;
        ordered_json extra;
        ordered_json rawOutput;
        long long durationSeconds; // up to the last saved line's end
    };
    // The order counts: the second case commits the same memory again and must replace the first
    // result, not add a row. Trimming from 20 drops the line starting exactly at 20, so the
    // duration falls from 30 to 10. "mem-lines" never received a chunk and is made from the sent
    // lines alone.
    const Case cases[] = {
        {"mem-chunks", ordered_json::object(),
            ordered_json::array({"[00:00:00.000 --> 00:00:10.000] First.", "[00:00:20.000 --> 00:00:30.000] Third."}),
            30},
        {"mem-chunks", ordered_json{{"trimFromSeconds", 20}},
            ordered_json::array({"[00:00:00.000 --> 00:00:10.000] First."}), 10},
        {"mem-lines", ordered_json{{"lines", lines}}, lines, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra.dump());
        ordered_json body{{"memoryId", c.memoryId}, {"action", "commit"}};
        // Merges the case's extra keys into the common body; an empty object leaves it a plain
        // commit.
        body.update(c.extra);
        const auto result = commit(body);
        ASSERT_EQ(result->status, 200);
        EXPECT_EQ(ordered_json::parse(result->body)["committedCount"], c.rawOutput.size());
        const auto rows = transcriptRows(c.memoryId);
        ASSERT_EQ(rows.size(), 1u);
        // The row holds text in its columns: the lines as a dumped JSON array and the duration as
        // "30". The memory route below gives the duration as a number.
        EXPECT_EQ(rows[0].value.at("rawOutput"), c.rawOutput.dump());
        EXPECT_EQ(rows[0].value.at("status"), "done");
        EXPECT_EQ(rows[0].value.at("duration"), std::to_string(c.durationSeconds));
        const auto detail = client->Get(std::string(memoriesPath) + c.memoryId, {{"Authorization", "Bearer owner-token"}});
        ASSERT_EQ(detail->status, 200);
        EXPECT_EQ(ordered_json::parse(detail->body)["durationSeconds"], c.durationSeconds);
    }
}

TEST_F(TranscribeRoutesTest, CommitSentTwiceLeavesOneMemoryAndOneRow)
{
    ASSERT_EQ(sendChunk("mem-twice", 0, speech)->status, 200);
    const ordered_json body{{"memoryId", "mem-twice"}, {"action", "commit"}, {"captureType", "meeting-notes"},
        {"captureInputs", {{"topic", "Launch"}}}, {"recordingStart", "2025-03-01T10:00:00.000Z"},
        {"file", {{"originalPath", "/tmp/a.m4a"}, {"url", "file:///tmp/a.m4a"}}}};
    // Both commits are sent before anything is checked, so the single row found afterwards is the
    // state left by the repeat.
    const auto first = commit(body);
    const auto second = commit(body);
    ASSERT_EQ(first->status, 200);
    ASSERT_EQ(second->status, 200);
    EXPECT_EQ(ordered_json::parse(first->body)["committedCount"], ordered_json::parse(second->body)["committedCount"]);
    const auto rows = transcriptRows("mem-twice");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value.at("captureType"), "meeting-notes");
    EXPECT_EQ(rows[0].value.at("rawOutput"),
        ordered_json::array({std::string("[00:00:00.000 --> 00:00:10.000] ") + keldra::devserver::TranscriptScript::defaultText})
            .dump());
    const auto detail = client->Get(std::string(memoriesPath) + "mem-twice", {{"Authorization", "Bearer owner-token"}});
    ASSERT_EQ(detail->status, 200);
    EXPECT_EQ(ordered_json::parse(detail->body)["status"], "done");
}

// The program's row keeps its file and its inputs as it wrote them; what the shape serves must agree.
TEST_F(TranscribeRoutesTest, ACommittedRecordingServesItsFileAndSortedCaptureInputs)
{
    ASSERT_EQ(sendChunk("mem-file", 0, speech)->status, 200);
    const ordered_json file{{"originalPath", "/tmp/rec/a.m4a"}, {"url", "file:///tmp/rec/a.m4a"}};
    ASSERT_EQ(commit({{"memoryId", "mem-file"}, {"action", "commit"}, {"file", file},
                         {"captureInputs", {{"counterpart", {{"name", "Dana Reyes"}, {"email", "dana@example.com"}}},
                                               {"company", "A/B"}}}})
                  ->status,
        200);
    // The two columns are written differently. The file must match a plain dump, with its slashes
    // as they are, while captureInputs has keys sorted at both levels and "/" written as "\/".
    // Since dump() does not escape slashes, the expected text is spelled out as a literal.
    const auto rows = transcriptRows("mem-file");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value.at("file"), file.dump());
    EXPECT_EQ(rows[0].value.at("captureInputs"),
        R"({"company":"A\/B","counterpart":{"email":"dana@example.com","name":"Dana Reyes"}})");
}

TEST_F(TranscribeRoutesTest, CommitRefusesMalformedBodiesAndAnotherUsersMemory)
{
    // The second user commits first and so owns the memory. The owner's later attempt gets 404,
    // the answer for something that does not exist, rather than a refusal that would confirm the
    // id.
    ASSERT_EQ(commit({{"memoryId", "mem-theirs"}, {"action", "commit"}}, "other-token")->status, 200);
    struct Case {
        const char* name;
        ordered_json body;
        int status;
    };
    const Case cases[] = {
        {"no memory id", {{"action", "commit"}}, 400},
        {"empty memory id", {{"memoryId", ""}, {"action", "commit"}}, 400},
        {"another action", {{"memoryId", "mem-a"}, {"action", "discard"}}, 400},
        {"lines not texts", {{"memoryId", "mem-a"}, {"action", "commit"}, {"lines", {1, 2}}}, 400},
        {"trim not a number", {{"memoryId", "mem-a"}, {"action", "commit"}, {"trimFromSeconds", "60"}}, 400},
        {"another user's memory", {{"memoryId", "mem-theirs"}, {"action", "commit"}}, 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(commit(c.body)->status, c.status);
    }
    // None of the refused commits may create a row, including those that failed on a later field
    // after a valid memory id.
    EXPECT_TRUE(transcriptRows("mem-a").empty());
    EXPECT_TRUE(transcriptRows("mem-theirs").empty());
}

// A recording cut short before its commit is still known: its first chunk made its memory.
TEST_F(TranscribeRoutesTest, TheFirstChunkOfARecordingMakesItsMemory)
{
    // Two chunks are sent so that the single row expected below also shows that the second one
    // reuses the memory made by the first.
    ASSERT_EQ(sendChunk("mem-first", 0, speech)->status, 200);
    ASSERT_EQ(sendChunk("mem-first", 1, speech)->status, 200);
    const auto detail = client->Get(std::string(memoriesPath) + "mem-first", {{"Authorization", "Bearer owner-token"}});
    ASSERT_EQ(detail->status, 200);
    EXPECT_EQ(ordered_json::parse(detail->body)["status"], "recording");
    const auto rows = transcriptRows("mem-first");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value.at("status"), "recording");

    auto theirs = chunkHeaders("mem-first", 2, 20, 30);
    // Erased first because emplace alone would send both tokens.
    theirs.erase("Authorization");
    theirs.emplace("Authorization", "Bearer other-token");
    EXPECT_EQ(client->Post(transcribePath, theirs, toneWAV(speech), "audio/wav")->status, 404);
    EXPECT_EQ(server.transcribedChunks("mem-first").size(), 2u) << "another user's chunk is not kept";
}

TEST_F(TranscribeRoutesTest, NotesOfARecordingNotYetKnownMakeItsMemory)
{
    const httplib::Headers owner{{"Authorization", "Bearer owner-token"}};
    const std::string path = std::string(memoriesPath) + "mem-notes/notes";
    ASSERT_EQ(client->Put(path, owner, R"({"notes":"Ask about the budget"})", "application/json")->status, 200);
    // The second write replaces the first text and must not make another memory or row. The same
    // text is then read under two names: "notes" in the memory, "userNotes" in the row.
    ASSERT_EQ(client->Put(path, owner, R"({"notes":"Ask about the budget twice"})", "application/json")->status, 200);
    const auto detail = client->Get(std::string(memoriesPath) + "mem-notes", owner);
    ASSERT_EQ(detail->status, 200);
    EXPECT_EQ(ordered_json::parse(detail->body)["notes"], "Ask about the budget twice");
    const auto rows = transcriptRows("mem-notes");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value.at("userNotes"), "Ask about the budget twice");

    const httplib::Headers other{{"Authorization", "Bearer other-token"}};
    // The memory now belongs to the first writer, so another user gets 404; the owner's own
    // request still fails with 400 when the body has no "notes" key.
    EXPECT_EQ(client->Put(path, other, R"({"notes":"Not yours"})", "application/json")->status, 404);
    EXPECT_EQ(client->Put(path, owner, R"({"text":"no notes key"})", "application/json")->status, 400);
}

} // namespace
