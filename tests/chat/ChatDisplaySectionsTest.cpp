/*
 * Checks how stored chat messages turn into the sections and rows that a conversation displays.
 * Sections are flattened to short lines of text, so a table can pair a message with what it should
 * show. The tests cover whole messages, a partly streamed answer, the tag parser and the choice of
 * display text. The last one takes the full path: rows go into a database, are fetched as records,
 * become messages and end up as sections.
 */
#include "chat/ChatDisplaySections.h"

#include "core/JsonCoder.h"
#include "core/ServerDate.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QStringList>

#include <gtest/gtest.h>

using namespace keldra;

namespace {

ResponseData sectionPayload(const char* json)
{
    return json::JsonCoder<ResponseData>::decode(json::parse(QByteArray(json)));
}

// The id is fixed to "m", which is why the expected row ids start with "m-". The date is fixed as
// well, so results do not depend on the clock.
ConversationMessage sectionMessage(const char* type, const char* content, const char* payload = nullptr,
                              const char* sender = "assistant")
{
    ConversationMessage message{QStringLiteral("m"), QString::fromUtf8(type), QString::fromUtf8(sender),
                                QString::fromUtf8(content), std::nullopt, *parseServerDate(QStringLiteral("2025-01-02T03:04:05Z"))};
    // Without a payload the message keeps no data at all, which is a different case from an empty
    // JSON object.
    if (payload)
        message.data = sectionPayload(payload);
    return message;
}

// One line per section and row, so a table can say what a conversation shows.
QString describeSectionRow(const DisplayRow& row)
{
    // The row is tried against one kind after another, and a kind without a branch is described by
    // its id alone. Passing the strings to one arg() call fills the places in a single pass, so a
    // "%1" inside the content is not replaced.
    if (const auto* text = row.as<DisplayRow::Text>())
        return QStringLiteral("%1 %2: %3").arg(text->id, text->label, text->content);
    if (const auto* list = row.as<DisplayRow::BulletList>())
        return QStringLiteral("%1 %2 bullets: %3").arg(list->id, list->label, QStringList(list->items.begin(), list->items.end()).join(u'|'));
    if (const auto* list = row.as<DisplayRow::NumberedList>())
        return QStringLiteral("%1 %2 numbered: %3").arg(list->id, list->label, QStringList(list->items.begin(), list->items.end()).join(u'|'));
    if (const auto* tools = row.as<DisplayRow::ToolUse>())
        return QStringLiteral("%1 tools: %2").arg(tools->id).arg(tools->tools.size());
    // The plan's length is printed even when it is zero, which lets a waiting run without steps be
    // told from no progress row.
    if (const auto* progress = row.as<DisplayRow::AgentProgressRow>())
        return QStringLiteral("%1 progress: %2 steps").arg(progress->id).arg(progress->progress.plan.size());
    if (const auto* card = row.as<DisplayRow::NotebookCardRow>())
        return QStringLiteral("%1 notebook %2, progress %3").arg(card->id, card->card.title, card->progress ? "yes" : "no");
    return row.id();
}

// Rows are indented under their answer, so the flat list still shows which section they belong to.
// Cards print at the outer level because they are sections, not rows.
QStringList describeSections(const std::vector<DisplaySection>& sections)
{
    QStringList lines;
    for (const DisplaySection& section : sections) {
        if (const auto* query = section.as<DisplaySection::UserQuery>()) {
            lines << QStringLiteral("question %1: %2").arg(query->id, query->content);
        } else if (const auto* answer = section.as<DisplaySection::AssistantResponse>()) {
            lines << QStringLiteral("answer %1%2").arg(answer->id, answer->isStreaming ? " streaming" : "");
            for (const DisplayRow& row : answer->rows)
                lines << QStringLiteral("  ") + describeSectionRow(row);
        } else if (const auto* card = section.as<DisplaySection::AssetCard>()) {
            lines << QStringLiteral("card %1 %2 asset %3: %4").arg(card->id, card->kind, card->assetId.value_or("none"), card->goal);
        }
    }
    return lines;
}

TEST(ChatDisplaySectionsTest, MessagesBecomeSectionsAndRows)
{
    // One payload fills several kinds of row at once, so the case can check their order and that
    // the progress goes into the notebook row instead of getting its own.
    const char* notebookPayload = R"({"notebookCard":{"notebookAssetId":"n1","title":"Revenue"},
        "agentProgress":{"plan":[{"text":"Load","state":"doing"}],"spentUsd":0,"budgetUsd":1,"elapsedMs":0,"budgetMs":1},
        "toolUses":[{"functionName":"getMemories"}],"reasoning":"Because","response":"Up 4%"})";
    // The %1 stands right after the input object of the second call. Filled with nothing, it
    // leaves a call still without output; filled with the output member, it names the asset.
    const char* draftCall = R"({"toolUses":[{"functionName":"getThreads"},
        {"functionName":"startBackgroundJob","input":{"kind":"draft","goal":"Write the memo"}%1}]})";
    // Both byte arrays are kept in variables because constData() points into them while the table
    // below is being built.
    const QByteArray draftWithoutAsset = QString::fromUtf8(draftCall).arg("").toUtf8();
    const QByteArray draftWithAsset = QString::fromUtf8(draftCall).arg(R"(,"output":{"assetId":"doc-9"})").toUtf8();
    // Tagged text is split at known tags, and text in front of the first one is dropped: "Preamble
    // [RESPONSE] body" shows just "body". With no known tag, the text stays whole, brackets
    // included. A bracket holding a digit or hyphen is ordinary text. A draft job adds a card
    // after the answer, with or without an asset id, while both tool calls stay counted in the
    // tool row.
    const struct {
        const char* name;
        // The type and sender matter as much as the text. A system message shows nothing despite
        // its visible text, and a blank user message is not filled from the payload's response. An
        // assistant message of a response kind whose response is empty falls back to the payload's
        // content, ahead of its summary, under the id "m-fallback".
        ConversationMessage message;
        // An empty list means that the message produces no section, not an answer without rows.
        QStringList shown;
    } cases[] = {
        {"question", sectionMessage("agentQuery", "When?", nullptr, "user"), {"question m: When?"}},
        {"two known tags, trimmed", sectionMessage("agentResponse", "", R"({"response":"[REASONING]\n first \n[RESPONSE] second "})"),
         {"answer m", "  m-reasoning Reasoning: first", "  m-response Response: second"}},
        {"unknown tag only", sectionMessage("note", "[NOTE] keep all of it"),
         {"answer m", "  m-content Response: [NOTE] keep all of it"}},
        {"text before a known tag", sectionMessage("note", "Preamble [RESPONSE] body"), {"answer m", "  m-response Response: body"}},
        {"repeated tag keeps the last", sectionMessage("note", "[REASONING] one [REASONING] two"),
         {"answer m", "  m-reasoning Reasoning: two"}},
        {"digits and hyphens are no tag", sectionMessage("note", "[RESPONSE] do [STEP-1] then [STEP2]"),
         {"answer m", "  m-response Response: do [STEP-1] then [STEP2]"}},
        {"underscored tag is camel cased and not shown", sectionMessage("note", "[MAIN_POINTS] a [RESPONSE] b"),
         {"answer m", "  m-response Response: b"}},
        {"notebook carries the progress, then tools, then text",
         sectionMessage("agentResponse", "Up 4%", notebookPayload),
         {"answer m", "  m-notebook notebook Revenue, progress yes", "  m-toolUse tools: 1", "  m-reasoning Reasoning: Because",
          "  m-response Response: Up 4%"}},
        {"waiting with an empty plan shows progress",
         sectionMessage("basicResponse", "", R"({"agentProgress":{"plan":[],"waiting":true,"spentUsd":0,"budgetUsd":1,"elapsedMs":0,"budgetMs":1},"response":"Hi"})"),
         {"answer m", "  m-progress progress: 0 steps", "  m-response Response: Hi"}},
        {"not waiting with an empty plan shows none",
         sectionMessage("basicResponse", "", R"({"agentProgress":{"plan":[],"waiting":false,"spentUsd":0,"budgetUsd":1,"elapsedMs":0,"budgetMs":1},"response":"Hi"})"),
         {"answer m", "  m-response Response: Hi"}},
        {"main points only", sectionMessage("summary", "", R"({"mainPoints":["a","b"]})"),
         {"answer m", "  m-mainPoints Main Points bullets: a|b"}},
        {"action items only", sectionMessage("summary", "", R"({"actionItems":["call"],"followUp":[]})"),
         {"answer m", "  m-actionItems Potential actions numbered: call"}},
        {"plain payload prefers content", sectionMessage("other", "", R"({"text":"T","content":"C"})"), {"answer m", "  m-content Response: C"}},
        {"blank text falls back", sectionMessage("agentResponse", "", R"({"response":"","content":"C","summary":"S"})"),
         {"answer m", "  m-fallback Response: C"}},
        {"background draft before its asset", sectionMessage("toolUse", "", draftWithoutAsset.constData()),
         {"answer m", "  m-toolUse tools: 2", "card m-asset-tile draft asset none: Write the memo"}},
        {"background draft with its asset", sectionMessage("toolUse", "", draftWithAsset.constData()),
         {"answer m", "  m-toolUse tools: 2", "card m-asset-tile draft asset doc-9: Write the memo"}},
        {"stored answer of a response kind", sectionMessage("agentResponse", "Plain", R"({"response":"Plain"})"),
         {"answer m", "  m-response Response: Plain"}},
        {"hidden kinds never show", sectionMessage("system", "Visible text", R"({"response":"x"})"), {}},
        {"blank answer without payload", sectionMessage("agentResponse", "  "), {}},
        {"blank user message with payload", sectionMessage("note", "", R"({"response":"x"})", "user"), {}},
    };
    // A message is built into sections by itself, so no neighbour can affect the result, and the
    // case name identifies a mismatch.
    for (const auto& c : cases)
        EXPECT_EQ(describeSections(buildDisplaySections({c.message})), c.shown) << c.name;
}

