#pragma once

#include "api/models/EmailCapabilities.h"
#include "api/models/EmailConversation.h"
#include "api/models/EmailFlagState.h"
#include "api/models/EmailHighlight.h"
#include "api/models/EmailInterestResult.h"
#include "api/models/EmailOperationStatus.h"
#include "api/models/EmailReadResult.h"
#include "api/models/EmailSaveRequests.h"
#include "api/models/EmailSearchRequest.h"
#include "api/models/EmailSearchResponse.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace keldra {

// The email operations of the backend. Each only builds its request and throws what the client
// throws; callers classify failures with EmailFailure::from. Models hold one optionally and do
// nothing while none is attached.
class EmailServing {
public:
    virtual ~EmailServing() = default;

    virtual QCoro::Task<EmailSearchResponse> searchEmails(EmailSearchRequest request) const = 0;
    virtual QCoro::Task<EmailReadResult> readEmail(QString accountId, QString messageId) const = 0;
    // Either the first page around a message (match) or a further page (cursor).
    virtual QCoro::Task<EmailConversationResult> emailConversation(QString accountId, QString threadId,
        std::optional<QString> match, std::optional<QString> cursor) const = 0;
    virtual QCoro::Task<EmailCapabilities> emailCapabilities() const = 0;
    virtual QCoro::Task<EmailHighlightResponse> emailHighlights(EmailHighlightRequest request) const = 0;
    virtual QCoro::Task<EmailFlagState> emailFlag(QString accountId, QString messageId) const = 0;
    // Success is the absence of an error; the reply is not read.
    virtual QCoro::Task<void> setEmailFlag(QString accountId, QString messageId, bool flagged) const = 0;
    virtual QCoro::Task<EmailInterestResult> addEmailToThread(QString accountId, QString messageId,
        EmailAddToThreadRequest request) const = 0;
    virtual QCoro::Task<EmailInterestResult> startThreadFromEmail(QString accountId, QString messageId,
        EmailStartThreadRequest request) const = 0;
    virtual QCoro::Task<EmailOperationStatus> emailInterestOperation(QString operationId) const = 0;
};

} // namespace keldra
