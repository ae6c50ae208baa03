#pragma once

#include "api/models/EmailAttachment.h"
#include "api/models/EmailEnvelope.h"
#include "api/models/EmailFormat.h"
#include "api/models/EmailLiveAccess.h"
#include "api/models/EmailRef.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace keldra {

// One message of a provider thread.
struct EmailConversationMessage : EmailEnvelope {
    // Unlike an email's detail, a message may come without its text.
    std::optional<QString> body;
    QString bodyRevision;
    // May be replaced after decoding.
    std::optional<EmailFormat> format;
    bool truncated = false;
    std::vector<EmailAttachment> attachments;
    // The message the page was asked around.
    bool isMatch = false;

    // "accountId:messageId", as the search hits are identified.
    QString id() const { return ref.listId(); }

    bool operator==(const EmailConversationMessage&) const = default;
};

// One page of a provider thread's messages, with cursors toward earlier and later ones.
struct EmailConversation {
    QString accountId;
    QString accountEmail;
    QString gmailThreadId;
    QString externalUrl;
    std::vector<EmailConversationMessage> messages;
    std::optional<EmailRef> matchingRef;
    qint64 totalMessages = 0;
    bool truncated = false;
    std::optional<QString> nextCursor;
    std::optional<QString> previousCursor;

    bool operator==(const EmailConversation&) const = default;
};

// Why a provider thread cannot be read.
struct EmailConversationUnavailable {
    QString reason;
    EmailLiveAccess liveAccess;

    bool operator==(const EmailConversationUnavailable&) const = default;
};

// The reply of reading a provider thread: the page when "state" is exactly "ok", otherwise why not.
struct EmailConversationResult {
    std::variant<EmailConversation, EmailConversationUnavailable> value;

    const EmailConversation* ok() const { return std::get_if<EmailConversation>(&value); }
    const EmailConversationUnavailable* unavailable() const
    {
        return std::get_if<EmailConversationUnavailable>(&value);
    }

    bool operator==(const EmailConversationResult&) const = default;
};

void from_json(const json::Json& j, EmailConversationMessage& message);
void from_json(const json::Json& j, EmailConversation& conversation);
void from_json(const json::Json& j, EmailConversationResult& result);

} // namespace keldra