TEST(ChatDisplaySectionsTest, StreamingSectionAndTagKeys)
{
    // Before any text has arrived there is already a streaming answer, but it has no rows.
    EXPECT_EQ(describeSections({streamingSection(QStringLiteral("a"), QString())}), QStringList{"answer a streaming"});
    EXPECT_EQ(describeSections({streamingSection(QStringLiteral("a"), QStringLiteral("Half an ans"))}),
              (QStringList{"answer a streaming", "  a-stream Response: Half an ans"}));
    // A tag that has just arrived with nothing behind it adds no row yet; the finished part before
    // it is shown under its own label.
    EXPECT_EQ(describeSections({streamingSection(QStringLiteral("a"), QStringLiteral("[REASONING] so [RESPONSE]"))}),
              (QStringList{"answer a streaming", "  a-reasoning Reasoning: so"}));

    // Keys are camel cased whatever the case of the tag, so MAIN_POINTS gives mainPoints and
    // Reasoning gives reasoning. "[x_]" is not a tag, so it stays inside the text of the section
    // before it.
    const std::map<QString, QString> keys =
        parseTaggedSections(QStringLiteral("[MAIN_POINTS] a [Reasoning] b [FOLLOW_UP] c [x_] d"));
    const std::map<QString, QString> expected{{"mainPoints", "a"}, {"reasoning", "b"}, {"followUp", "c [x_] d"}};
    EXPECT_EQ(keys, expected);
    // A number in brackets is not a tag either, and text without tags gives an empty map rather
    // than one default entry.
    EXPECT_TRUE(parseTaggedSections(QStringLiteral("no tags [1] here")).empty());
}

