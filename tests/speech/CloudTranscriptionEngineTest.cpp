/*
 * Drives the cloud transcription engine against a test backend and checks both ends of the
 * exchange: what the request carries and what the caller gets from the reply. A test queues a
 * reply, runs transcribe to its end through runTask, then reads the requests the server recorded.
 * The reply must be queued before the call, since it is used up while runTask waits. Source
 * activity and the text of seconds are checked without a request, by calling chunkHeaders and
 * secondsText directly. The last test lets the server produce the transcripts itself.
 */
#include "SpeechFixture.h"
#include "support/APIErrorKind.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"
#include "speech/CloudTranscriptionEngine.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace keldra;
using namespace keldra::test;

namespace {

const std::string transcribePath = "/api/private/transcribe";

// A tiny but whole WAV file: the engine sends the bytes as they are.
QByteArray wavBytes()
{
    // The lengths are given because the literals hold zero bytes; without them QByteArray would
    // stop at the first zero.
    QByteArray bytes("RIFF\x2c\0\0\0WAVEfmt ", 16);
    bytes += QByteArray(28, '\x01');
    bytes += QByteArray("data\x04\0\0\0\x00\x80\xff\x7f", 12);
    return bytes;
}

SourceSessionAnchor anchor()
{
    SourceSessionAnchor anchor;
    // The slash in the name is there for the session header test, which checks that it is sent
    // unescaped.
    anchor.micDevice = {QStringLiteral("USB/Mic"), QStringLiteral("usb")};
    anchor.outputRoute = {QStringLiteral("Speakers"), QStringLiteral("builtIn")};
    return anchor;
}

class CloudTranscriptionEngineTest : public ::testing::Test {
protected:
    CloudTranscriptionEngine engine(CloudTranscriptionModel model = CloudTranscriptionModel::whisper)
    {
        return CloudTranscriptionEngine(backend.client(), QStringLiteral("mem-1"), QStringLiteral("sess-1"), model);
    }

    void replyWith(int status, std::string body)
    {
        // failNext serves for successes too: it sets the reply to a coming POST whatever its
        // status. Replies queued one after another are used in order, which the 401 test relies
        // on.
        backend.server().failNext("POST", transcribePath, scriptedReply(status, std::move(body)));
    }

    devserver::RecordedRequest onlyRequest()
    {
        // The count is an EXPECT because ASSERT cannot be used in a function that returns a value.
        // A missing request therefore yields an empty record, so front() is never called on an
        // empty list.
        const auto requests = backend.server().requests("POST", transcribePath);
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? devserver::RecordedRequest{} : requests.front();
    }

    // GoogleTest builds a new fixture for each test, so recorded requests and queued replies do
    // not carry over between tests.
    TestBackend backend;
};

} // namespace

