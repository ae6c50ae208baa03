#include "api/catalog/EmailEndpoints.h"

#include "api/APIClient.h"

#include "core/JsonCoder.h"

namespace keldra {

QCoro::Task<EmailReadResult> EmailEndpoints::readEmail(QString accountId, QString messageId) const
{
    const QString path = QStringLiteral("/api/private/mobile/emails/") + APIClient::pathSegment(accountId)
        + QLatin1Char('/') + APIClient::pathSegment(messageId);
    co_return co_await client_.get<EmailReadResult>(path);
}

} // namespace keldra
