/*
 * Builds the path, query and body of each mailbox request and hands them to the stored client,
 * which sends the request and yields the reply type named in the call. Ids go through
 * encodedPathSegment before they join a path, and optional query values through
 * appendQueryParameter. Nothing is caught here or kept between calls, so a failure reaches the
 * awaiting caller as it was thrown.
 */
#include "api/catalog/EmailEndpoints.h"

#include "core/JsonCoder.h"

#include <QUrl>

namespace keldra {

namespace {

const QString emailsRoot = QStringLiteral("/api/private/mobile/emails/");

// The base for reading, flagging and saving one message; callers add their own suffix. Each id is
// encoded before the slash is put between them, so account "a" and message "m/1" give "a/m%2F1",
// still two segments.
QString messagePath(const QString& accountId, const QString& messageId)
{
    return emailsRoot + encodedPathSegment(accountId) + QLatin1Char('/') + encodedPathSegment(messageId);
}

} // namespace

QString encodedPathSegment(const QString& text)
{
    return APIClient::pathSegment(text);
}

void appendQueryParameter(const QString& name, const std::optional<QString>& value, QStringList& parameters)
{
    // Only an absent value is skipped: a present but empty one still adds "name=".
    if (!value)
        return;
    // The query characters beyond the unreserved ones, less "&", "=", "+" and "#".
    static const QByteArray kept = QByteArrayLiteral("!$'()*,/:;?@");
    // Percent-encoding works on the UTF-8 bytes and gives plain ASCII, so reading it as Latin-1
    // loses nothing. A cursor "a+b/c=" becomes "cursor=a%2Bb/c%3D": "/" is kept, while "+" and "="
    // are encoded so they cannot be read as a space or a separator.
    parameters.append(name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(*value, kept)));
}

// Paths and bodies are named locals: g++ 12 can destroy a braced temporary of a co_await
// expression twice.
QCoro::Task<EmailSearchResponse> EmailEndpoints::searchEmails(EmailSearchRequest request) const
{
    QString path = emailsRoot + QStringLiteral("search");
    co_return co_await client_.post<EmailSearchResponse>(std::move(path), std::move(request));
}

QCoro::Task<EmailCapabilities> EmailEndpoints::emailCapabilities() const
{
    QString path = emailsRoot + QStringLiteral("capabilities");
    co_return co_await client_.get<EmailCapabilities>(std::move(path));
}

QCoro::Task<EmailHighlightResponse> EmailEndpoints::emailHighlights(EmailHighlightRequest request) const
{
    QString path = emailsRoot + QStringLiteral("highlights");
    co_return co_await client_.post<EmailHighlightResponse>(std::move(path), std::move(request));
}

QCoro::Task<EmailReadResult> EmailEndpoints::readEmail(QString accountId, QString messageId) const
{
    QString path = messagePath(accountId, messageId);
    co_return co_await client_.get<EmailReadResult>(std::move(path));
}

QCoro::Task<EmailConversationResult> EmailEndpoints::emailConversation(QString accountId, QString threadId,
    std::optional<QString> match, std::optional<QString> cursor) const
{
    QString path = emailsRoot + encodedPathSegment(accountId) + QStringLiteral("/conversations/")
        + encodedPathSegment(threadId);
    QStringList parameters;
    appendQueryParameter(QStringLiteral("match"), match, parameters);
    appendQueryParameter(QStringLiteral("cursor"), cursor, parameters);
    // With match "m1" and no cursor the path ends in "?match=m1"; with neither, no "?" is added.
    if (!parameters.isEmpty())
        path += QLatin1Char('?') + parameters.join(QLatin1Char('&'));
    co_return co_await client_.get<EmailConversationResult>(std::move(path));
}

QCoro::Task<EmailFlagState> EmailEndpoints::emailFlag(QString accountId, QString messageId) const
{
    QString path = messagePath(accountId, messageId) + QStringLiteral("/flag");
    co_return co_await client_.get<EmailFlagState>(std::move(path));
}

QCoro::Task<void> EmailEndpoints::setEmailFlag(QString accountId, QString messageId, bool flagged) const
{
    QString path = messagePath(accountId, messageId) + QStringLiteral("/flag");
    // The flag is a resource of its own: PUT sets it and DELETE on the same path clears it.
    if (flagged) {
        // The body is passed as a named local, which lives in the coroutine's frame until the
        // awaited call is over.
        EmptyBody body;
        co_await client_.put<APIClient::EmptyResponse>(std::move(path), body);
    } else {
        co_await client_.deleteUnread(std::move(path));
    }
}

QCoro::Task<EmailInterestResult> EmailEndpoints::addEmailToThread(QString accountId, QString messageId,
    EmailAddToThreadRequest request) const
{
    QString path = messagePath(accountId, messageId) + QStringLiteral("/add-to-thread");
    co_return co_await client_.post<EmailInterestResult>(std::move(path), std::move(request));
}

QCoro::Task<EmailInterestResult> EmailEndpoints::startThreadFromEmail(QString accountId, QString messageId,
    EmailStartThreadRequest request) const
{
    QString path = messagePath(accountId, messageId) + QStringLiteral("/start-thread");
    co_return co_await client_.post<EmailInterestResult>(std::move(path), std::move(request));
}

QCoro::Task<EmailOperationStatus> EmailEndpoints::emailInterestOperation(QString operationId) const
{
    // One segment like every id from a reply: an id holding "/" or ".." cannot reach another path.
    QString path = emailsRoot + QStringLiteral("interest/operations/") + encodedPathSegment(operationId);
    co_return co_await client_.get<EmailOperationStatus>(std::move(path));
}

} // namespace keldra
