/*
 * Fetches a digest whose reply comes wrapped in an envelope, and returns only the envelope's data.
 */
#include "api/catalog/DigestEndpoints.h"

#include "api/APIClient.h"
#include "api/models/CLIEnvelope.h"

#include "core/JsonCoder.h"

namespace keldra {

QCoro::Task<APIDailyDigestResult> DigestEndpoints::dailyDigest(std::optional<QString> date) const
{
    QString path = QStringLiteral("/api/private/cli/v1/digest");
    // The date is passed on unchecked; without one, the query is left out entirely.
    if (date)
        path += QStringLiteral("?date=") + APIClient::queryValue(*date);
    CLIEnvelope<APIDailyDigestResult> reply = co_await client_.get<CLIEnvelope<APIDailyDigestResult>>(std::move(path));
    co_return std::move(reply.data);
}

} // namespace keldra
