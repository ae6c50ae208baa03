#pragma once

#include "api/models/EmailCapabilities.h"
#include "api/models/EmailConversation.h"
#include "api/models/EmailFlagState.h"
#include "api/models/EmailHighlight.h"
#include "api/models/EmailInterestResult.h"
#include "api/models/EmailOperationStatus.h"
#include "api/models/EmailReadResult.h"
#include "api/models/EmailRef.h"
#include "api/models/EmailSaveRequests.h"
#include "api/models/EmailSearchRequest.h"
#include "api/models/EmailSearchResponse.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace keldra {

class APIClient;

// The user's mailboxes as the backend reads them: search, capabilities, highlights, one email, its
// provider thread, its flag and saving it to a Thread. Every id in a path is one encoded segment.
// Sends through the client it is given, which must outlive every call.
class EmailEndpoints {
public:
    explicit EmailEndpoints(const APIClient& client) : client_(client) {}

    // Which page of a provider thread to read: the page around a message, or a further page.
    struct ConversationPage {
        enum class Key { match, cursor };
        Key key = Key::match;
        // The message id for match, a next or previous cursor for cursor.
        QString value;
    };

    // "/api/private/mobile/emails/" + the account id + "/" + the message id.
    static QString emailPath(const EmailRef& ref);

    QCoro::Task<EmailSearchResponse> search(EmailSearchRequest request) const;
    QCoro::Task<EmailCapabilities> capabilities() const;
    QCoro::Task<EmailHighlightResponse> highlights(EmailHighlightRequest request) const;

    QCoro::Task<EmailReadResult> readEmail(EmailRef ref) const;
    QCoro::Task<EmailReadResult> readEmail(QString accountId, QString messageId) const;
    QCoro::Task<EmailConversationResult> conversation(QString accountId, QString gmailThreadId,
                                                      std::optional<ConversationPage> page = std::nullopt) const;

    QCoro::Task<EmailFlagState> flag(EmailRef ref) const;
    QCoro::Task<EmailFlagState> setFlag(EmailRef ref) const;
    // The reply's body is empty and not read.
    QCoro::Task<void> clearFlag(EmailRef ref) const;

    QCoro::Task<EmailInterestResult> addToThread(EmailRef ref, EmailAddToThreadRequest request) const;
    QCoro::Task<EmailInterestResult> startThread(EmailRef ref, EmailStartThreadRequest request) const;
    // The state of a save, followed by its operation id.
    QCoro::Task<EmailOperationStatus> operationStatus(QString operationId) const;

private:
    const APIClient& client_;
};

} // namespace keldra
