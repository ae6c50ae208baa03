#pragma once

#include "chat/DisplaySection.h"

#include "api/models/ConversationMessage.h"
#include "api/models/ResponseData.h"
#include "storage/MessageRecord.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

namespace keldra {

// From stored messages to what the chat views draw. Every function is pure and may run on any
// thread: the conversation model builds sections on its serial queue and fetches rows inside its
// database observation.

// The live rows of a conversation in the local message table, oldest first by their stored date
// text. Database errors reach the caller.
std::vector<MessageRecord> fetchConversationMessages(SQLite::Database& db, const QString& conversationId);

// The rows worth showing as messages: hidden kinds and rows that would show nothing are left out;
// a payload that does not decode counts as none, and a date that does not parse reads as now.
std::vector<ConversationMessage> conversationMessages(const std::vector<MessageRecord>& records);

// The text shown for a stored message: the first non-blank of the user's query or the payload's
// texts, trimmed; empty when there is none.
QString messageDisplayText(const QString& sender, const std::optional<QString>& query,
                           const std::optional<ResponseData>& data);

// The messages that draw something, in order.
std::vector<ConversationMessage> displayableMessages(const std::vector<ConversationMessage>& messages);

// Questions, answers and draft cards in conversation order. Linear in the number of messages.
std::vector<DisplaySection> buildDisplaySections(const std::vector<ConversationMessage>& messages);

// The rows of one answer payload; ids are `id` plus a fixed suffix.
std::vector<DisplayRow> responseRows(const ResponseData& data, const QString& id, const QString& type);

// The card of a document the assistant started drafting in the background, when the message
// started one.
std::optional<DisplaySection> assetCardSection(const ConversationMessage& message);

// The provisional section of an answer still arriving; no rows while its text is empty.
DisplaySection streamingSection(const QString& id, const QString& content);

// The text under each bracketed tag ("[REASONING]", "[MAIN_POINTS]") by normalised key
// ("reasoning", "mainPoints"), trimmed; a tag seen again replaces the earlier text.
std::map<QString, QString> parseTaggedSections(const QString& text);

} // namespace keldra