TEST(ChatDisplaySectionsTest, MessageTextPrefersTheQueryForTheUserAndTheResponseOtherwise)
{
    // The three members hold different words, so the result shows which one was picked. The spaces
    // around "content" show that the chosen text is trimmed.
    const ResponseData data = sectionPayload(R"({"content":"  content ","text":"text","response":"response"})");
    // The user's own words win when there are any. A query of mere white space counts as empty and
    // gives way to the payload's content, which comes before text and response.
    EXPECT_EQ(messageDisplayText(QStringLiteral("user"), QStringLiteral(" \n"), data), QStringLiteral("content"));
    EXPECT_EQ(messageDisplayText(QStringLiteral("user"), QStringLiteral(" ask "), data), QStringLiteral("ask"));
    // For other senders the query is ignored: the response is used, and without a payload the text
    // is empty although "ask" was passed.
    EXPECT_EQ(messageDisplayText(QStringLiteral("assistant"), QStringLiteral("ask"), data), QStringLiteral("response"));
    EXPECT_EQ(messageDisplayText(QStringLiteral("assistant"), QStringLiteral("ask"), std::nullopt), QString());
}

// The rows of one conversation come from the local table oldest first, live rows only, and become
// messages with their text and parsed dates; rows that would show nothing are left out.
TEST(ChatDisplaySectionsTest, StoredRowsOfAConversationBecomeMessages)
{
    AppDatabase database(QStringLiteral("chat-sections"));
    database.dbQueue()->write([](SQLite::Database& db) {
        // Clears whatever the table already holds, so the fetched list can be compared with
        // exactly the rows inserted below.
        db.exec("DELETE FROM message");
        SQLite::Statement insert(db, R"(INSERT INTO message (id, type, sender, date, query, conversationId, data,
                                        deletedAt, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'c', 'u'))");
        // The rows are out of date order on purpose of the check: a2 is inserted first but belongs
        // third. "gone" carries a deletion date and "other" sits in conversation c2, so neither
        // may be fetched. The remaining oddities, such as a hidden type, no text, broken JSON and
        // an unreadable date, concern the later step from records to messages.
        const struct {
            const char* id;
            const char* type;
            const char* sender;
            const char* date;
            const char* query;
            const char* conversation;
            const char* data;
            const char* deletedAt;
        } rows[] = {
            {"a2", "agentResponse", "assistant", "2025-01-02T10:00:03.000Z", nullptr, "c1", R"({"response":"Friday."})", nullptr},
            {"q1", "agentQuery", "user", "2025-01-02T10:00:01.000Z", "When do we ship?", "c1", nullptr, nullptr},
            {"q2", "agentQuery", "user", "2025-01-02T10:00:02.000Z", " ", "c1", R"({"content":"And the budget?"})", nullptr},
            {"gone", "agentQuery", "user", "2025-01-02T10:00:04.000Z", "Deleted", "c1", nullptr, "2025-01-03T00:00:00Z"},
            {"other", "agentQuery", "user", "2025-01-02T10:00:00.000Z", "Elsewhere", "c2", nullptr, nullptr},
            {"ctx", "context", "assistant", "2025-01-02T10:00:05.000Z", nullptr, "c1", R"({"response":"hidden"})", nullptr},
            {"blank", "agentResponse", "assistant", "2025-01-02T10:00:06.000Z", nullptr, "c1", nullptr, nullptr},
            {"broken", "agentResponse", "assistant", "2025-01-02T10:00:07.000Z", nullptr, "c1", "{not json", nullptr},
            {"undated", "agentResponse", "assistant", "yesterday", nullptr, "c1", R"({"mainPoints":["x"]})", nullptr},
        };
        for (const auto& row : rows) {
            // A statement that has been run must be reset before new values can be bound to it.
            insert.reset();
            const char* values[] = {row.id, row.type, row.sender, row.date, row.query, row.conversation, row.data, row.deletedAt};
            for (int index = 0; index < 8; ++index) {
                // SQLite keeps bindings across a reset, so a missing value is bound as null
                // explicitly. Skipping it would give the row the previous row's value in that
                // column. Parameters count from 1, hence the added one.
                if (values[index])
                    insert.bind(index + 1, values[index]);
                else
                    insert.bind(index + 1);
            }
            insert.exec();
        }
    });
    // Fetching happens in a separate read after the write has finished, and the records are copied
    // out for use beyond it.
    const std::vector<MessageRecord> records = database.dbQueue()->read(
        [](SQLite::Database& db) { return fetchConversationMessages(db, QStringLiteral("c1")); });
    QStringList fetched;
    for (const MessageRecord& record : records)
        fetched << record.id;
    // Seven of the nine rows remain, oldest first. "undated" comes last, since the text
    // "yesterday" sorts after dates that begin with a digit. Rows with nothing to show are still
    // here; they are dropped in the next step.
    EXPECT_EQ(fetched, (QStringList{"q1", "q2", "a2", "ctx", "blank", "broken", "undated"}));

    // Taken before the conversion, because a message with an unreadable date gets the current
    // time. The second of slack keeps a small loss of precision from failing the comparison.
    const Timestamp before = timestamp::fromQDateTime(QDateTime::currentDateTimeUtc()) - std::chrono::seconds(1);
    const std::vector<ConversationMessage> messages = conversationMessages(records);
    // Seven records become four messages: "ctx" is of a hidden type, "blank" has neither text nor
    // payload, and the payload of "broken" cannot be read. The indexes below rely on this count.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].content, QStringLiteral("When do we ship?"));
    EXPECT_EQ(messages[0].date, parseServerDate(QStringLiteral("2025-01-02T10:00:01.000Z")));
    // The stored query is a single space, so the message takes its text from the payload.
    EXPECT_EQ(messages[1].content, QStringLiteral("And the budget?"));
    EXPECT_EQ(messages[2].data, sectionPayload(R"({"response":"Friday."})"));
    EXPECT_EQ(messages[3].id, QStringLiteral("undated"));
    // Empty text alone does not drop a message: this one has main points in its payload, which
    // still give it a row.
    EXPECT_TRUE(messages[3].content.isEmpty());
    EXPECT_GE(messages[3].date, before);
    // Runs the converted messages through the section builder together, which also shows that the
    // order of the conversation is kept and that ids carry through to the rows.
    EXPECT_EQ(describeSections(buildDisplaySections(messages)),
              (QStringList{"question q1: When do we ship?", "question q2: And the budget?", "answer a2",
                           "  a2-response Response: Friday.", "answer undated", "  undated-mainPoints Main Points bullets: x"}));
    database.dbQueue()->close();
}

} // namespace
