/*
 * Checks how audio, speech status, upload and reindex replies are read from JSON text, and how an
 * upload request is written. Tests expecting success call decodeRecord, while tests expecting
 * failure call tryDecodeRecord, which turns a DecodingError into an empty result. The reply
 * records are strict: a missing required member or a mistyped one rejects the whole reply. Request
 * tests compare exact serialized text, so member order and omitted keys are part of what they
 * check.
 */
#include "RecordDecoding.h"

#include "api/models/MemoryAudioResponse.h"
#include "api/models/MemoryAudioUploadRequest.h"
#include "api/models/MemoryAudioUploadResponse.h"
#include "api/models/ReindexJobResponse.h"
#include "api/models/TTSStatusResponse.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

TEST(MemoryAudioResponseTest, RequiredTextAndTwoOptionalTexts)
{
    const auto audio = decodeRecord<MemoryAudioResponse>(
        R"({"url":"https://storage.example/a.m4a","contentType":"audio/mp4","expiresAt":"2025-01-02T03:04:05Z","x":1})");
    EXPECT_EQ(audio.url, "https://storage.example/a.m4a");
    EXPECT_EQ(audio.contentType, "audio/mp4");
    EXPECT_EQ(audio.expiresAt, "2025-01-02T03:04:05Z");
    // A null contentType and a missing expiresAt both end as empty optionals, so callers cannot
    // tell the two apart.
    const auto bare = decodeRecord<MemoryAudioResponse>(R"({"url":"u","contentType":null})");
    EXPECT_FALSE(bare.contentType || bare.expiresAt);

    const auto tts = decodeRecord<TTSStatusResponse>(R"({"status":"ready","url":"u","workflowId":"w"})");
    EXPECT_EQ(tts.status, "ready");
    EXPECT_EQ(tts.url, "u");
    EXPECT_EQ(tts.workflowId, "w");
    const auto pending = decodeRecord<TTSStatusResponse>(R"({"status":"pending"})");
    EXPECT_FALSE(pending.url || pending.workflowId);
}

TEST(MemoryAudioResponseTest, StrictRepliesFailWhole)
{
    OutputCapture output;
    // The required url refuses absence and null alike. The optional members accept null but not
    // another JSON type, so a numeric expiresAt is not converted to text.
    for (const char* text : {R"({})", R"({"url":null})", R"({"url":1})", R"({"url":"u","contentType":2})",
                             R"({"url":"u","expiresAt":1735787045})", "[]"})
        EXPECT_FALSE(tryDecodeRecord<MemoryAudioResponse>(text)) << text;
    for (const char* text : {R"({"url":"u"})", R"({"status":"ready","workflowId":12})", R"({"status":"ready","url":[]})"})
        EXPECT_FALSE(tryDecodeRecord<TTSStatusResponse>(text)) << text;
    for (const char* text : {R"({"uploadUrl":"u","contentType":"audio/mp4"})",
                             R"({"uploadUrl":"u","uploadPath":"p","contentType":null})",
                             R"({"uploadUrl":"u","uploadPath":"p","contentType":"c","expiresAt":false})"})
        EXPECT_FALSE(tryDecodeRecord<MemoryAudioUploadResponse>(text)) << text;
    for (const char* text : {R"({})", R"({"jobId":3})"})
        EXPECT_FALSE(tryDecodeRecord<ReindexJobResponse>(text)) << text;
    // Strict records throw instead of substituting defaults, so none of the failures above may
    // leave a report line.
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
}

TEST(MemoryAudioResponseTest, UploadAnswerAndReindexJob)
{
    const auto upload = decodeRecord<MemoryAudioUploadResponse>(
        R"({"uploadUrl":"https://storage.example/put","uploadPath":"users/u/m1.m4a","contentType":"audio/mp4"})");
    EXPECT_EQ(upload.uploadUrl, "https://storage.example/put");
    EXPECT_EQ(upload.uploadPath, "users/u/m1.m4a");
    EXPECT_EQ(upload.contentType, "audio/mp4");
    EXPECT_FALSE(upload.expiresAt);
    // The space-separated form comes back unchanged because expiresAt is held as text and is not
    // parsed as a date.
    EXPECT_EQ(decodeRecord<MemoryAudioUploadResponse>(
                  R"({"uploadUrl":"u","uploadPath":"p","contentType":"c","expiresAt":"2025-01-02 03:04:05"})")
                  .expiresAt,
              "2025-01-02 03:04:05");

    EXPECT_EQ(decodeRecord<ReindexJobResponse>(R"({"jobId":"r1","status":"queued","count":3})").jobId, "r1");
}

TEST(MemoryAudioUploadRequestTest, WritesSizeOnlyWhenKnown)
{
    EXPECT_EQ(encodeRecord(MemoryAudioUploadRequest{QStringLiteral("a.m4a"), 1234, MemoryAudioKind::recording}),
              R"({"filename":"a.m4a","size":1234,"kind":"recording"})");
    // An unknown size drops the key altogether instead of writing null.
    EXPECT_EQ(encodeRecord(MemoryAudioUploadRequest{QStringLiteral("a.m4a"), std::nullopt, MemoryAudioKind::sources}),
              R"({"filename":"a.m4a","kind":"sources"})");
    // Zero is a known size and must still be written, so the encoder has to test for presence and
    // not for a nonzero value.
    EXPECT_EQ(encodeRecord(MemoryAudioUploadRequest{QStringLiteral("empty.wav"), 0, MemoryAudioKind::sources}),
              R"({"filename":"empty.wav","size":0,"kind":"sources"})");
}

TEST(MemoryAudioUploadRequestTest, KindMatchesExactTextsOnly)
{
    EXPECT_EQ(memory_audio_kind::fromRaw(QStringLiteral("recording")), MemoryAudioKind::recording);
    EXPECT_EQ(memory_audio_kind::fromRaw(QStringLiteral("sources")), MemoryAudioKind::sources);
    // Matching does no case folding or trimming and has no fallback kind: a wrong case, a missing
    // letter, a leading space and an empty text each give no value.
    for (const char* text : {"Recording", "source", "SOURCES", " recording", ""})
        EXPECT_FALSE(memory_audio_kind::fromRaw(QString::fromLatin1(text))) << text;
}

} // namespace
