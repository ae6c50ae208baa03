/*
 * Turns stored messages into the sections and rows a chat shows. fetchConversationMessages reads
 * records in date order, conversationMessages decodes their payloads and drops those with nothing
 * to show, and buildDisplaySections makes sections for queries, responses and asset cards.
 * responseRows picks the rows for one payload, and also serves to test whether a message without
 * text would show anything. streamingSection makes the section for a reply still arriving, with
 * the same tag parsing.
 */
#include "chat/ChatDisplaySections.h"

#include "core/JsonCoder.h"
#include "core/ServerDate.h"
#include "storage/RowReader.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QRegularExpression>

#include <array>
#include <chrono>

namespace keldra {

namespace {

// Messages of these types are dropped even when they hold text.
constexpr std::array<const char*, 4> hiddenSectionTypes{"context", "minutesResponse", "rewordedResponse", "system"};
constexpr std::array<const char*, 4> querySectionTypes{"query", "flatQuery", "vornelQuery", "agentQuery"};
// These types read the response field first, where others read content first; responseRows makes
// the choice.
constexpr std::array<const char*, 5> responseSectionTypes{"basicResponse", "flatResponse", "vornelResponse",
                                                          "agentResponse", "agent"};
constexpr std::array<const char*, 2> agentSectionTypes{"agentResponse", "agent"};

// The key must be in the form normalisedSectionTagKey gives, or the lookup finds nothing; it also
// ends the row's id.
struct SectionTag {
    const char* key;
    const char* label;
};
// The tags shown, in the order their rows appear.
constexpr std::array<SectionTag, 4> shownSectionTags{{
    {"reasoning", "Reasoning"},
    {"response", "Response"},
    {"proposed", "Proposed"},
    {"question", "Question"},
}};

// Where a message id gets rows while only asking whether it would show anything.
const QString previewSectionId = QStringLiteral("__preview__");

template <std::size_t N>
bool isSectionTypeIn(const std::array<const char*, N>& types, const QString& type)
{
    for (const char* member : types)
        if (type == QLatin1String(member))
            return true;
    return false;
}

bool isHiddenSectionType(const QString& type)
{
    return isSectionTypeIn(hiddenSectionTypes, type);
}

bool hasSectionText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

Timestamp currentSectionTime()
{
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

// The first present of three texts (present, even when empty), else empty text.
QString firstPresentSectionText(const std::optional<QString>& first, const std::optional<QString>& second,
                         const std::optional<QString>& third)
{
    if (first)
        return *first;
    if (second)
        return *second;
    return third.value_or(QString());
}

// Lowercases a tag and joins its words in camel case: "Main_Points" becomes "main_points", then
// "mainPoints". Without an underscore the word boundary is lost, so "MainPoints" gives
// "mainpoints".
QString normalisedSectionTagKey(const QString& name)
{
    const QString lower = name.toLower();
    if (!lower.contains(u'_'))
        return lower;
    const QStringList words = lower.split(u'_', Qt::SkipEmptyParts);
    QString key;
    for (qsizetype index = 0; index < words.size(); ++index) {
        const QString& word = words[index];
        key += index == 0 ? word : word.left(1).toUpper() + word.mid(1);
    }
    return key;
}

// The rows of the known tags of a text, in the tag table's order; none when no known tag holds text.
std::vector<DisplayRow> taggedSectionRows(const QString& text, const QString& id)
{
    std::vector<DisplayRow> rows;
    const std::map<QString, QString> sections = parseTaggedSections(text);
    if (sections.empty())
        return rows;
    // Walking the table instead of the map fixes the order. When a known tag holds text, callers
    // show these rows in place of the raw text, so words before the first tag or under an unknown
    // one are not drawn.
    for (const SectionTag& tag : shownSectionTags) {
        const QString key = QLatin1String(tag.key);
        const auto found = sections.find(key);
        if (found == sections.end() || found->second.isEmpty())
            continue;
        rows.push_back(DisplayRow::Text{id + u'-' + key, QLatin1String(tag.label), found->second});
    }
    return rows;
}

void appendSectionTextRow(std::vector<DisplayRow>& rows, const QString& id, const char* suffix, const char* label,
                   const std::optional<QString>& text)
{
    if (hasSectionText(text))
        rows.push_back(DisplayRow::Text{id + QLatin1String(suffix), QLatin1String(label), *text});
}

void appendSectionListRows(std::vector<DisplayRow>& rows, const ResponseData& data, const QString& id)
{
    if (data.mainPoints && !data.mainPoints->empty())
        rows.push_back(DisplayRow::BulletList{id + QStringLiteral("-mainPoints"), QStringLiteral("Main Points"),
                                              *data.mainPoints});
    if (data.actionItems && !data.actionItems->empty())
        rows.push_back(DisplayRow::NumberedList{id + QStringLiteral("-actionItems"),
                                                QStringLiteral("Potential actions"), *data.actionItems});
    if (data.followUp && !data.followUp->empty())
        rows.push_back(
            DisplayRow::BulletList{id + QStringLiteral("-followUp"), QStringLiteral("Follow Up"), *data.followUp});
}

// The rows of an agent's or a response kind's payload, before its lists.
void appendSectionAnswerRows(std::vector<DisplayRow>& rows, const ResponseData& data, const QString& id)
{
    // A notebook card carries the progress inside its own row, so the separate progress row is for
    // payloads without a card, and then only with a plan or while waiting is true.
    if (data.notebookCard) {
        rows.push_back(DisplayRow::NotebookCardRow{id + QStringLiteral("-notebook"), *data.notebookCard,
                                                   data.agentProgress});
    } else if (data.agentProgress && (!data.agentProgress->plan.empty() || data.agentProgress->waiting == true)) {
        rows.push_back(DisplayRow::AgentProgressRow{id + QStringLiteral("-progress"), *data.agentProgress});
    }
    if (data.toolUses && !data.toolUses->empty())
        rows.push_back(DisplayRow::ToolUse{id + QStringLiteral("-toolUse"), *data.toolUses});

    // Any of these three fields means the answer came already split, so its text is not searched
    // for tags. A response on its own does not count.
    if (hasSectionText(data.reasoning) || hasSectionText(data.question) || hasSectionText(data.proposed)) {
        appendSectionTextRow(rows, id, "-reasoning", "Reasoning", data.reasoning);
        // Content steps in only when response is absent. A response that is present but empty is
        // chosen and then skipped, giving no row.
        appendSectionTextRow(rows, id, "-response", "Response", data.response ? data.response : data.content);
        appendSectionTextRow(rows, id, "-proposed", "Proposed", data.proposed);
        appendSectionTextRow(rows, id, "-question", "Question", data.question);
        return;
    }
    // Presence decides here as well: an empty response hides content and text from this step, and
    // the fallback in responseRows can pick them up if no other row was made.
    const QString answer = firstPresentSectionText(data.response, data.content, data.text);
    std::vector<DisplayRow> tagged = taggedSectionRows(answer, id);
    if (!tagged.empty())
        rows.insert(rows.end(), std::make_move_iterator(tagged.begin()), std::make_move_iterator(tagged.end()));
    else if (!answer.isEmpty())
        rows.push_back(DisplayRow::Text{id + QStringLiteral("-response"), QStringLiteral("Response"), answer});
}

// The rows of any other payload, before its lists.
void appendSectionPlainRows(std::vector<DisplayRow>& rows, const ResponseData& data, const QString& id)
{
    std::vector<DisplayRow> tagged = taggedSectionRows(firstPresentSectionText(data.content, data.text, data.response), id);
    if (!tagged.empty()) {
        rows.insert(rows.end(), std::make_move_iterator(tagged.begin()), std::make_move_iterator(tagged.end()));
        return;
    }
    // From here length decides, not presence: with content "" and text "Hi" the row shows "Hi".
    if (hasSectionText(data.content))
        appendSectionTextRow(rows, id, "-content", "Response", data.content);
    else if (hasSectionText(data.text))
        appendSectionTextRow(rows, id, "-text", "Response", data.text);
    else
        appendSectionTextRow(rows, id, "-response", "Response", data.response);
}

// Whether a message without shown text would still draw rows of its payload.
bool payloadShowsSectionRows(const ResponseData& data, const QString& type)
{
    // Building the rows and checking for none keeps this test in step with what is drawn; the
    // placeholder id is thrown away with them.
    return !responseRows(data, previewSectionId, type).empty();
}

bool isDisplayableSectionMessage(const ConversationMessage& message)
{
    if (isHiddenSectionType(message.type))
        return false;
    if (!message.content.trimmed().isEmpty())
        return true;
    return message.sender != QLatin1String("user") && message.data && payloadShowsSectionRows(*message.data, message.type);
}

std::optional<ResponseData> decodeSectionPayload(const std::optional<QString>& data)
{
    if (!data)
        return std::nullopt;
    try {
        return json::JsonCoder<ResponseData>::decode(json::parse(data->toUtf8()));
    } catch (const std::exception&) {
        // A payload that cannot be decoded counts as none, so one bad record does not stop the
        // rest from loading. A user's message can still show its query; any other is then left
        // without text and skipped.
        return std::nullopt;
    }
}

// Null when the object or key is missing or the value is not a string. Otherwise the pointer leads
// into the map passed in and is good only while that map lives unchanged.
const QString* toolCallTextMember(const std::optional<std::map<QString, AnyCodableValue>>& object, const char* key)
{
    if (!object)
        return nullptr;
    const auto found = object->find(QLatin1String(key));
    if (found == object->end())
        return nullptr;
    return std::get_if<QString>(&found->second.value);
}

} // namespace

std::vector<MessageRecord> fetchConversationMessages(SQLite::Database& db, const QString& conversationId)
{
    SQLite::Statement select(
        db, R"(SELECT * FROM "message" WHERE "conversationId" = ? AND "deletedAt" IS NULL ORDER BY "date" ASC)");
    select.bind(1, conversationId.toStdString());
    const RowReader reader(select);
    std::vector<MessageRecord> records;
    while (select.executeStep())
        records.push_back(MessageRecord::fromRow(reader));
    return records;
}

std::vector<ConversationMessage> conversationMessages(const std::vector<MessageRecord>& records)
{
    std::vector<ConversationMessage> messages;
    messages.reserve(records.size());
    for (const MessageRecord& record : records) {
        if (isHiddenSectionType(record.type))
            continue;
        std::optional<ResponseData> data = decodeSectionPayload(record.data);
        QString text = messageDisplayText(record.sender, record.query, data);
        if (text.isEmpty()) {
            // Matches the last test of isDisplayableSectionMessage, so a message without text is
            // kept only when its payload draws something.
            if (record.sender == QLatin1String("user") || !data || !payloadShowsSectionRows(*data, record.type))
                continue;
        }
        // An unreadable date becomes the current time. The message keeps its place, since nothing
        // here sorts again after the query.
        messages.push_back(ConversationMessage{record.id, record.type, record.sender, std::move(text), std::move(data),
                                               parseServerDate(record.date).value_or(currentSectionTime())});
    }
    return messages;
}

QString messageDisplayText(const QString& sender, const std::optional<QString>& query,
                           const std::optional<ResponseData>& data)
{
    std::array<const std::optional<QString>*, 4> candidates{};
    const std::optional<QString> none;
    // The user's own query goes first; for other senders the query is never used. A field of
    // spaces only is passed over: query " " and content "Hi" give "Hi".
    if (sender == QLatin1String("user")) {
        candidates = {&query, data ? &data->content : &none, data ? &data->text : &none, data ? &data->response : &none};
    } else {
        candidates = {data ? &data->response : &none, data ? &data->content : &none, data ? &data->text : &none, &none};
    }
    for (const std::optional<QString>* candidate : candidates) {
        if (!*candidate)
            continue;
        QString trimmed = (*candidate)->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return {};
}

std::vector<ConversationMessage> displayableMessages(const std::vector<ConversationMessage>& messages)
{
    std::vector<ConversationMessage> shown;
    for (const ConversationMessage& message : messages)
        if (isDisplayableSectionMessage(message))
            shown.push_back(message);
    return shown;
}

std::vector<DisplaySection> buildDisplaySections(const std::vector<ConversationMessage>& messages)
{
    std::vector<DisplaySection> sections;
    sections.reserve(messages.size());
    // The displayable messages, tested in place: a long history is not copied first.
    for (const ConversationMessage& message : messages) {
        if (!isDisplayableSectionMessage(message))
            continue;
        // A query section needs only the message's text and date; its payload is not drawn, and
        // continue skips the asset card.
        if (isSectionTypeIn(querySectionTypes, message.type)) {
            sections.push_back(DisplaySection::UserQuery{message.id, message.content, message.date});
            continue;
        }
        std::vector<DisplayRow> rows;
        // With a payload, the rows come from it alone and message.content is not read. Without
        // one, the content is searched for tags and shown whole if no known tag holds text.
        if (message.data) {
            rows = responseRows(*message.data, message.id, message.type);
        } else if (!message.content.isEmpty()) {
            rows = taggedSectionRows(message.content, message.id);
            if (rows.empty())
                rows.push_back(
                    DisplayRow::Text{message.id + QStringLiteral("-content"), QStringLiteral("Response"), message.content});
        }
        if (!rows.empty())
            sections.push_back(DisplaySection::AssistantResponse{message.id, std::move(rows), message.date, false});
        if (std::optional<DisplaySection> card = assetCardSection(message))
            sections.push_back(std::move(*card));
    }
    return sections;
}

std::vector<DisplayRow> responseRows(const ResponseData& data, const QString& id, const QString& type)
{
    std::vector<DisplayRow> rows;
    const bool toolUseKind = type == QLatin1String("toolUse") || data.type == QLatin1String("toolUse");
    // Tool uses of this kind stand alone: the texts and lists of the payload are not shown. An
    // empty list of tools falls through to the branches below.
    if (toolUseKind && data.toolUses && !data.toolUses->empty()) {
        rows.push_back(DisplayRow::ToolUse{id + QStringLiteral("-toolUse"), *data.toolUses});
        return rows;
    }
    const bool agentKind = isSectionTypeIn(agentSectionTypes, type) || data.type == QLatin1String("agent");
    if (agentKind || isSectionTypeIn(responseSectionTypes, type))
        appendSectionAnswerRows(rows, data, id);
    else
        appendSectionPlainRows(rows, data, id);
    appendSectionListRows(rows, data, id);
    // Catches what choosing by presence passed over. With response "" and content "Hi" in a
    // response type, the answer step picks the empty response and adds nothing; here content comes
    // first, so one row shows "Hi".
    if (rows.empty()) {
        const QString text = firstPresentSectionText(data.content, data.text, data.response);
        if (!text.isEmpty())
            rows.push_back(DisplayRow::Text{id + QStringLiteral("-fallback"), QStringLiteral("Response"), text});
    }
    return rows;
}

std::optional<DisplaySection> assetCardSection(const ConversationMessage& message)
{
    if (message.type != QLatin1String("toolUse") || !message.data || !message.data->toolUses)
        return std::nullopt;
    // The first matching call wins, so a message gives at most one card.
    for (const ToolUseItem& tool : *message.data->toolUses) {
        if (tool.functionName != QLatin1String("startBackgroundJob"))
            continue;
        const QString* kind = toolCallTextMember(tool.input, "kind");
        if (!kind || *kind != QLatin1String("draft"))
            continue;
        // Stays empty until the tool's output holds a text assetId, so the card can appear before
        // the asset has an id.
        std::optional<QString> assetId;
        if (const QString* output = toolCallTextMember(tool.output, "assetId"))
            assetId = *output;
        const QString* goal = toolCallTextMember(tool.input, "goal");
        return DisplaySection::AssetCard{message.id + QStringLiteral("-asset-tile"), std::move(assetId),
                                         QStringLiteral("draft"), goal ? *goal : QString(), message.date};
    }
    return std::nullopt;
}

// Parses the whole text passed in on each call, so a single "-stream" row gives way to tagged rows
// once a known tag holds text. Empty content still gives a section, with no rows, unlike in
// buildDisplaySections.
DisplaySection streamingSection(const QString& id, const QString& content)
{
    std::vector<DisplayRow> rows;
    if (!content.isEmpty()) {
        rows = taggedSectionRows(content, id);
        if (rows.empty())
            rows.push_back(DisplayRow::Text{id + QStringLiteral("-stream"), QStringLiteral("Response"), content});
    }
    return DisplaySection::AssistantResponse{id, std::move(rows), currentSectionTime(), true};
}

std::map<QString, QString> parseTaggedSections(const QString& text)
{
    // One expression per thread: the builders run on worker threads as well as the main thread.
    thread_local const QRegularExpression tagPattern(QStringLiteral(R"(\[([A-Za-z]+(?:_[A-Za-z]+)*)\])"));
    std::map<QString, QString> sections;
    if (!tagPattern.isValid())
        return sections;
    std::vector<QRegularExpressionMatch> matches;
    QRegularExpressionMatchIterator found = tagPattern.globalMatch(text);
    while (found.hasNext())
        matches.push_back(found.next());
    for (std::size_t index = 0; index < matches.size(); ++index) {
        // A section ends where the next tag starts. In "[Reasoning] a [Response] b" the first tag
        // ends at 11 and the second starts at 14, so the first text is the three characters " a ",
        // trimmed to "a". The second runs from 24 to the end at 26 and gives "b".
        const qsizetype start = matches[index].capturedEnd(0);
        const qsizetype end = index + 1 < matches.size() ? matches[index + 1].capturedStart(0) : text.size();
        // A tag that appears twice keeps its last text, even if empty. An unknown tag is stored
        // too, and still ends the section before it.
        sections[normalisedSectionTagKey(matches[index].captured(1))] = text.mid(start, end - start).trimmed();
    }
    return sections;
}

} // namespace keldra
