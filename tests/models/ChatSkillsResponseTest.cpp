/*
 * Checks the list of chat skills a reply carries, together with the surface and platform values.
 * Single skills are decoded and encoded again to pin down which members may be absent and in which
 * order keys are written. The status table is then tested in both directions, and the list test
 * puts bad skills next to a good one to show that nothing is skipped. The enum values match their
 * raw texts exactly, so a different case or an unlisted text is an error.
 */
#include "RecordDecoding.h"

#include "api/models/ChatSkillPlatform.h"
#include "api/models/ChatSkillSurface.h"
#include "api/models/ChatSkillsResponse.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// Holds just the required members, in the order the encoder writes them, because the text is also
// compared with encoded output.
constexpr const char* minimalSkill =
    R"({"id":"owed","command":"owed","title":"What I owe","description":"On your plate","kind":"prompt","status":"ready"})";

TEST(ChatSkillsResponseTest, SkillDecodesRequiredAndOptionalMembers)
{
    const auto skill = decodeRecord<ChatSkillState>(minimalSkill);
    EXPECT_EQ(skill.id, "owed");
    EXPECT_EQ(skill.kind, "prompt");
    EXPECT_EQ(skill.status, ChatSkillState::Status::ready);
    EXPECT_FALSE(skill.argumentHint);
    EXPECT_FALSE(skill.note);
    // The optional members that were absent must stay absent here, not turn into null.
    EXPECT_EQ(encodeRecord(skill), minimalSkill);

    const char* full = R"({"id":"coding","command":"coding","title":"Ask Codex","description":"Ask","argumentHint":"where?",)"
                       R"("kind":"coding","status":"needs_setup","reason":"checking","fix":"Checking…","action":"settings/codebase",)"
                       R"("device":"mac-1","lastReportAt":"2025-01-03T10:00:00Z","note":"Runs on your Mac"})";
    const auto codingSkill = decodeRecord<ChatSkillState>(full);
    EXPECT_EQ(codingSkill.status, ChatSkillState::Status::needsSetup);
    EXPECT_EQ(codingSkill.lastReportAt, "2025-01-03T10:00:00Z");
    EXPECT_EQ(codingSkill.fix, QStringLiteral("Checking…"));
    EXPECT_EQ(encodeRecord(codingSkill), full) << "keys are written in field order";
    EXPECT_EQ(decodeRecord<ChatSkillState>(encodeRecord(codingSkill).constData()), codingSkill);
}

TEST(ChatSkillsResponseTest, StatusesMatchTheirRawValuesExactly)
{
    // The raw texts differ from the enumerator names where there are two words: needsSetup is
    // needs_setup and notHere is not_here.
    const std::pair<ChatSkillState::Status, const char*> table[] = {
        {ChatSkillState::Status::ready, "ready"},
        {ChatSkillState::Status::needsSetup, "needs_setup"},
        {ChatSkillState::Status::notHere, "not_here"},
        {ChatSkillState::Status::off, "off"},
    };
    for (const auto& [status, raw] : table) {
        EXPECT_EQ(chat_skill_state_status::toRaw(status), raw);
        EXPECT_EQ(chat_skill_state_status::fromRaw(QString::fromLatin1(raw)), status);
    }
    // needsSetup is the name used in code and not a raw value, so it is refused just like a wrong
    // case or the empty text.
    for (const char* unlisted : {"pending", "Ready", "needsSetup", ""})
        EXPECT_FALSE(chat_skill_state_status::fromRaw(QString::fromLatin1(unlisted))) << unlisted;
}

TEST(ChatSkillsResponseTest, OneBadSkillFailsTheWholeResponse)
{
    const auto good = decodeRecord<ChatSkillsResponse>((QByteArray(R"({"skills":[)") + minimalSkill + "]}").constData());
    ASSERT_EQ(good.skills.size(), 1u);

    // In order: status missing, unlisted, and null, then an optional note of the wrong type, then
    // a missing id. An optional member may be left out, but once present it has to have the right
    // type.
    const char* badSkills[] = {
        R"({"id":"a","command":"a","title":"A","description":"d","kind":"prompt"})",
        R"({"id":"a","command":"a","title":"A","description":"d","kind":"prompt","status":"pending"})",
        R"({"id":"a","command":"a","title":"A","description":"d","kind":"prompt","status":null})",
        R"({"id":"a","command":"a","title":"A","description":"d","kind":"prompt","status":"ready","note":3})",
        R"({"command":"a","title":"A","description":"d","kind":"prompt","status":"ready"})",
    };
    for (const char* bad : badSkills) {
        // The good skill comes first, so a decoder that kept what it had read so far would return
        // one skill and fail this test.
        const QByteArray response = QByteArray(R"({"skills":[)") + minimalSkill + "," + bad + "]}";
        EXPECT_FALSE(tryDecodeRecord<ChatSkillsResponse>(response.constData())) << bad;
    }
    // The list itself is required: a missing, null or non-array value is not read as an empty
    // list.
    for (const char* bad : {"{}", R"({"skills":null})", R"({"skills":{}})"})
        EXPECT_FALSE(tryDecodeRecord<ChatSkillsResponse>(bad)) << bad;
}

TEST(ChatSkillsResponseTest, SurfaceAndPlatformRoundTripTheirRawValues)
{
    EXPECT_EQ(encodeRecord(ChatSkillSurface::document), R"("document")");
    EXPECT_EQ(decodeRecord<ChatSkillSurface>(R"("chat")"), ChatSkillSurface::chat);
    EXPECT_EQ(encodeRecord(ChatSkillPlatform::iphone), R"("iphone")");
    EXPECT_EQ(decodeRecord<ChatSkillPlatform>(R"("mac")"), ChatSkillPlatform::mac);
    // One set of bad inputs serves both types, because none of the four is a raw value of either.
    // Null fails too, as there is no default to fall back on.
    for (const char* bad : {R"("Chat")", R"("ipad")", "1", "null"}) {
        EXPECT_FALSE(tryDecodeRecord<ChatSkillSurface>(bad)) << bad;
        EXPECT_FALSE(tryDecodeRecord<ChatSkillPlatform>(bad)) << bad;
    }
}

} // namespace
