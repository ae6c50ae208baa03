#include "RecordDecoding.h"

#include "api/models/AssetGenerateRequest.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

CodebaseReadingPayload reading(std::optional<QString> branch)
{
    return {QStringLiteral("github.com/acme/app"), std::move(branch), QStringLiteral("abc123"), QStringLiteral("tree9")};
}

AssetGenerateRequest identityOnly()
{
    return {QStringLiteral("a1"), QStringLiteral("t1"), QStringLiteral("x1"), QStringLiteral("document"),
        QStringLiteral("Write the brief")};
}

TEST(AssetGenerateRequestTest, LeavesOutAbsentMembersAndKeepsTheOrder)
{
    EXPECT_EQ(encodeRecord(identityOnly()),
        R"({"assetId":"a1","taskId":"t1","actionId":"x1","actionType":"document","actionTitle":"Write the brief"})");

    AssetGenerateRequest full = identityOnly();
    full.prompt = ActionPromptPayload{QStringLiteral("Write it"), {{{QStringLiteral("who"), QStringLiteral("Dana")}}},
        {QStringLiteral("short")}};
    full.structuredData = std::map<QString, QString>{{QStringLiteral("tone"), QStringLiteral("warm")}};
    full.model = QStringLiteral("gpt-6-sol");
    full.codebase = CodebaseGenerationContext{QStringLiteral("w1"), reading(std::nullopt), QStringLiteral("m3")};
    EXPECT_EQ(encodeRecord(full),
        R"({"assetId":"a1","taskId":"t1","actionId":"x1","actionType":"document","actionTitle":"Write the brief",)"
        R"("prompt":{"instruction":"Write it","contextPoints":[{"who":"Dana"}],"outputRequirements":["short"]},)"
        R"("structuredData":{"tone":"warm"},"model":"gpt-6-sol",)"
        R"("codebase":{"workerId":"w1","expectedReading":{"identity":"github.com/acme/app","branch":null,)"
        R"("commit":"abc123","treeFingerprint":"tree9"},"missionRevision":"m3"}})");
}

TEST(AssetGenerateRequestTest, PromptWritesEveryMemberEvenWhenEmpty)
{
    EXPECT_EQ(encodeRecord(ActionPromptPayload{QStringLiteral("Write it")}),
        R"({"instruction":"Write it","contextPoints":[],"outputRequirements":[]})");
}

TEST(AssetGenerateRequestTest, ReadingAlwaysWritesBranchAndReadsBack)
{
    EXPECT_EQ(encodeRecord(reading(QStringLiteral("dev"))),
        R"({"identity":"github.com/acme/app","branch":"dev","commit":"abc123","treeFingerprint":"tree9"})");
    for (const auto& value : {reading(std::nullopt), reading(QStringLiteral("dev"))})
        EXPECT_EQ(decodeRecord<CodebaseReadingPayload>(encodeRecord(value).constData()), value);
    for (const char* bad : {R"({"identity":"i","branch":"b","treeFingerprint":"t"})",
             R"({"identity":"i","branch":2,"commit":"c","treeFingerprint":"t"})", "[]"})
        EXPECT_FALSE(tryDecodeRecord<CodebaseReadingPayload>(bad)) << bad;
}

} // namespace
