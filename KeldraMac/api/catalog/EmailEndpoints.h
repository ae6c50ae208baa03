#pragma once

#include "api/APIClient.h"
#include "api/catalog/EmailServing.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace keldra {

// One path segment of an email request: everything outside the path characters and "/" encoded,
// so an id never adds a path level; an empty, "." or ".." id is refused before anything is sent.
QString encodedPathSegment(const QString& text);

// Appends name=value to a query's parameters, the value encoded with the query characters but
// "&", "=", "+" and "#"; the name is written as it is. Without a value nothing is added.
void appendQueryParameter(const QString& name, const std::optional<QString>& value, QStringList& parameters);

// The user's mailboxes as the backend reads them: search, capabilities, highlights, one email, its
// provider thread, its flag and saving it to a Thread. Every id in a path is one encoded segment.
class EmailEndpoints final : public EmailServing {
public:
    explicit EmailEndpoints(APIClient client) : client_(std::move(client)) {}

    QCoro::Task<EmailSearchResponse> searchEmails(EmailSearchRequest request) const override;
    QCoro::Task<EmailReadResult> readEmail(QString accountId, QString messageId) const override;
    QCoro::Task<EmailConversationResult> emailConversation(QString accountId, QString threadId,
        std::optional<QString> match, std::optional<QString> cursor) const override;
    QCoro::Task<EmailCapabilities> emailCapabilities() const override;
    QCoro::Task<EmailHighlightResponse> emailHighlights(EmailHighlightRequest request) const override;
    QCoro::Task<EmailFlagState> emailFlag(QString accountId, QString messageId) const override;
    QCoro::Task<void> setEmailFlag(QString accountId, QString messageId, bool flagged) const override;
    QCoro::Task<EmailInterestResult> addEmailToThread(QString accountId, QString messageId,
        EmailAddToThreadRequest request) const override;
    QCoro::Task<EmailInterestResult> startThreadFromEmail(QString accountId, QString messageId,
        EmailStartThreadRequest request) const override;
    QCoro::Task<EmailOperationStatus> emailInterestOperation(QString operationId) const override;

private:
    APIClient client_;
};

} // namespace keldra
