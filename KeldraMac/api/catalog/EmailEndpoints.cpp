#include "api/catalog/EmailEndpoints.h"

#include "api/APIClient.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

const QString emailsRoot = QStringLiteral("/api/private/mobile/emails/");

} // namespace

QString EmailEndpoints::emailPath(const EmailRef& ref)
{
    return emailsRoot + APIClient::pathSegment(ref.accountId) + QLatin1Char('/')
        + APIClient::pathSegment(ref.messageId);
}

// Paths and bodies are named locals: g++ 12 can destroy a braced temporary of a co_await
// expression twice.
QCoro::Task<EmailSearchResponse> EmailEndpoints::search(EmailSearchRequest request) const
{
    QString path = emailsRoot + QStringLiteral("search");
    co_return co_await client_.post<EmailSearchResponse>(std::move(path), std::move(request));
}

QCoro::Task<EmailCapabilities> EmailEndpoints::capabilities() const
{
    QString path = emailsRoot + QStringLiteral("capabilities");
    co_return co_await client_.get<EmailCapabilities>(std::move(path));
}

QCoro::Task<EmailHighlightResponse> EmailEndpoints::highlights(EmailHighlightRequest request) const
{
    QString path = emailsRoot + QStringLiteral("highlights");
    co_return co_await client_.post<EmailHighlightResponse>(std::move(path), std::move(request));
}

QCoro::Task<EmailReadResult> EmailEndpoints::readEmail(EmailRef ref) const
{
    QString path = emailPath(ref);
    co_return co_await client_.get<EmailReadResult>(std::move(path));
}

QCoro::Task<EmailReadResult> EmailEndpoints::readEmail(QString accountId, QString messageId) const
{
    EmailRef ref{std::move(accountId), std::move(messageId)};
    co_return co_await readEmail(std::move(ref));
}

QCoro::Task<EmailConversationResult> EmailEndpoints::conversation(QString accountId, QString gmailThreadId,
                                                                  std::optional<ConversationPage> page) const
{
    QString path = emailsRoot + APIClient::pathSegment(accountId) + QStringLiteral("/conversations/")
        + APIClient::pathSegment(gmailThreadId);
    if (page) {
        path += page->key == ConversationPage::Key::match ? QStringLiteral("?match=") : QStringLiteral("?cursor=");
        path += APIClient::queryValue(page->value);
    }
    co_return co_await client_.get<EmailConversationResult>(std::move(path));
}

QCoro::Task<EmailFlagState> EmailEndpoints::flag(EmailRef ref) const
{
    QString path = emailPath(ref) + QStringLiteral("/flag");
    co_return co_await client_.get<EmailFlagState>(std::move(path));
}

QCoro::Task<EmailFlagState> EmailEndpoints::setFlag(EmailRef ref) const
{
    QString path = emailPath(ref) + QStringLiteral("/flag");
    co_return co_await client_.put<EmailFlagState>(std::move(path));
}

QCoro::Task<void> EmailEndpoints::clearFlag(EmailRef ref) const
{
    QString path = emailPath(ref) + QStringLiteral("/flag");
    co_await client_.deleteUnread(std::move(path));
}

QCoro::Task<EmailInterestResult> EmailEndpoints::addToThread(EmailRef ref, EmailAddToThreadRequest request) const
{
    QString path = emailPath(ref) + QStringLiteral("/add-to-thread");
    co_return co_await client_.post<EmailInterestResult>(std::move(path), std::move(request));
}

QCoro::Task<EmailInterestResult> EmailEndpoints::startThread(EmailRef ref, EmailStartThreadRequest request) const
{
    QString path = emailPath(ref) + QStringLiteral("/start-thread");
    co_return co_await client_.post<EmailInterestResult>(std::move(path), std::move(request));
}

QCoro::Task<EmailOperationStatus> EmailEndpoints::operationStatus(QString operationId) const
{
    // One segment like every id from a reply: an id holding "/" or ".." cannot reach another path.
    QString path = emailsRoot + QStringLiteral("interest/operations/") + APIClient::pathSegment(operationId);
    co_return co_await client_.get<EmailOperationStatus>(std::move(path));
}

} // namespace keldra
