#include "RecordDecoding.h"

#include "api/models/AssetDetailResponse.h"
#include "api/models/EmailHeaderEdits.h"
#include "api/models/WireRecord.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

const char dataReport[] =
    "[SafeDecode] AssetDetailResponse — Field \"data\" is a string but not valid JSON for AssetDataPayload";

QByteArray asset(const QByteArray& members)
{
    return R"({"id":"a1")" + members + "}";
}

TEST(AssetDetailResponseTest, DecodesAFullAsset)
{
    OutputCapture output;
    const auto decoded = decodeRecord<AssetDetailResponse>(R"({"id":"a1","title":"Reply to Ana","assetType":"email",
        "summary":"Short","content":"Hi Ana","updatedAt":"2025-01-02T03:04:05Z","createdAt":"2025-01-01T00:00:00Z",
        "isFavorite":true,"data":{"taskId":"t1","actionId":"x1","actionType":"email",
          "structuredData":{"to":[{"name":"Ana","email":"ana@x"}],"suggestedSubject":"Re","suggestedSections":["a"],
                            "targetAudience":"team"},
          "emailHeaders":{"subject":"Re","from":"me@x","to":"ana@x, bo@x","cc":"c@x","bcc":"b@x"},
          "gmailDraft":{"draftId":"d1","threaded":true,"url":"https://mail","savedAt":"s","editedInGmailAt":"e"},
          "draftOutcome":{"state":"sent","at":"t","by":"me","sent":{"gmailMessageId":"g","gmailThreadId":"th",
                          "sentAt":"s","editedInGmail":false,"body":"b"}},
          "outdated":{"kind":"sender","gmailMessageId":"g2","sentAt":"s","fromName":"Bo","snippet":"hey","dismissedAt":"d"},
          "notebook":{"storage":"s3","exportVersion":2}}})");
    EXPECT_EQ(decoded.title, "Reply to Ana");
    EXPECT_EQ(decoded.assetType, "email");
    EXPECT_EQ(decoded.summary, "Short");
    EXPECT_EQ(decoded.content, "Hi Ana");
    EXPECT_EQ(decoded.updatedAt, json::decodeDate("2025-01-02T03:04:05Z"));
    EXPECT_EQ(decoded.createdAt, json::decodeDate("2025-01-01T00:00:00Z"));
    EXPECT_TRUE(decoded.isFavorite);
    EXPECT_FALSE(decoded.packetSummary);
    ASSERT_TRUE(decoded.data);
    const AssetDataPayload& data = *decoded.data;
    EXPECT_EQ(data.taskId, "t1");
    EXPECT_EQ(data.structuredData->to, (std::vector<PersonRef>{{"Ana", "ana@x"}}));
    EXPECT_EQ(data.emailHeaders->to, "ana@x, bo@x");
    EXPECT_EQ(data.gmailDraft, (AssetGmailDraft{"d1", true, "https://mail", "s", "e"}));
    EXPECT_EQ(data.draftOutcome->sent->editedInGmail, false);
    EXPECT_EQ(data.outdated->fromName, "Bo");
    EXPECT_EQ(data.notebook, (AssetNotebookData{"s3", 2}));
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
}

TEST(AssetDetailResponseTest, DefaultsAndReportedMembers)
{
    const TestClock clock;
    const wire_record::DecodingClockOverride pinned(clock);
    {
        OutputCapture output;
        const auto decoded = decodeRecord<AssetDetailResponse>(R"({"id":"a1"})");
        EXPECT_EQ(decoded.title, "");
        EXPECT_EQ(decoded.assetType, "unknown");
        EXPECT_EQ(decoded.updatedAt, clock.now());
        EXPECT_EQ(decoded.createdAt, clock.now());
        EXPECT_FALSE(decoded.isFavorite || decoded.summary || decoded.content || decoded.data);
        EXPECT_TRUE(safeDecodeReports(output).isEmpty()) << "a missing key is not a failure";
    }
    OutputCapture output;
    const auto decoded = decodeRecord<AssetDetailResponse>(R"({"id":"a1","title":1,"assetType":{},"summary":[],
        "content":2,"updatedAt":"soon","createdAt":0,"isFavorite":"yes"})");
    EXPECT_EQ(decoded.assetType, "unknown");
    EXPECT_EQ(decoded.updatedAt, clock.now());
    EXPECT_FALSE(decoded.isFavorite);
    const QStringList lines = safeDecodeReports(output);
    const QStringList keys = {"title", "assetType", "summary", "content", "updatedAt", "createdAt", "isFavorite"};
    ASSERT_EQ(lines.size(), keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith("[SafeDecode] AssetDetailResponse — Field \"" + keys[i] + "\" failed to decode as "));

    output.clear();
    EXPECT_FALSE(tryDecodeRecord<AssetDetailResponse>(R"({"title":"x"})"));
    ASSERT_EQ(safeDecodeReports(output).size(), 1);
    EXPECT_TRUE(safeDecodeReports(output)[0].startsWith(
        "[SafeDecode] AssetDetailResponse — REQUIRED field \"id\" failed to decode as String: "));
}

