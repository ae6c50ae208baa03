/*
 * Checks the records exchanged when an email is saved to a thread: the encoded requests, and the
 * decoded result, progress status and flag state. Requests are compared as exact text, so key
 * order and empty values matter. Replies go through expectStrictKeys first, then through single
 * cases for values that a key check does not show.
 */
#include "RecordDecoding.h"
#include "StrictRecordChecks.h"

#include "api/models/EmailFlagState.h"
#include "api/models/EmailInterestResult.h"
#include "api/models/EmailOperationStatus.h"
#include "api/models/EmailSaveRequests.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

TEST(EmailOperationRecordsTest, SaveRequestsWriteEveryKeyEmptyTextsIncluded)
{
    // The three empty braces are the selection, the intent and the thread id. The selection is
    // written as kind "full_message" by default, and the two texts appear as "" instead of being
    // left out.
    const EmailAddToThreadRequest add{QStringLiteral("u1"), QStringLiteral("r1"), {}, {}, {}};
    EXPECT_EQ(encodeRecord(add),
              R"({"operationId":"u1","expectedBodyRevision":"r1","selection":{"kind":"full_message"},)"
              R"("intent":"","threadId":""})");
    const EmailStartThreadRequest start{QStringLiteral("u2"), QStringLiteral("r2"), {}, QStringLiteral("why"),
                                        QStringLiteral("New plan")};
    EXPECT_EQ(encodeRecord(start),
              R"({"operationId":"u2","expectedBodyRevision":"r2","selection":{"kind":"full_message"},)"
              R"("intent":"why","title":"New plan"})");
}

TEST(EmailOperationRecordsTest, RepliesDecodeStrictly)
{
    // The empty second list means that no key of this record may be missing.
    expectStrictKeys<EmailInterestResult>(
        R"({"operationId":"u1","evidenceId":"e1","linkId":"l1","threadId":"t1","userEvidenceRevision":7,"replayed":true})",
        {"operationId", "evidenceId", "linkId", "threadId", "userEvidenceRevision", "replayed"}, {});
    // The same reply with replayed set to false, to show that the value comes from the text.
    EXPECT_FALSE(decodeRecord<EmailInterestResult>(
                     R"({"operationId":"u1","evidenceId":"e1","linkId":"l1","threadId":"t1","userEvidenceRevision":7,"replayed":false})")
                     .replayed);

    // The failure and the three ids are optional, while the revision is needed whatever the
    // progress is.
    expectStrictKeys<EmailOperationStatus>(
        R"({"operationId":"u1","action":"add_to_thread","progress":"failed","failure":{"kind":"ingest","reason":"Too large"},)"
        R"("evidenceId":"e1","linkId":"l1","threadId":"t1","userEvidenceRevision":3})",
        {"operationId", "action", "progress", "userEvidenceRevision"}, {"failure", "evidenceId", "linkId", "threadId"});

    expectStrictKeys<EmailFlagState>(R"({"flagged":true})", {"flagged"}, {});
    EXPECT_TRUE(decodeRecord<EmailFlagState>(R"({"flagged":true})").flagged);
}

TEST(EmailOperationRecordsTest, StatusReadsItsProgressExactly)
{
    // The unknown key "other" is ignored, and the four absent optional members read as none, not
    // as empty texts.
    const auto pending = decodeRecord<EmailOperationStatus>(
        R"({"operationId":"u1","action":"a","progress":"pending","userEvidenceRevision":1,"other":[]})");
    EXPECT_EQ(pending, (EmailOperationStatus{QStringLiteral("u1"), QStringLiteral("a"), EmailOperationProgress::pending,
                                             std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1}));

    const auto failed = decodeRecord<EmailOperationStatus>(
        R"({"operationId":"u1","action":"a","progress":"failed","failure":{"kind":"k","reason":"r"},"userEvidenceRevision":1})");
    EXPECT_EQ(failed.failure, (EmailOperationFailure{QStringLiteral("k"), QStringLiteral("r")}));

    // Progress has no fallback: a different case, an unlisted word or an empty text fails the
    // whole status. "Done" fails although done is one of the values.
    for (const char* progress : {"PENDING", "Done", "running", ""}) {
        const std::string text = std::string(R"({"operationId":"u1","action":"a","progress":")") + progress
            + R"(","userEvidenceRevision":1})";
        EXPECT_FALSE(tryDecodeRecord<EmailOperationStatus>(text.c_str())) << progress;
    }
    // A failure that is present has to be complete; without its reason the status around it fails
    // too.
    EXPECT_FALSE(tryDecodeRecord<EmailOperationStatus>(
        R"({"operationId":"u1","action":"a","progress":"failed","failure":{"kind":"k"},"userEvidenceRevision":1})"));

    // Putting the progress in a QSet needs a hash and equality for the enum. Of the three entries
    // the repeated done collapses, which leaves two.
    const QSet<EmailOperationProgress> seen{EmailOperationProgress::done, EmailOperationProgress::done,
                                            EmailOperationProgress::queued};
    EXPECT_EQ(seen.size(), 2);
}

} // namespace
