#include "RecordDecoding.h"

#include "api/models/AssetGenerationEvent.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

using Event = AssetGenerationEvent;

constexpr char readingBody[] = R"({"identity":"github.com/acme/app","branch":"main","commit":"abc123","treeFingerprint":"tree9"})";

QByteArray workflowEvent(const char* readingJSON)
{
    return QByteArray(R"({"type":"workflow_started","assetId":"a1","workflowId":"wf1","designRevision":"rev2",)")
        + R"("worker":{"id":"w1","reading":)" + readingJSON + "}}";
}

TEST(AssetGenerationEventTest, EventDataIsTheTextAfterDataAndItsSpaces)
{
    struct Case {
        const char* line;
        std::optional<QByteArray> data;
    };
    const Case cases[] = {
        {"data:{\"type\":\"done\"}", QByteArray(R"({"type":"done"})")},
        {"data:   {\"type\":\"done\"}", QByteArray(R"({"type":"done"})")},
        {"data: {\"type\":\"done\"}\r", QByteArray("{\"type\":\"done\"}\r")},
        {"data:\t{}", QByteArray("\t{}")},
        {"data: caf\xc3\xa9", QByteArray("caf\xc3\xa9")},
        {"data:", std::nullopt},
        {"data:    ", std::nullopt},
        {"Data: {\"type\":\"done\"}", std::nullopt},
        {"event: done", std::nullopt},
        {"id: 7", std::nullopt},
        {": keep-alive", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AssetGenerationEvents::eventData(QString::fromUtf8(c.line)), c.data) << c.line;
}

TEST(AssetGenerationEventTest, DecodesEachTypeAndFallsBackToOther)
{
    const CodebaseReadingPayload expectedReading{
        QStringLiteral("github.com/acme/app"), QStringLiteral("main"), QStringLiteral("abc123"), QStringLiteral("tree9")};
    struct Case {
        QByteArray payload;
        Event::Value event;
    };
    const Case cases[] = {
        {R"({"type":"step","step":"Reading the task"})", Event::Step{QStringLiteral("Reading the task")}},
        {R"({"type":"step"})", Event::Step{}},
        {R"({"type":"STEP"})", Event::Other{}},
        {R"({"type":"started","assetId":"a1","extra":[1]})", Event::Started{QStringLiteral("a1")}},
        {R"({"type":"started"})", Event::Other{}},
        {R"({"type":"started","assetId":null})", Event::Other{}},
        {workflowEvent(readingBody),
         Event::WorkflowStarted{{QStringLiteral("a1"), QStringLiteral("wf1"), QStringLiteral("rev2"), QStringLiteral("w1"),
             expectedReading}}},
        {workflowEvent(R"({"identity":"github.com/acme/app","branch":"main","treeFingerprint":"tree9"})"), Event::Other{}},
        {R"({"type":"workflow_started","assetId":"a1","workflowId":"wf1","designRevision":"rev2"})", Event::Other{}},
        {R"({"type":"asset","asset":{"id":"a2"},"assetId":"a1"})", Event::Asset{QStringLiteral("a2")}},
        {R"({"type":"asset","assetId":"a1"})", Event::Other{}},
        {R"({"type":"asset","asset":{}})", Event::Other{}},
        {R"({"type":"asset","asset":"a1"})", Event::Other{}},
        {R"({"type":"done"})", Event::Done{}},
        {R"({"type":"stopped"})", Event::Stopped{}},
        {R"({"type":"stopped","assetId":"a1"})", Event::Stopped{QStringLiteral("a1")}},
        {R"({"type":"error"})", Event::Failed{{QStringLiteral("Draft generation failed"), std::nullopt, std::nullopt}}},
        {R"({"type":"error","message":"Quota reached","code":"QUOTA","assetId":"a1"})",
         Event::Failed{{QStringLiteral("Quota reached"), QStringLiteral("QUOTA"), QStringLiteral("a1")}}},
        {R"({"type":"error","message":7})", Event::Other{}},
        {R"({"type":"done","step":1})", Event::Other{}},
        {R"({"type":"progress"})", Event::Other{}},
        {R"({"type":5})", Event::Other{}},
        {"{}", Event::Other{}},
        {"[1,2]", Event::Other{}},
        {"not json", Event::Other{}},
        {"{\"type\":\"done\"}\r", Event::Done{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Event::decode(c.payload).value, c.event) << c.payload.constData();
}

TEST(AssetGenerationEventTest, RefusalDescribesItselfWithTheBackendMessage)
{
    const auto event = Event::decode(R"({"type":"error"})");
    const auto* failed = std::get_if<Event::Failed>(&event.value);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->refusal.userMessage(), QStringLiteral("Draft generation failed"));
    EXPECT_STREQ(failed->refusal.what(), "Draft generation failed");
}

} // namespace