TEST(AssetDetailResponseTest, SideDataComesAsObjectOrJSONText)
{
    struct Case {
        QByteArray data;
        std::optional<QString> taskId; // none: no payload
        bool reported;
    };
    const Case cases[] = {
        {R"("data":{"taskId":"t1"})", "t1", false},
        {R"("data":"{\"taskId\":\"t1\"}")", "t1", false},
        {R"("data":"not json")", std::nullopt, true},
        {R"("data":"{\"taskId\":1}")", std::nullopt, true},
        {R"("data":"null")", std::nullopt, true},
        {R"("data":{"taskId":1})", std::nullopt, false},
        {R"("data":{"gmailDraft":{}})", std::nullopt, false},
        {R"("data":{"structuredData":{"to":["ana@x"]}})", std::nullopt, false},
        {R"("data":{"draftOutcome":{"state":"sent","sent":{"editedInGmail":"no"}}})", std::nullopt, false},
        {R"("data":null)", std::nullopt, false},
        {R"("data":7)", std::nullopt, false},
        {"", std::nullopt, false},
    };
    for (const Case& c : cases) {
        OutputCapture output;
        const auto decoded = decodeRecord<AssetDetailResponse>(asset(c.data.isEmpty() ? "" : "," + c.data).constData());
        EXPECT_EQ(decoded.data.has_value(), c.taskId.has_value()) << c.data.toStdString();
        if (decoded.data) {
            EXPECT_EQ(decoded.data->taskId, c.taskId);
        }
        EXPECT_EQ(safeDecodeReports(output), c.reported ? QStringList{dataReport} : QStringList{}) << c.data.toStdString();
    }
}

TEST(AssetDataPayloadTest, RecipientsReadLeniently)
{
    OutputCapture output;
    const auto data = decodeRecord<AssetStructuredData>(R"({"to":[{"name":"Ana"},{"name":"Bo","email":5},{}]})");
    EXPECT_EQ(data.to, (std::vector<PersonRef>{{"Ana", ""}, {"Bo", ""}, {"", ""}}));
    const QStringList lines = safeDecodeReports(output);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("[SafeDecode] PersonRef — Field \"email\" failed to decode as String: "));
    EXPECT_FALSE(tryDecodeRecord<AssetStructuredData>(R"({"to":["ana@x"]})"));
}

TEST(AssetDataPayloadTest, StrictDraftParts)
{
    EXPECT_FALSE(tryDecodeRecord<AssetGmailDraft>(R"({"url":"https://mail"})"));
    EXPECT_EQ(decodeRecord<AssetGmailDraft>(R"({"draftId":"d1"})"), (AssetGmailDraft{"d1", {}, {}, {}, {}}));
    EXPECT_FALSE(tryDecodeRecord<AssetGmailDraft>(R"({"draftId":"d1","threaded":"yes"})"));
    EXPECT_FALSE(tryDecodeRecord<AssetDraftOutcome>(R"({"state":"sent","sent":{"editedInGmail":"true"}})"));
    EXPECT_FALSE(tryDecodeRecord<AssetEmailHeaders>(R"({"to":["a@x"]})"));
    EXPECT_FALSE(tryDecodeRecord<AssetDraftOutdated>(R"({"kind":1})"));
    EXPECT_FALSE(tryDecodeRecord<AssetNotebookData>(R"({"exportVersion":"2"})"));
    EXPECT_EQ(decodeRecord<AssetDraftOutdated>(R"({"kind":null})"), AssetDraftOutdated{});
}

TEST(AssetDataPayloadTest, OutdatedNoticeText)
{
    const QString ownReply = "You replied in Gmail after this draft was written. It may be out of date.";
    const QString fixed = " wrote again after this draft was written. It may be out of date.";
    struct Case {
        std::optional<QString> kind;
        std::optional<QString> fromName;
        QString text;
    };
    const Case cases[] = {
        {"own_reply", "Bo", ownReply},
        {"own_reply", std::nullopt, ownReply},
        {"Own_Reply", "Bo", "Bo" + fixed},
        {"sender", "Bo", "Bo" + fixed},
        {std::nullopt, "Bo", "Bo" + fixed},
        {std::nullopt, "", "They" + fixed},
        {std::nullopt, std::nullopt, "They" + fixed},
        {"sender", " ", "  wrote again after this draft was written. It may be out of date."},
    };
    for (const Case& c : cases) {
        AssetDraftOutdated outdated;
        outdated.kind = c.kind;
        outdated.fromName = c.fromName;
        EXPECT_EQ(outdated.noticeText(), c.text);
    }
}

TEST(AssetDataPayloadTest, HeaderEditsWriteOnlyWhatChanges)
{
    EXPECT_EQ(encodeRecord(EmailHeaderEdits{.subject = "Re"}), R"({"subject":"Re"})");
    EXPECT_EQ(encodeRecord(EmailHeaderEdits{}), "{}");
    EXPECT_EQ(encodeRecord(EmailHeaderEdits{"S", "t@x", "c@x", "b@x"}), R"({"subject":"S","to":"t@x","cc":"c@x","bcc":"b@x"})");
}

} // namespace
