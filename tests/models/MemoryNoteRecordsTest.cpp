/*
 * Checks the small records exchanged around notes and memories: replies to retranscribe, improve,
 * naming and attendee calls, and the bodies sent for attendee updates and summaries. Replies are
 * strict, so a bad member fails the decode without a report. Bodies leave out unset optionals.
 * CaptureInputValue is the special case, being written as either a bare JSON string or a person
 * object with no wrapper around it.
 */
#include "RecordDecoding.h"

#include "api/models/AttendeesUpdateRequest.h"
#include "api/models/AttendeesUpdateResponse.h"
#include "api/models/CaptureInputValue.h"
#include "api/models/ImproveNotesResult.h"
#include "api/models/MemoryReplies.h"
#include "api/models/RetranscribeResponse.h"
#include "api/models/TextNoteCreated.h"
#include "api/models/TextNoteNaming.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

TEST(MemoryNoteRecordsTest, RepliesDecodeWithOptionalMembersAbsent)
{
    // The empty braces stand for optionals without a value, so the comparison also proves that
    // absent members were not filled with false or an empty text.
    EXPECT_EQ(decodeRecord<RetranscribeResponse>(R"({"ok":true})"), (RetranscribeResponse{true, {}, {}, {}}));
    // A null optional reads the same as a missing one, and the unknown key "x" is ignored whatever
    // its type.
    EXPECT_EQ(decodeRecord<RetranscribeResponse>(
                  R"({"ok":false,"reattributed":true,"reason":"busy","summaryStarted":null,"x":[]})"),
        (RetranscribeResponse{false, true, QStringLiteral("busy"), {}}));
    EXPECT_EQ(decodeRecord<ImproveNotesResult>(R"({"improved":false,"reason":"too short"})"),
        (ImproveNotesResult{false, {}, QStringLiteral("too short"), {}}));
    EXPECT_EQ(decodeRecord<ImproveNotesResult>(R"({"improved":true,"text":"Better","model":"m"})"),
        (ImproveNotesResult{true, QStringLiteral("Better"), {}, QStringLiteral("m")}));
    EXPECT_EQ(decodeRecord<TextNoteCreated>(
                  R"({"id":"n1","title":"Idea","createdAt":"2025-01-02 03:04:05","created":true})"),
        (TextNoteCreated{"n1", "Idea", "2025-01-02 03:04:05", true}));
    // An empty title is a valid value, whereas the strict test below shows that a reply without
    // the title key fails.
    EXPECT_EQ(decodeRecord<TextNoteNaming>(R"({"named":false,"title":"","reason":"empty"})"),
        (TextNoteNaming{false, "", QStringLiteral("empty")}));
    EXPECT_EQ(decodeRecord<AttendeesUpdateResponse>(R"({"attendees":["Ann","Bo"]})").attendees,
        (std::vector<QString>{"Ann", "Bo"}));
    EXPECT_TRUE(decodeRecord<MemorySummarizeResponse>(R"({"ok":true})").ok);
}

TEST(MemoryNoteRecordsTest, StrictRepliesFailOnMissingOrMistypedMembers)
{
    OutputCapture output;
    EXPECT_FALSE(tryDecodeRecord<RetranscribeResponse>(R"({"reattributed":true})"));
    EXPECT_FALSE(tryDecodeRecord<RetranscribeResponse>(R"({"ok":true,"summaryStarted":"yes"})"));
    EXPECT_FALSE(tryDecodeRecord<ImproveNotesResult>(R"({"improved":"true"})"));
    EXPECT_FALSE(tryDecodeRecord<ImproveNotesResult>(R"({"improved":true,"text":5})"));
    EXPECT_FALSE(tryDecodeRecord<TextNoteCreated>(R"({"id":"n1","title":"Idea","createdAt":"t"})"));
    EXPECT_FALSE(tryDecodeRecord<TextNoteCreated>(R"({"id":"n1","title":null,"createdAt":"t","created":true})"));
    EXPECT_FALSE(tryDecodeRecord<TextNoteNaming>(R"({"named":true})"));
    // One number among the names rejects the reply. A memory's tags, by contrast, skip such an
    // element.
    EXPECT_FALSE(tryDecodeRecord<AttendeesUpdateResponse>(R"({"attendees":["Ann",3]})"));
    EXPECT_FALSE(tryDecodeRecord<MemorySummarizeResponse>(R"({})"));
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
}

TEST(MemoryNoteRecordsTest, BodiesWriteOnlyWhatIsSet)
{
    // The attendee list is written even when empty, so an empty request still carries the key.
    EXPECT_EQ(encodeRecord(AttendeesUpdateRequest{}), R"({"attendees":[]})");
    EXPECT_EQ(encodeRecord(MemorySummarizeBody{}), "{}");
    EXPECT_EQ(encodeRecord(MemorySummarizeBody{{}, {}, {}, true}), R"({"force":true})");
    // Here force is set to false and must be written. Omission depends on whether a value is
    // present, not on whether it is true.
    const MemorySummarizeBody full{QStringLiteral("m"), QStringLiteral("1-1-notes"),
        std::map<QString, CaptureInputValue>{{"counterpart", CaptureInputValue::person({"Dana", {}})}}, false};
    EXPECT_EQ(encodeRecord(full),
        R"({"model":"m","captureType":"1-1-notes","captureInputs":{"counterpart":{"name":"Dana"}},"force":false})");
}

TEST(MemoryNoteRecordsTest, CaptureInputIsOneJSONValue)
{
    const auto person = CaptureInputValue::person({"Dana Reyes", QStringLiteral("dana@example.com")});
    const auto text = CaptureInputValue::text("Acme / Q3");
    EXPECT_EQ(encodeRecord(person), R"({"name":"Dana Reyes","email":"dana@example.com"})");
    EXPECT_EQ(encodeRecord(CaptureInputValue::person({"Bo", {}})), R"({"name":"Bo"})");
    EXPECT_EQ(encodeRecord(text), R"("Acme / Q3")");
    // The members arrive in the opposite order from the one the encoder uses, and the result is
    // still equal.
    EXPECT_EQ(decodeRecord<CaptureInputValue>(R"({"email":"dana@example.com","name":"Dana Reyes"})"), person);
    EXPECT_EQ(decodeRecord<CaptureInputValue>(R"("Acme / Q3")"), text);
    // A null email leaves the optional empty. That differs from an optional holding a null
    // QString, which counts as present.
    EXPECT_NE(decodeRecord<CaptureInputValue>(R"({"name":"Bo","email":null})"),
        CaptureInputValue::person({"Bo", QString()}));
    // A value must be a string or an object with a name. A person with a mistyped email fails
    // outright and does not fall back to another form.
    for (const char* bad : {"12", "null", "[]", R"({"email":"a@b"})", R"({"name":"Bo","email":1})"})
        EXPECT_FALSE(tryDecodeRecord<CaptureInputValue>(bad)) << bad;
}

} // namespace
