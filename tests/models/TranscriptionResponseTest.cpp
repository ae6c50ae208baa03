/*
 * Checks how the answers to transcription, commit and upload calls are decoded, and how a stored
 * media file is written and read back. These records are strict: a missing required member or a
 * value of the wrong type makes the whole decode fail. Absent optional members stay unset. A
 * stored media file has its own reader, which takes optional text and answers bad input with an
 * empty result.
 */
#include "RecordDecoding.h"

#include "api/models/FileUploadResponse.h"
#include "api/models/StoredMediaFile.h"
#include "api/models/TranscriptCommitResponse.h"
#include "api/models/TranscriptionResponse.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

TEST(TranscriptionResponseTest, DecodesChunkTranscriptions)
{
    const auto full = decodeRecord<TranscriptionResponse>(
        R"({"transcript":"hello there","chunkId":"chunk-3","confidence":0.93,"error":"partial"})");
    EXPECT_EQ(full.transcript, "hello there");
    EXPECT_EQ(full.chunkId, "chunk-3");
    EXPECT_EQ(full.confidence, 0.93);
    EXPECT_EQ(full.error, "partial");
    EXPECT_EQ(decodeRecord<TranscriptionResponse>(R"({"transcript":"x","confidence":1})").confidence, 1.0)
        << "a whole number is a floating-point number too";

    // An empty transcript is a valid answer. What is required is that the key is there and holds a
    // string.
    const auto empty = decodeRecord<TranscriptionResponse>(R"({"transcript":""})");
    EXPECT_EQ(empty.transcript, "");
    EXPECT_FALSE(empty.chunkId || empty.confidence || empty.error);

    // An error does not stand in for the transcript: the first text has one and still fails. The
    // last two have a good transcript and fail on an optional member.
    for (const char* text : {R"({"error":"no audio"})", R"({"transcript":null})", R"({"transcript":"x","confidence":"high"})",
                             R"({"transcript":"x","chunkId":3})"})
        EXPECT_FALSE(tryDecodeRecord<TranscriptionResponse>(text)) << text;
}

TEST(TranscriptionResponseTest, CommitAnswerHasOnlyOptionalMembers)
{
    // An empty object is enough, as nothing is required.
    const auto empty = decodeRecord<TranscriptCommitResponse>("{}");
    EXPECT_FALSE(empty.success || empty.committedCount || empty.message || empty.error);
    // An explicit null for error reads the same as leaving it out.
    const auto full = decodeRecord<TranscriptCommitResponse>(R"({"success":true,"committedCount":12,"message":"ok","error":null})");
    EXPECT_EQ(full.success, true);
    EXPECT_EQ(full.committedCount, 12);
    EXPECT_EQ(full.message, "ok");
    EXPECT_FALSE(full.error);
    // Being optional does not loosen the types: 1.5 and "12" are no count and 1 is no boolean. A
    // bare null fails too, because the document itself must be an object.
    for (const char* text : {R"({"committedCount":1.5})", R"({"committedCount":"12"})", R"({"success":1})", "null"})
        EXPECT_FALSE(tryDecodeRecord<TranscriptCommitResponse>(text)) << text;
}

TEST(TranscriptionResponseTest, FileUploadAnswer)
{
    const auto full = decodeRecord<FileUploadResponse>(R"({"success":true,"transcriptId":"m1","gcsUrl":"gs://b/f",
        "canonicalUrl":"https://x/f","filename":"f.pdf","status":"processing","documentCount":3,
        "extractedContent":"text","extractedContentType":"text/plain","error":"none"})");
    EXPECT_TRUE(full.success);
    EXPECT_EQ(full.transcriptId, "m1");
    EXPECT_EQ(full.gcsUrl, "gs://b/f");
    EXPECT_EQ(full.canonicalUrl, "https://x/f");
    EXPECT_EQ(full.filename, "f.pdf");
    EXPECT_EQ(full.status, "processing");
    EXPECT_EQ(full.documentCount, 3);
    EXPECT_EQ(full.extractedContent, "text");
    EXPECT_EQ(full.extractedContentType, "text/plain");
    EXPECT_EQ(full.error, "none");

    // Only success is required, so a refused upload needs to carry just its reason. The members
    // about the file then stay unset and do not become empty strings or zero.
    const auto failed = decodeRecord<FileUploadResponse>(R"({"success":false,"error":"too large"})");
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.error, "too large");
    EXPECT_FALSE(failed.transcriptId || failed.gcsUrl || failed.canonicalUrl || failed.filename || failed.status
                 || failed.documentCount || failed.extractedContent || failed.extractedContentType);
    EXPECT_FALSE(decodeRecord<FileUploadResponse>(R"({"success":false})").error);

    // The first text lacks success and the second gives it as a string. The rest succeed in form
    // but hold one optional member of the wrong type.
    for (const char* text : {R"({"error":"too large"})", R"({"success":"false"})", R"({"success":true,"documentCount":"3"})",
                             R"({"success":true,"documentCount":2.5})", R"({"success":true,"status":{}})"})
        EXPECT_FALSE(tryDecodeRecord<FileUploadResponse>(text)) << text;
}

TEST(StoredMediaFileTest, EncodesAndReadsBackStoredText)
{
    const StoredMediaFile file{QStringLiteral("/home/u/rec/m1.m4a"), QStringLiteral("file:///home/u/rec/m1.m4a")};
    // The stored form is this JSON text, with slashes left unescaped, and both members are plain
    // strings, so the address keeps its three slashes on the way back.
    const QByteArray text = encodeRecord(file);
    EXPECT_EQ(text, R"({"originalPath":"/home/u/rec/m1.m4a","url":"file:///home/u/rec/m1.m4a"})");
    const auto back = StoredMediaFile::decoded(QString::fromUtf8(text));
    // The result is dereferenced below, so the test has to stop here if nothing was read.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->originalPath, file.originalPath);
    EXPECT_EQ(back->url, file.url);

    EXPECT_FALSE(StoredMediaFile::decoded(std::nullopt));
    // Both members are required and must be strings. Empty text, text that is no JSON and an array
    // with the right two values all give no file, without an exception reaching the caller.
    for (const char* stored : {"", "not json", R"({"originalPath":"/a"})", R"({"originalPath":"/a","url":null})",
                               R"({"originalPath":1,"url":"u"})", R"(["/a","u"])"})
        EXPECT_FALSE(StoredMediaFile::decoded(QString::fromLatin1(stored))) << stored;
}

} // namespace
