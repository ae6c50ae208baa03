/*
 * Pins how pipeline jobs and retry answers are decoded and how a retry request is encoded.
 * decodeRecord is used where a record is expected, tryDecodeRecord where an empty result is the
 * expected failure, and an OutputCapture alive around the call collects the text from which
 * safeDecodeReports takes the report lines. Jobs and their page are lenient: a bad member costs
 * its value and one report, a bad job costs only itself. The retry answer is strict: it fails
 * whole and writes no report.
 */
#include "RecordDecoding.h"

#include "api/models/PipelineJobsResponse.h"
#include "api/models/PipelineRetryRequest.h"
#include "api/models/PipelineRetryResponse.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

TEST(APIPipelineJobTest, DecodesEveryMember)
{
    // The capture must exist before the decode, because the last check reads from it that neither
    // the unknown key "extra" nor a valid member caused a report.
    OutputCapture output;
    const auto job = decodeRecord<APIPipelineJob>(R"({"id":"j1","type":"transcribe","title":"Standup",
        "status":"failed","memoryId":"m1","progress":0.5,"error":"boom","date":"2025-01-02 03:04:05",
        "source":"upload","captureType":"meeting-notes","extra":[1]})");
    EXPECT_EQ(job.id, "j1");
    EXPECT_EQ(job.type, "transcribe");
    EXPECT_EQ(job.title, "Standup");
    EXPECT_EQ(job.status, "failed");
    EXPECT_EQ(job.memoryId, "m1");
    EXPECT_EQ(job.progress, 0.5);
    EXPECT_EQ(job.error, "boom");
    EXPECT_EQ(job.date, "2025-01-02 03:04:05");
    EXPECT_EQ(job.source, "upload");
    EXPECT_EQ(job.captureType, "meeting-notes");
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
}

TEST(APIPipelineJobTest, AbsentAndNullMembersTakeTheirDefaultsSilently)
{
    // The first text leaves the members out, the second sets several to null, and both must look
    // alike to a caller: "unknown" for type and status, an empty string for date and source, unset
    // for the optional members.
    for (const char* text : {R"({"id":"j1"})", R"({"id":"j1","type":null,"status":null,"date":null,"source":null,
                                 "title":null,"progress":null})"}) {
        OutputCapture output;
        const auto job = decodeRecord<APIPipelineJob>(text);
        EXPECT_EQ(job.type, "unknown");
        EXPECT_EQ(job.status, "unknown");
        EXPECT_EQ(job.date, "");
        EXPECT_EQ(job.source, "");
        // This tests presence, not value: a stored 0.0 or empty string would also fail here.
        EXPECT_FALSE(job.title || job.memoryId || job.progress || job.error || job.captureType);
        EXPECT_TRUE(safeDecodeReports(output).isEmpty()) << text;
    }
}

TEST(APIPipelineJobTest, MistypedMembersAreReportedAndFallBack)
{
    struct Case {
        const char* key;
        const char* value;
        const char* type;
    };
    // Each row breaks exactly one member, so exactly one report is due. Numbers are not turned
    // into text: date 20250102 falls back to "" instead of becoming "20250102".
    const Case cases[] = {
        {"type", "7", "String"},        {"title", "true", "String"},    {"status", "[]", "String"},
        {"memoryId", "{}", "String"},   {"progress", "\"half\"", "Double"}, {"error", "1.5", "String"},
        {"date", "20250102", "String"}, {"source", "false", "String"},  {"captureType", "[\"x\"]", "String"},
    };
    for (const auto& c : cases) {
        OutputCapture output;
        // The value is spliced in as raw JSON; the progress row becomes
        // {"id":"j1","progress":"half"}.
        const QByteArray text = QByteArray(R"({"id":"j1",")") + c.key + "\":" + c.value + "}";
        const auto job = json::JsonCoder<APIPipelineJob>::decode(json::parse(text));
        EXPECT_EQ(job.type, "unknown");
        EXPECT_EQ(job.status, "unknown");
        EXPECT_EQ(job.date, "");
        EXPECT_EQ(job.source, "");
        EXPECT_FALSE(job.title || job.memoryId || job.progress || job.error || job.captureType);
        const QStringList lines = safeDecodeReports(output);
        ASSERT_EQ(lines.size(), 1) << c.key;
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[SafeDecode] APIPipelineJob — Field \"%1\" failed to decode as %2: ")
                                            .arg(QLatin1String(c.key), QLatin1String(c.type))))
            << lines[0].toStdString();
        // Quotes are stripped from the value before the search, so for "half" the bare word must
        // be missing from the report too.
        EXPECT_FALSE(lines[0].contains(QString::fromLatin1(c.value).remove(u'"'))) << "reports never quote input values";
    }
}

