#include "RecordDecoding.h"

#include "api/models/BootstrapResponse.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

const char profileReport[] = "[SafeDecode] BootstrapResponse — REQUIRED field \"profile\" failed to decode as Profile: ";
const char recentsReport[] = "[SafeDecode] BootstrapResponse — Field \"recents\" is not an array, returning []";

TEST(BootstrapResponseTest, ProfileOnlyGivesAnEmptyReplyWithOneReport)
{
    OutputCapture output;
    const auto reply = decodeRecord<BootstrapResponse>(R"({"profile":{"id":"u1"}})");
    EXPECT_EQ(reply.profile, (BootstrapResponse::Profile{"u1", {}, {}, {}, {}}));
    EXPECT_TRUE(reply.recents.empty());
    EXPECT_FALSE(reply.threadCount || reply.appMinVersion);
    EXPECT_EQ(safeDecodeReports(output), QStringList{recentsReport});

    output.clear();
    EXPECT_FALSE(decodeRecord<BootstrapResponse>(R"({"profile":{"id":"u1","email":null},"recents":[]})").profile.email);
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
}

TEST(BootstrapResponseTest, MembersDegradeWithoutFailingTheReply)
{
    struct Case {
        const char* members;
        std::optional<qint64> threadCount;
        QStringList reports;
    };
    const Case cases[] = {
        {R"("recents":[],"config":[],"threadCount":0)", 0, {}},
        {R"("recents":[],"config":"text","appMinVersion":null)", std::nullopt, {}},
        {R"("recents":[],"config":null)", std::nullopt, {}},
        {R"("recents":[],"config":{"flags":{"a":1}})", std::nullopt, {}},
        {R"("recents":[],"threadCount":12.5)", std::nullopt,
         {"[SafeDecode] BootstrapResponse — Field \"threadCount\" failed to decode as Int: "}},
        {R"("recents":[],"threadCount":"12")", std::nullopt,
         {"[SafeDecode] BootstrapResponse — Field \"threadCount\" failed to decode as Int: "}},
        {R"("recents":[],"appMinVersion":2)", std::nullopt,
         {"[SafeDecode] BootstrapResponse — Field \"appMinVersion\" failed to decode as String: "}},
        {R"("recents":null)", std::nullopt, {recentsReport}},
        {R"("recents":[{"type":"thread","id":"th1"},{"type":"thread","id":7}])", std::nullopt,
         {"[SafeDecode] BootstrapResponse — Array[1] in \"recents\" failed to decode as RecentItem, skipping"}},
    };
    for (const Case& c : cases) {
        OutputCapture output;
        const QByteArray text = QByteArray(R"({"profile":{"id":"u1"},)") + c.members + "}";
        const auto reply = decodeRecord<BootstrapResponse>(text.constData());
        EXPECT_EQ(reply.threadCount, c.threadCount) << c.members;
        EXPECT_FALSE(reply.profile.email);
        const QStringList lines = safeDecodeReports(output);
        ASSERT_EQ(lines.size(), c.reports.size()) << c.members;
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(c.reports[i])) << lines[i].toStdString();
    }
    OutputCapture output;
    const auto reply = decodeRecord<BootstrapResponse>(
        R"({"profile":{"id":"u1"},"recents":[{"type":"thread","id":"th1"},{"type":"thread","id":7}]})");
    ASSERT_EQ(reply.recents.size(), 1u);
    EXPECT_EQ(reply.recents[0].id, "th1");
}

TEST(BootstrapResponseTest, AnUnreadableProfileFailsTheReplyWithOneReport)
{
    for (const char* text : {R"({"profile":{"id":"u1","email":5},"recents":"x"})", R"({"recents":"x"})",
                             R"({"profile":{"firstName":"Ana"}})", R"({"profile":"u1"})"}) {
        OutputCapture output;
        EXPECT_FALSE(tryDecodeRecord<BootstrapResponse>(text)) << text;
        const QStringList lines = safeDecodeReports(output);
        ASSERT_EQ(lines.size(), 1) << text;
        EXPECT_TRUE(lines[0].startsWith(profileReport)) << lines[0].toStdString();
        EXPECT_GT(lines[0].size(), qsizetype(sizeof profileReport)) << "the error's text follows";
    }
    OutputCapture output;
    EXPECT_FALSE(tryDecodeRecord<BootstrapResponse>("[]"));
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
}

TEST(BootstrapResponseTest, ReadsTheStandInBackendsReplyOverHTTP)
{
    TestBackend backend;
    OutputCapture output;
    const auto reply = runTask(backend.client().get<BootstrapResponse>(QStringLiteral("/api/private/mobile/bootstrap")));
    EXPECT_EQ(reply.profile.id, "demo-user");
    EXPECT_EQ(reply.profile.email, "demo@keldra.local");
    EXPECT_FALSE(reply.profile.picture);
    ASSERT_EQ(reply.recents.size(), 3u);
    EXPECT_EQ(reply.recents[0], (RecentItem{"thread", "thr-demo-1", "Quarterly planning",
                                            "Budget review moved to Thursday; slides due Wednesday.", 12, true,
                                            json::decodeDate("2025-01-09T08:00:12.345Z")}));
    EXPECT_FALSE(reply.recents[2].snippet || reply.recents[2].messageCount);
    EXPECT_EQ(reply.threadCount, 3);
    EXPECT_EQ(reply.appMinVersion, "1.0.0");
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
}

} // namespace
