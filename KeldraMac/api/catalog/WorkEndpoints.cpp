#include "api/catalog/WorkEndpoints.h"

#include "api/APIClient.h"
#include "api/models/CLIEnvelope.h"

#include "core/JsonCoder.h"

#include <QUuid>

namespace keldra {

namespace {

// A fresh id for each call, lower-case.
APIClient::Headers requestIdHeader()
{
    return {{QStringLiteral("x-request-id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toLower()}};
}

} // namespace

QCoro::Task<WorkItemEnvelope> WorkEndpoints::link(WorkLinkRequest request) const
{
    APIClient::Headers headers = requestIdHeader();
    QString path = QStringLiteral("/api/private/cli/v1/work/link");
    CLIEnvelope<WorkItemEnvelope> reply =
        co_await client_.post<CLIEnvelope<WorkItemEnvelope>>(std::move(path), std::move(request), std::move(headers));
    co_return std::move(reply.data);
}

QCoro::Task<WorkSyncResult> WorkEndpoints::sync(WorkSyncRequest request) const
{
    APIClient::Headers headers = requestIdHeader();
    QString path = QStringLiteral("/api/private/cli/v1/work/sync");
    CLIEnvelope<WorkSyncResult> reply =
        co_await client_.post<CLIEnvelope<WorkSyncResult>>(std::move(path), std::move(request), std::move(headers));
    co_return std::move(reply.data);
}

QCoro::Task<void> WorkEndpoints::unlink(QString workItemId) const
{
    return client_.delete_(QStringLiteral("/api/private/cli/v1/work/items/") + APIClient::pathSegment(workItemId)
                           + QStringLiteral("/link"));
}

} // namespace keldra