TEST(APIPipelineJobTest, JobWithoutUsableIdFails)
{
    for (const char* text : {R"({"type":"x"})", R"({"id":null})", R"({"id":42})", R"("j1")"}) {
        OutputCapture output;
        EXPECT_FALSE(tryDecodeRecord<APIPipelineJob>(text)) << text;
        const QStringList lines = safeDecodeReports(output);
        // The opening quote tells the bare JSON string from the three objects, which get as far as
        // the id and report it.
        if (text[0] == '"') {
            EXPECT_TRUE(lines.isEmpty()) << "a non-object fails before any member is read";
        } else {
            ASSERT_EQ(lines.size(), 1) << text;
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[SafeDecode] APIPipelineJob — REQUIRED field \"id\" failed to decode as String: ")));
        }
    }
}

TEST(PipelineJobsResponseTest, NonListItemsGiveNoJobs)
{
    // A page without a usable list still decodes, to an empty one. Here even an absent or null
    // member is reported, unlike in a job.
    for (const char* text : {R"({})", R"({"items":null})", R"({"items":{"id":"j1"}})", R"({"items":3})"}) {
        OutputCapture output;
        EXPECT_TRUE(decodeRecord<PipelineJobsResponse>(text).items.empty()) << text;
        EXPECT_EQ(safeDecodeReports(output),
                  QStringList{QStringLiteral("[SafeDecode] PipelineJobsResponse — Field \"items\" is not an array, returning []")});
    }
    EXPECT_FALSE(tryDecodeRecord<PipelineJobsResponse>("[]")) << "the page itself must be an object";
}

TEST(PipelineJobsResponseTest, BadJobsAreSkippedInOrder)
{
    OutputCapture output;
    const auto page = decodeRecord<PipelineJobsResponse>(
        R"({"items":[{"id":"a"},{"title":"no id","nested":[[null],{"x":[]}]},17,{"id":"b","progress":"x"}]})");
    ASSERT_EQ(page.items.size(), 2u);
    EXPECT_EQ(page.items[0].id, "a");
    EXPECT_EQ(page.items[1].id, "b");
    EXPECT_FALSE(page.items[1].progress);

    // The one-pass attempt stops at the first bad job; the walk then reads every job again.
    const QString required = QStringLiteral("[SafeDecode] APIPipelineJob — REQUIRED field \"id\" failed to decode as String: ");
    const QStringList lines = safeDecodeReports(output);
    // Line by line: the first pass reports the missing id of entry 1 and stops; the walk reports
    // it again and skips entry 1, then skips entry 2, where 17 is no object and so adds no line of
    // its own; last comes the mistyped progress of entry 3, which costs only that member.
    ASSERT_EQ(lines.size(), 5) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(required));
    EXPECT_TRUE(lines[1].startsWith(required));
    EXPECT_EQ(lines[2], QStringLiteral("[SafeDecode] PipelineJobsResponse — Array[1] in \"items\" failed to decode as APIPipelineJob, skipping"));
    EXPECT_EQ(lines[3], QStringLiteral("[SafeDecode] PipelineJobsResponse — Array[2] in \"items\" failed to decode as APIPipelineJob, skipping"));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("[SafeDecode] APIPipelineJob — Field \"progress\" failed to decode as Double: ")));
}

TEST(PipelineRetryTest, RequestWritesBothKeysInOrder)
{
    EXPECT_EQ(encodeRecord(PipelineRetryRequest{QStringLiteral("j1"), QStringLiteral("retry")}),
              R"({"jobId":"j1","action":"retry"})");
    // Empty values do not drop their keys.
    EXPECT_EQ(encodeRecord(PipelineRetryRequest{}), R"({"jobId":"","action":""})");
}

TEST(PipelineRetryTest, AnswerDecodesStrictly)
{
    const auto answer = decodeRecord<PipelineRetryResponse>(R"({"success":true,"jobId":"j2","other":1})");
    EXPECT_TRUE(answer.success);
    EXPECT_EQ(answer.jobId, "j2");
    EXPECT_FALSE(decodeRecord<PipelineRetryResponse>(R"({"success":false,"jobId":null})").jobId);

    // These failures are silent. success has no default, and neither 1 nor "true" passes for a
    // Bool; jobId may be null but not a number.
    OutputCapture output;
    for (const char* text : {R"({"jobId":"j2"})", R"({"success":null})", R"({"success":1})", R"({"success":"true"})",
                              R"({"success":true,"jobId":5})"})
        EXPECT_FALSE(tryDecodeRecord<PipelineRetryResponse>(text)) << text;
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
}

} // namespace