TEST_F(CloudTranscriptionEngineTest, PostsTheRawWavWithTheChunkHeaders)
{
    replyWith(200, R"({"transcript":"hello there","chunkId":"chunk-3"})");
    auto cloud = engine(CloudTranscriptionModel::whisperTurbo);
    // Index 3 becomes the id chunk-3, and the bounds 30 and 42.5 become the texts 30.0 and 42.5 in
    // the headers below.
    EXPECT_EQ(runTask(cloud.transcribe(wavBytes(), 3, 30, 42.5)), QStringLiteral("hello there"));

    const auto request = onlyRequest();
    EXPECT_EQ(request.body, wavBytes().toStdString());
    EXPECT_EQ(request.header("Authorization"), "Bearer token-initial");
    EXPECT_EQ(request.header("X-CLIENT-ID"), "keldra.mac");
    const std::pair<const char*, const char*> expected[] = {
        {"Content-Type", "audio/wav"}, {"X-Chunk-Id", "chunk-3"}, {"X-Session-Id", "sess-1"},
        {"X-Memory-Id", "mem-1"}, {"X-Chunk-Start", "30.0"}, {"X-Chunk-End", "42.5"},
        {"X-Sample-Rate", "16000"}, {"X-Audio-Channels", "1"}, {"X-Model", "whisper-large-v3-turbo"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(request.header(name), value) << name;
    // No source context was passed to transcribe, so both source headers must be absent, not
    // merely empty.
    EXPECT_EQ(request.header("X-Source-Activity"), std::nullopt);
    EXPECT_EQ(request.header("X-Source-Session"), std::nullopt);
}

TEST_F(CloudTranscriptionEngineTest, NamesTheModelExceptChirp)
{
    // An empty optional means the header must not be sent at all; chirp3 is the one model here
    // that goes unnamed.
    const struct {
        CloudTranscriptionModel model;
        std::optional<std::string> header;
    } cases[] = {
        {CloudTranscriptionModel::chirp3, std::nullopt},
        {CloudTranscriptionModel::whisper, "whisper-large-v3"},
        {CloudTranscriptionModel::whisperTurbo, "whisper-large-v3-turbo"},
    };
    for (const auto& c : cases) {
        // onlyRequest expects exactly one request, so those of the earlier cases have to be
        // dropped first.
        backend.server().clearRequests();
        replyWith(200, R"({"transcript":""})");
        auto cloud = engine(c.model);
        runTask(cloud.transcribe(wavBytes(), 0, 0, 10));
        EXPECT_EQ(onlyRequest().header("X-Model"), c.header);
    }
}

TEST_F(CloudTranscriptionEngineTest, SourceHeadersOnlyWithMatchingActivity)
{
    // The 40 shows up as i=40 in the header text.
    const auto frames = [](QByteArray mic, QByteArray sys) {
        return SourceActivityFrames{40, std::move(mic), std::move(sys)};
    };
    // The session header depends on the activity header: an anchor alone sends nothing, and an
    // empty mic track or tracks of unequal length drop both. Each track is sent in Base64, so the
    // bytes 01 00 become AQA= and 00 01 become AAE=.
    const struct {
        const char* label;
        ChunkSourceContext context;
        std::optional<std::string> activity;
        bool session;
    } cases[] = {
        {"empty", {}, std::nullopt, false},
        {"session alone", {std::nullopt, anchor()}, std::nullopt, false},
        {"empty mic", {frames({}, {}), anchor()}, std::nullopt, false},
        {"lengths differ", {frames(QByteArray("\x01\x00", 2), QByteArray("\x00", 1)), anchor()}, std::nullopt, false},
        {"activity alone", {frames(QByteArray("\x01\x00", 2), QByteArray("\x00\x01", 2)), std::nullopt},
         "v1;i=40;m=AQA=;s=AAE=", false},
        {"both", {frames(QByteArray("\x01\x00", 2), QByteArray("\x00\x01", 2)), anchor()}, "v1;i=40;m=AQA=;s=AAE=",
         true},
    };
    const auto cloud = engine();
    for (const auto& c : cases) {
        const auto headers = cloud.chunkHeaders(0, 0, 10, c.context);
        const auto activity = headers.find(QStringLiteral("X-Source-Activity"));
        // A missing header is turned into an empty optional, so absence and value are compared in
        // one step.
        EXPECT_EQ(activity == headers.end() ? std::nullopt : std::optional(activity->second.toStdString()), c.activity)
            << c.label;
        EXPECT_EQ(headers.contains(QStringLiteral("X-Source-Session")), c.session) << c.label;
    }
}

TEST_F(CloudTranscriptionEngineTest, SessionHeaderIsTheAnchorWithSortedKeysAndPlainSlashes)
{
    replyWith(200, R"({"transcript":"x"})");
    // One byte for each track is the least that counts as matching activity; without it the
    // session header would be withheld and there would be nothing to decode.
    const ChunkSourceContext context{SourceActivityFrames{0, QByteArray(1, 2), QByteArray(1, 3)}, anchor()};
    auto cloud = engine();
    runTask(cloud.transcribe(wavBytes(), 0, 0, 10, context));

    const auto header = onlyRequest().header("X-Source-Session");
    ASSERT_TRUE(header);
    const std::string text = QByteArray::fromBase64(QByteArray::fromStdString(*header)).toStdString();
    // The raw text is searched because parsing would hide the difference: an escaped slash and a
    // plain one give the same string once parsed.
    EXPECT_NE(text.find(R"("name":"USB/Mic")"), std::string::npos) << text;
    // ordered_json keeps the keys as they were sent. Plain nlohmann::json sorts them itself, so
    // the check below would pass for an unsorted header too.
    const auto sent = nlohmann::ordered_json::parse(text);
    std::vector<std::string> keys;
    for (const auto& item : sent.items())
        keys.push_back(item.key());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << text;
    EXPECT_EQ(sent.at("micDevice").begin().key(), "name") << text;
    EXPECT_EQ(sent.get<SourceSessionAnchor>(), anchor());
}

TEST_F(CloudTranscriptionEngineTest, SecondsAreShortestTextWithAFraction)
{
    // Whole numbers still get a fraction, so 10 becomes 10.0. The last value is the next double
    // above 2 and needs all its digits to be told from 2; 0.1 must not grow extra ones.
    const std::pair<double, const char*> cases[] = {
        {0, "0.0"}, {10, "10.0"}, {12.5, "12.5"}, {0.1, "0.1"}, {3600, "3600.0"}, {2.0000000000000004, "2.0000000000000004"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(CloudTranscriptionEngine::secondsText(seconds).toStdString(), text);
}

TEST_F(CloudTranscriptionEngineTest, RepliesAndFailuresPassThrough)
{
    // A 200 with a transcript counts as success even if it also holds an error field, and an empty
    // transcript is a valid result. A 200 without a transcript is a decoding error, while 400 and
    // 500 are both server errors.
    const struct {
        int status;
        const char* body;
        std::optional<QString> transcript;
        std::optional<APIError::Kind> error;
    } cases[] = {
        {200, R"({"transcript":""})", QString(), std::nullopt},
        {200, R"({"transcript":"kept","error":"partial"})", QStringLiteral("kept"), std::nullopt},
        {200, R"({"chunkId":"chunk-0"})", std::nullopt, APIError::Kind::decodingError},
        {400, R"({"error":"Expected 16-bit mono 16 kHz WAV"})", std::nullopt, APIError::Kind::serverError},
        {500, R"({"message":"boom"})", std::nullopt, APIError::Kind::serverError},
    };
    for (const auto& c : cases) {
        replyWith(c.status, c.body);
        auto cloud = engine();
        // Stays empty when transcribe throws, which keeps a failure apart from an empty
        // transcript.
        std::optional<QString> transcript;
        EXPECT_EQ(apiErrorKind([&] { transcript = runTask(cloud.transcribe(wavBytes(), 0, 0, 10)); }), c.error)
            << c.body;
        EXPECT_EQ(transcript, c.transcript) << c.body;
    }
}

TEST_F(CloudTranscriptionEngineTest, TheResendAfter401CarriesTheSameWav)
{
    // The refresh token has to be in place before the call, because the 401 is handled inside the
    // one transcribe below.
    backend.tokens->refreshedTokens = {"token-refreshed"};
    replyWith(401, "{}");
    replyWith(200, R"({"transcript":"again"})");
    auto cloud = engine();
    EXPECT_EQ(runTask(cloud.transcribe(wavBytes(), 7, 70, 80)), QStringLiteral("again"));

    const auto requests = backend.server().requests("POST", transcribePath);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer token-refreshed");
    // Both the refused request and its repeat are checked, so a body used up by the first attempt
    // would show here.
    for (const auto& request : requests) {
        EXPECT_EQ(request.body, wavBytes().toStdString());
        EXPECT_EQ(request.header("Content-Type"), "audio/wav");
        EXPECT_EQ(request.header("X-Chunk-Id"), "chunk-7");
    }
}

TEST_F(CloudTranscriptionEngineTest, TheStandInKeepsAndTranscribesTheChunks)
{
    backend.server().scriptChunkTranscript(2, "second chunk words");
    const QByteArray speech = spokenWav();
    // Keeps the first 44 bytes, the usual length of a WAV header, and zeroes the rest, so the
    // length stays the same and the samples are silent.
    QByteArray silence = speech.left(44) + QByteArray(speech.size() - 44, '\0');
    auto cloud = engine(CloudTranscriptionModel::chirp3);

    EXPECT_EQ(runTask(cloud.transcribe(speech, 2, 20, 30)), QStringLiteral("second chunk words"));
    EXPECT_EQ(runTask(cloud.transcribe(silence, 3, 30, 40)), QString());
    EXPECT_EQ(apiErrorKind([&] { runTask(cloud.transcribe(QByteArray("RIFF not a wave"), 4, 40, 50)); }),
              APIError::Kind::serverError);

    const auto chunks = backend.server().transcribedChunks("mem-1");
    // Two chunks, not three: the bytes that are no WAV were refused and not kept, while the silent
    // chunk is kept with an empty transcript.
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].chunkId, "chunk-2");
    EXPECT_EQ(chunks[0].sessionId, "sess-1");
    EXPECT_EQ(chunks[0].audio, speech.toStdString());
    EXPECT_EQ(chunks[0].header("X-Model"), std::nullopt);
    EXPECT_EQ(chunks[1].transcript, "");
}
