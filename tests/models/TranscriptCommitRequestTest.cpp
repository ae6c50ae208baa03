/*
 * Checks the exact JSON text of a transcript commit request and of the source records nested in
 * it. The comparisons are on whole strings, so a change in key order, number form or the omission
 * of unset members makes them fail. The source records are also read back, first from their own
 * output and then from damaged input. The helpers at the top build the timestamps and the session
 * anchor that several tests share.
 */
#include "RecordDecoding.h"

#include "api/models/TranscriptCommitRequest.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// The result of the parse is dereferenced unchecked, so the text passed in must be a valid date
// and time.
Timestamp at(const char* text)
{
    return *timestamp::parseInternetDateTime(QString::fromLatin1(text), true);
}

// Only the start, the pauses and the two devices are set; the version, sample rate, frame length
// and "none" for the processing seen in the encoded text come from the record's defaults.
SourceSessionAnchor anchor()
{
    SourceSessionAnchor anchor;
    anchor.wallClockStart = at("2025-03-04T05:06:07.890Z");
    // The numbers agree with each other: 32000 samples at 16000 a second are 2 seconds, which
    // takes the start at 07.890 to the pause at 09.890.
    anchor.pauses = {{32000, at("2025-03-04T05:06:09.890Z"), at("2025-03-04T05:06:12.000Z")}};
    anchor.micDevice = {"Built-in Microphone", "builtin"};
    anchor.outputRoute = {"Headset", "bluetooth"};
    return anchor;
}

TEST(TranscriptCommitRequestTest, OnlyTheMemoryAndActionWhenNothingElseIsSet)
{
    // The action is written though it was never set here, while unset optional members leave no
    // key behind, not even a null.
    EXPECT_EQ(encodeRecord(TranscriptCommitRequest{QStringLiteral("mem-1")}), R"({"memoryId":"mem-1","action":"commit"})");
}

TEST(TranscriptCommitRequestTest, EveryMemberInOrderWithNestedForms)
{
    TranscriptCommitRequest request{QStringLiteral("mem-1")};
    request.lines = std::vector<QString>{"Hello"};
    request.session = anchor();
    // The lengths are given because the first byte of one array is zero, and a length found by
    // searching for the terminator would be 0. In base64 the bytes 00 b4 become ALQ= and ff 28
    // become /yg=.
    request.activity = std::vector<SourceActivityFrames>{{12, QByteArray("\x00\xb4", 2), QByteArray("\xff\x28", 2)}};
    // The first word has segment 0 and the second has none, which shows that a zero is written and
    // only an unset value is left out.
    request.words = std::vector<SourceChunkWords>{{"chunk-0", 0, "word", {{0, 420, "Hello", 0}, {420, 800, "there", {}}}}};
    request.file = StoredMediaFile{"/tmp/rec.m4a", "https://storage.example/rec.m4a"};
    request.recordingStart = QStringLiteral("2025-03-04T05:06:07Z");
    request.captureType = QStringLiteral("1-1-notes");
    // The map sorts by key, so "company" comes out before "counterpart" although it is inserted
    // second. A text is written as a bare string and a person as an object.
    request.captureInputs = std::map<QString, CaptureInputValue>{
        {"counterpart", CaptureInputValue::person({"Dana", {}})}, {"company", CaptureInputValue::text("Acme")}};
    request.trimFromSeconds = 0.0;
    EXPECT_EQ(encodeRecord(request),
        R"({"memoryId":"mem-1","action":"commit","lines":["Hello"],)"
        R"("session":{"v":1,"wallClockStart":"2025-03-04T05:06:07.890Z","sampleRate":16000,"frameMs":50,)"
        R"("pauses":[{"atSample":32000,"wallStart":"2025-03-04T05:06:09.890Z","wallEnd":"2025-03-04T05:06:12.000Z"}],)"
        R"("micDevice":{"name":"Built-in Microphone","transport":"builtin"},)"
        R"("outputRoute":{"name":"Headset","transport":"bluetooth"},"micProcessing":"none"},)"
        R"("activity":[{"i":12,"m":"ALQ=","s":"/yg="}],)"
        R"("words":[{"chunkId":"chunk-0","chunkStartMs":0,"granularity":"word","words":[)"
        R"({"startMs":0,"endMs":420,"text":"Hello","seg":0},{"startMs":420,"endMs":800,"text":"there"}]}],)"
        R"("file":{"originalPath":"/tmp/rec.m4a","url":"https://storage.example/rec.m4a"},)"
        R"("recordingStart":"2025-03-04T05:06:07Z","captureType":"1-1-notes",)"
        R"("captureInputs":{"company":"Acme","counterpart":{"name":"Dana"}},"trimFromSeconds":0.0})");
}

// A list or map that is set but empty differs from one that is unset: it is written as [] or {}.
TEST(TranscriptCommitRequestTest, EmptyListsAndMapsAreWritten)
{
    TranscriptCommitRequest request{QStringLiteral("mem-1")};
    request.lines = std::vector<QString>{};
    request.captureInputs = std::map<QString, CaptureInputValue>{};
    EXPECT_EQ(encodeRecord(request), R"({"memoryId":"mem-1","action":"commit","lines":[],"captureInputs":{}})");
}

TEST(TranscriptCommitRequestTest, SourceRecordsReadBackWhatTheyWrite)
{
    const auto original = anchor();
    // The encoder's bytes go back in as a C string, which works because binary data travels as
    // base64 and leaves no zero byte in the text.
    EXPECT_EQ(decodeRecord<SourceSessionAnchor>(encodeRecord(original).constData()), original);
    const SourceActivityFrames frames{12, QByteArray("\x00\xb4", 2), QByteArray("\xff\x28", 2)};
    EXPECT_EQ(decodeRecord<SourceActivityFrames>(encodeRecord(frames).constData()), frames);
    const SourceChunkWords chunk{"chunk-3", 90500, "word", {{0, 420, "Hello", {}}}};
    EXPECT_EQ(decodeRecord<SourceChunkWords>(encodeRecord(chunk).constData()), chunk);
}

TEST(TranscriptCommitRequestTest, SourceRecordsReadStrictlyExceptBase64)
{
    // Text that is not base64 empties its own member and leaves the other readable, so the record
    // survives.
    const auto frames = decodeRecord<SourceActivityFrames>(R"({"i":3,"m":"not base64!","s":"/yg="})");
    EXPECT_TRUE(frames.mic.isEmpty());
    EXPECT_EQ(frames.sys, QByteArray("\xff\x28", 2));
    // The long member names are not accepted as keys, and without the short ones the record fails.
    EXPECT_FALSE(tryDecodeRecord<SourceActivityFrames>(R"({"firstFrame":3,"mic":"","sys":""})"));
    EXPECT_FALSE(tryDecodeRecord<SourceTimedWord>(R"({"startMs":0,"text":"Hi"})"));
    EXPECT_FALSE(decodeRecord<SourceTimedWord>(R"({"startMs":0,"endMs":5,"text":"Hi"})").seg);
    // Everything here is valid except the start time, so the failure can come from the date alone.
    EXPECT_FALSE(tryDecodeRecord<SourceSessionAnchor>(
        R"({"v":1,"wallClockStart":"yesterday","sampleRate":16000,"frameMs":50,"pauses":[],)"
        R"("micDevice":{"name":"m","transport":"t"},"outputRoute":{"name":"o","transport":"t"},"micProcessing":"none"})"));
}

} // namespace
