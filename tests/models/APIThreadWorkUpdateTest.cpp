#include "RecordDecoding.h"

#include "api/models/APIThreadWorkUpdate.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

using UpdateKind = APIThreadWorkUpdate::Kind;
using Host = APIThreadWorkUpdate::Host;

APIThreadWorkUpdate decodeUpdate(const char* members)
{
    const QByteArray text = QByteArray(R"({"id":"wu1","kind":"note","text":"Done")") + members + "}";
    return json::JsonCoder<APIThreadWorkUpdate>::decode(json::parse(text));
}

TEST(APIThreadWorkUpdateTest, DecodesAFullUpdate)
{
    OutputCapture output;
    const auto update = decodeRecord<APIThreadWorkUpdate>(R"({"id":"wu1","kind":"outcome","actor":"other",
        "text":"  Shipped the slides\n","artifactUrl":"https://example.com/slides","occurredAt":"2025-01-03 11:00:00.000",
        "createdAt":"2025-01-01 00:00:00","host":"cli","hostSource":"client"})");
    APIThreadWorkUpdate expected;
    expected.id = "wu1";
    expected.kind = UpdateKind::outcome;
    expected.isOthersMove = true;
    expected.text = "Shipped the slides";
    expected.artifactURL = QUrl("https://example.com/slides");
    expected.occurredAt = json::decodeDate("2025-01-03T11:00:00Z");
    expected.host = Host::cli;
    expected.hostIsObserved = true;
    EXPECT_EQ(update, expected);
    EXPECT_EQ(update.viaTitle(), "Your update via the Keldra CLI");
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
}

TEST(APIThreadWorkUpdateTest, KindAndTextCanFailTheUpdate)
{
    struct Case {
        const char* text;
        const char* error; // the data-corrupted description, or nullptr for a reported required failure
    };
    const Case cases[] = {
        {R"({"id":"wu1","kind":"Note","text":"Done"})", "Unknown update kind"},
        {R"({"id":"wu1","kind":"comment","text":"Done"})", "Unknown update kind"},
        {R"({"id":"wu1","kind":"note","text":" \n\t"})", "Empty update"},
        {R"({"id":"wu1","text":"Done"})", nullptr},
        {R"({"kind":"note","text":"Done"})", nullptr},
        {R"({"id":"wu1","kind":"note","text":5})", nullptr},
    };
    for (const Case& c : cases) {
        OutputCapture output;
        try {
            decodeRecord<APIThreadWorkUpdate>(c.text);
            ADD_FAILURE() << c.text;
        } catch (const DecodingError& error) {
            if (c.error) {
                EXPECT_EQ(error.debugDescription(), c.error) << c.text;
            }
        }
        const QStringList lines = safeDecodeReports(output);
        EXPECT_EQ(lines.size(), c.error ? 0 : 1) << c.text;
        for (const QString& line : lines)
            EXPECT_TRUE(line.startsWith("[SafeDecode] APIThreadWorkUpdate — REQUIRED field ")) << qPrintable(line);
    }
    for (const char* kind : {"note", "decision", "draft", "action", "outcome"})
        EXPECT_EQ(api_thread_work_update_kind::toRaw(decodeUpdate((QByteArray(R"(,"kind":")") + kind + "\"").constData()).kind), kind);
}

TEST(APIThreadWorkUpdateTest, ArtifactAddressMustBeSecureWithoutCredentials)
{
    struct Case {
        const char* member;
        std::optional<QString> url;
        int reports;
    };
    const Case cases[] = {
        {R"(,"artifactUrl":"https://example.com/a?b=c#d")", "https://example.com/a?b=c#d", 0},
        {R"(,"artifactUrl":"HTTPS://example.com/a")", "https://example.com/a", 0},
        {R"(,"artifactUrl":"http://example.com/a")", std::nullopt, 0},
        {R"(,"artifactUrl":"https:///a")", std::nullopt, 0},
        {R"(,"artifactUrl":"https://user@example.com/a")", std::nullopt, 0},
        {R"(,"artifactUrl":"https://user:secret@example.com/a")", std::nullopt, 0},
        {R"(,"artifactUrl":"https://@example.com/a")", std::nullopt, 0},
        {R"x(,"artifactUrl":"javascript:alert(1)")x", std::nullopt, 0},
        {R"(,"artifactUrl":"https://exa mple.com")", std::nullopt, 0},
        {R"(,"artifactUrl":42)", std::nullopt, 1},
    };
    for (const Case& c : cases) {
        OutputCapture output;
        const auto update = decodeUpdate(c.member);
        EXPECT_EQ(update.artifactURL ? std::optional<QString>(update.artifactURL->toString()) : std::nullopt, c.url) << c.member;
        EXPECT_EQ(safeDecodeReports(output).size(), c.reports) << c.member;
    }
}

TEST(APIThreadWorkUpdateTest, DerivedFieldsFallBack)
{
    struct Case {
        const char* members;
        std::optional<Timestamp> occurredAt;
        Host host;
        bool isOthersMove;
        bool hostIsObserved;
    };
    const auto jan3 = json::decodeDate("2025-01-03T11:00:00Z");
    const auto jan1 = json::decodeDate("2025-01-01T00:00:00Z");
    const Case cases[] = {
        {R"(,"occurredAt":"2025-01-03 11:00:00","createdAt":"2025-01-01 00:00:00")", jan3, Host::other, false, false},
        {R"(,"occurredAt":"soon","createdAt":"2025-01-01T00:00:00Z")", jan1, Host::other, false, false},
        {R"(,"createdAt":"2025-01-01 00:00:00.000")", jan1, Host::other, false, false},
        {R"(,"occurredAt":"soon","createdAt":"later")", std::nullopt, Host::other, false, false},
        {"", std::nullopt, Host::other, false, false},
        {R"(,"host":"claude","actor":"Other","hostSource":"Client")", std::nullopt, Host::claude, false, false},
        {R"(,"host":"Claude","actor":"user","hostSource":"server")", std::nullopt, Host::other, false, false},
        {R"(,"host":"gemini","actor":"other","hostSource":"client")", std::nullopt, Host::other, true, true},
    };
    for (const Case& c : cases) {
        const auto update = decodeUpdate(c.members);
        EXPECT_EQ(update.occurredAt, c.occurredAt) << c.members;
        EXPECT_EQ(update.host, c.host) << c.members;
        EXPECT_EQ(update.isOthersMove, c.isOthersMove) << c.members;
        EXPECT_EQ(update.hostIsObserved, c.hostIsObserved) << c.members;
    }
}

TEST(APIThreadWorkUpdateTest, ViaTitleNamesTheHost)
{
    const std::pair<Host, const char*> cases[] = {
        {Host::claude, "Your update via Claude"}, {Host::chatgpt, "Your update via ChatGPT"},
        {Host::codex, "Your update via Codex"},   {Host::cli, "Your update via the Keldra CLI"},
        {Host::other, "Your update via an assistant"},
    };
    for (const auto& [host, title] : cases) {
        APIThreadWorkUpdate update;
        update.host = host;
        EXPECT_EQ(update.viaTitle(), title);
        EXPECT_EQ(api_thread_work_update_host::fromRaw(api_thread_work_update_host::toRaw(host)), host);
    }
}

} // namespace
