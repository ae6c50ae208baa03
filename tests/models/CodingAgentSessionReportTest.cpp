/*
 * Checks the report sent about a coding agent session, the repository reading inside it and the
 * reply that comes back. Encoded text is compared exactly, then decoded again to show that nothing
 * is lost. Absent members are left out of the report and the reply, but the reading is different
 * and writes its branch even when there is none. Code that changes the encoding of one of these
 * records has to keep that difference.
 */
#include "RecordDecoding.h"

#include "api/models/CodingAgentSessionReply.h"
#include "api/models/CodingAgentSessionReport.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// Builds a reading in which only the branch varies, so the tests can compare a reading with a
// branch to one without.
RepositoryReadingReport repositoryReading(std::optional<QString> branch)
{
    return {QStringLiteral("github.com/acme/app"), std::move(branch), QStringLiteral("abc123"), QStringLiteral("tree9")};
}

TEST(CodingAgentSessionReportTest, ReportLeavesOutAbsentMembers)
{
    // With the state alone, workerId, reading and why leave no key behind.
    EXPECT_EQ(encodeRecord(CodingAgentSessionReport{QStringLiteral("idle")}), R"({"state":"idle"})");
    EXPECT_EQ(encodeRecord(CodingAgentSessionReport{QStringLiteral("reading"), QStringLiteral("w1"),
                                                    repositoryReading(QStringLiteral("main")), QStringLiteral("asked")}),
              R"({"state":"reading","workerId":"w1","reading":{"identity":"github.com/acme/app","branch":"main",)"
              R"("commit":"abc123","treeFingerprint":"tree9"},"why":"asked"})");
}

TEST(CodingAgentSessionReportTest, ReadingAlwaysWritesBranchAndReadsItBack)
{
    // Without a branch the key is still written, as null, between identity and commit. A reader
    // can then see that there is no branch, where a left-out key would say nothing.
    const QByteArray text = encodeRecord(repositoryReading(std::nullopt));
    EXPECT_EQ(text, R"({"identity":"github.com/acme/app","branch":null,"commit":"abc123","treeFingerprint":"tree9"})");
    EXPECT_EQ(decodeRecord<RepositoryReadingReport>(text.constData()), repositoryReading(std::nullopt));
    EXPECT_EQ(decodeRecord<RepositoryReadingReport>(encodeRecord(repositoryReading(QStringLiteral("dev"))).constData()),
              repositoryReading(QStringLiteral("dev")));
    // Reading is more lenient than writing: a missing branch key gives the same record as an
    // explicit null.
    EXPECT_EQ(decodeRecord<RepositoryReadingReport>(R"({"identity":"github.com/acme/app","commit":"abc123","treeFingerprint":"tree9"})"),
              repositoryReading(std::nullopt));
    // The cases lack treeFingerprint, give the branch as a number, and give a null identity. Only
    // the branch may be null, and when it has a value that must be a text.
    for (const char* bad : {R"({"identity":"i","commit":"c"})", R"({"identity":"i","branch":1,"commit":"c","treeFingerprint":"t"})",
                            R"({"identity":null,"commit":"c","treeFingerprint":"t"})"})
        EXPECT_FALSE(tryDecodeRecord<RepositoryReadingReport>(bad)) << bad;
}

TEST(CodingAgentSessionReportTest, ReplyDecodesStrictlyAndEncodesBack)
{
    // The unknown key extra is ignored, so it is also gone when the reply is encoded again.
    const auto reply = decodeRecord<CodingAgentSessionReply>(R"({"state":"ready","runId":"r1","extra":true})");
    EXPECT_EQ(reply, (CodingAgentSessionReply{QStringLiteral("ready"), std::nullopt, QStringLiteral("r1"), std::nullopt}));
    EXPECT_EQ(encodeRecord(reply), R"({"state":"ready","runId":"r1"})");
    const CodingAgentSessionReply full{QStringLiteral("running"), QStringLiteral("w"), QStringLiteral("r"), QStringLiteral("3")};
    EXPECT_EQ(encodeRecord(full), R"({"state":"running","workerId":"w","runId":"r","revision":"3"})");
    EXPECT_EQ(decodeRecord<CodingAgentSessionReply>(encodeRecord(full).constData()), full);
    // The state is required and may not be null. A revision is a text, so the number 3 is refused
    // where "3" above is accepted.
    for (const char* bad : {R"({"runId":"r1"})", R"({"state":null})", R"({"state":"ready","revision":3})"})
        EXPECT_FALSE(tryDecodeRecord<CodingAgentSessionReply>(bad)) << bad;
}

} // namespace
