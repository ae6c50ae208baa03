/*
 * Maps account, task, conversation and asset calls to backend paths and hands the client's own
 * task back without awaiting it. The revocation request is the exception: it is only built here,
 * for the caller to send.
 */
#include "api/catalog/AccountEndpoints.h"

#include "api/APIClient.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

// The server's address with the path appended to its own; no query or fragment.
QUrl accountServerURL(const QUrl& server, const QString& path)
{
    QUrl url = server;
    QString basePath = url.path();
    // Trailing slashes go because the path brings its own: "/base/" with "/api/x" gives
    // "/base/api/x", and a bare "/" adds nothing.
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + path);
    // A null string removes the query together with its "?"; an empty one would leave the "?"
    // behind.
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

} // namespace

QCoro::Task<void> AccountEndpoints::deleteAccount() const
{
    return client_.delete_(QStringLiteral("/api/private/user"));
}

URLRequest AccountEndpoints::revokeSessionsRequest(const QUrl& server, const QString& idToken)
{
    // Server and token come from the arguments, not from the current base URL or the token store,
    // so the request does not depend on either still being in place.
    URLRequest request;
    request.url = accountServerURL(server, QStringLiteral("/api/private/mobile/revoke-sessions"));
    request.method = "POST";
    request.setValue("Authorization", "Bearer " + idToken.toUtf8());
    return request;
}

QCoro::Task<APITaskItem> AccountEndpoints::createTask(CreateTaskRequest request) const
{
    return client_.post<APITaskItem>(QStringLiteral("/api/private/mobile/tasks"), std::move(request));
}

QCoro::Task<MutationResponse> AccountEndpoints::updateTask(QString id, UpdateTaskRequest request) const
{
    return client_.put<MutationResponse>(QStringLiteral("/api/private/mobile/tasks/") + APIClient::pathSegment(id),
                                         std::move(request));
}

QCoro::Task<void> AccountEndpoints::deleteTask(QString id) const
{
    return client_.delete_(QStringLiteral("/api/private/mobile/tasks/") + APIClient::pathSegment(id));
}

QCoro::Task<void> AccountEndpoints::deleteConversation(QString id) const
{
    return client_.delete_(QStringLiteral("/api/private/mobile/chat/") + APIClient::pathSegment(id));
}

QCoro::Task<CreateAssetResponse> AccountEndpoints::createAsset(CreateAssetRequest request) const
{
    return client_.post<CreateAssetResponse>(QStringLiteral("/api/private/mobile/assets"), std::move(request));
}

} // namespace keldra
