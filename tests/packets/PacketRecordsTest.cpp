/*
 * Checks how packet JSON becomes row summaries, whole documents and root answers, and which input
 * is refused. Row summaries and root answers are decoded straight from text and come back empty
 * when it doesn't fit. A document is decoded from parsed JSON and throws instead, so a helper
 * turns that throw into an empty result. The refused documents each differ from the smallest valid
 * one in a single part, so a failure points to that part.
 */
#include "api/models/PacketDocument.h"
#include "api/models/PacketRootInfo.h"
#include "core/JsonCoder.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

// The smallest document, with the members given merged over it.
json::Json documentJSON(const json::Json& packetMembers = json::Json::object())
{
    json::Json packet = {{"id", "p1"}, {"assetId", "a1"}, {"title", "Drafts"}, {"name", "drafts"}, {"state", "building"}};
    // Members are replaced whole by key, not merged deeper, so a test that passes "progress" has
    // to give all of it.
    packet.update(packetMembers);
    return {{"packet", packet},
            {"files", json::Json::array({{{"path", "tasks.md"}, {"content", "- [x] a"}, {"contentHash", "h"}, {"updatedBy", "me"}}})},
            {"validation", {{"valid", true}, {"issues", json::Json::array()}, {"present", {"tasks"}}, {"missing", json::Json::array()}}}};
}

std::optional<PacketDocument> readDocument(const json::Json& j)
{
    try {
        // Only a DecodingError counts as a refusal. Anything else thrown leaves this function and
        // fails the test.
        return json::JsonCoder<PacketDocument>::decode(j);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

TEST(PacketRecordsTest, RowSummariesReadOnlyTheirOwnShape)
{
    struct Case {
        std::optional<QString> text;
        std::optional<PacketRowSummary> summary;
    };
    // A state word that isn't known doesn't refuse the row: "paused" reads as unknown and keeps
    // its 1 of 4. A state that is a number, a count of 3.7, or counts nested under "progress" give
    // no summary at all.
    for (const Case& c : {
             Case{R"({"name":"drafts","state":"paused","done":1,"total":4})", PacketRowSummary{"drafts", PacketState::unknown, 1, 4}},
             Case{R"({"name":"drafts","state":"handed-off","done":0,"total":0})", PacketRowSummary{"drafts", PacketState::handedOff, 0, 0}},
             Case{R"({"name":"d","state":"done","progress":{"total":3,"done":1}})", std::nullopt},
             Case{R"({"name":"d","state":"done","done":3.7,"total":5})", std::nullopt},
             Case{R"({"name":"d","state":7,"done":3,"total":5})", std::nullopt},
             Case{"", std::nullopt},
             Case{"not json", std::nullopt},
             Case{std::nullopt, std::nullopt},
         }) {
        EXPECT_EQ(PacketRowSummary::decode(c.text), c.summary) << c.text.value_or("<absent>").toStdString();
    }
}

TEST(PacketRecordsTest, DocumentsFailAsAWholeOnAnyBadPart)
{
    const auto plain = readDocument(documentJSON());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->packet.state, PacketState::building);
    EXPECT_FALSE(plain->structure);

    json::Json withoutFiles = documentJSON();
    withoutFiles.erase("files");
    // The device has no label, which is all that sets this session apart from the accepted one
    // further down, where an empty label is enough.
    const json::Json session = {{"id", "s1"}, {"device", {{"id", "d1"}}}, {"lastActiveAt", "2026-01-01T00:00:00Z"}};
    for (const json::Json& bad : {withoutFiles, documentJSON({{"sessions", {session}}}),
                                  documentJSON({{"progress", {{"total", 3.7}, {"done", 1}}}}),
                                  documentJSON({{"pullRequests", {{{"url", "u"}, {"number", 12.5}}}}})}) {
        EXPECT_FALSE(readDocument(bad)) << bad.dump();
    }

    json::Json full = documentJSON({{"sessions", {{{"id", "s1"}, {"device", {{"id", "d1"}, {"label", ""}}},
                                                  {"lastActiveAt", "2026-01-01T00:00:00Z"}}}}});
    full["structure"] = {{{"path", "tasks.md"}, {"editable", true}, {"preamble", {{"body", ""}, {"bodyHash", "h"}}},
                          {"sections", json::Json::array()},
                          {"tasks", {{{"title", "Write"}, {"done", false}, {"group", 2}}, {{"title", "Write"}, {"done", true}},
                                     {{"id", "t3"}, {"title", "Ship"}, {"done", false}}}}}};
    full["validation"]["issues"] = {{{"level", "error"}, {"part", "tasks"}, {"rule", "r"}, {"message", "m"}, {"fix", "f"}}};
    const auto document = readDocument(full);
    ASSERT_TRUE(document);
    const auto& tasks = *document->structure->at(0).tasks;
    // These two tasks differ in done and group, so neither of those may take part in the id.
    EXPECT_EQ(tasks[0].id(), tasks[1].id()) << "items without an id are known by their title";
    EXPECT_EQ(tasks[2].id(), "t3");
    EXPECT_EQ(tasks[0].group, 2);
    // The id is made of the part, the rule, a 0 and the message. The level "error" and the fix "f"
    // are left out of it.
    EXPECT_EQ(document->validation.issues[0].id(), "tasks:r:0:m");
}

TEST(PacketRecordsTest, RootAnswersAreBareOrUnderData)
{
    const PacketRootInfo expected{"/work/packets", "default", false, std::nullopt};
    EXPECT_EQ(decodePacketRootInfo(R"({"root":"/work/packets","source":"default","inRepo":false})"), expected);
    EXPECT_EQ(decodePacketRootInfo(R"({"data":{"root":"/work/packets","source":"default","inRepo":false}})"), expected);
    EXPECT_EQ(decodePacketRootInfo(R"({"root":"/r","source":"s","inRepo":true,"repoSlug":"o/n"})")->repoSlug, "o/n");
    // The third answer lacks source and inRepo, the fourth lacks inRepo under data, and the last
    // is valid JSON but an array.
    for (const char* bad : {"", "not json", R"({"root":"/r"})", R"({"data":{"root":"/r","source":"s"}})", "[]"})
        EXPECT_EQ(decodePacketRootInfo(bad), std::nullopt) << bad;
}

} // namespace
} // namespace keldra
