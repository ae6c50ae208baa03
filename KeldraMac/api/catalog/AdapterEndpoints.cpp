#include "api/catalog/AdapterEndpoints.h"

#include "api/APIClient.h"
#include "api/models/AdapterSuccessResponse.h"
#include "api/models/PipelineRetryRequest.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

// The inner "fields" object of an adapter change: only the member being changed. The backend
// changes only the members it is sent, so a move always names its workspace, null for "No
// Workspace".
struct AdapterFields {
    std::optional<QString> deletedAt;
    // Set for a move: the workspace, or none.
    std::optional<std::optional<QString>> workspaceId;
    std::optional<bool> isFavorite;
};

void to_json(json::Json& j, const AdapterFields& fields)
{
    j = json::Json::object();
    json::put(j, "deletedAt", fields.deletedAt);
    if (fields.workspaceId && *fields.workspaceId)
        json::put(j, "workspaceId", **fields.workspaceId);
    else if (fields.workspaceId)
        j["workspaceId"] = nullptr;
    json::put(j, "isFavorite", fields.isFavorite);
}

struct AdapterChange {
    AdapterFields fields;
};

void to_json(json::Json& j, const AdapterChange& change)
{
    j = json::Json::object();
    json::put(j, "fields", change.fields);
}

constexpr QLatin1String transcript("transcript");
constexpr QLatin1String task("task");
constexpr QLatin1String conversation("conversation");
constexpr QLatin1String asset("asset");

// A reply whose "success" is false is no failure: the caller decides. The body is built before
// the await: g++ 12 destroys braced temporaries inside a co_await operand twice.
QCoro::Task<bool> changeAdapterItem(const APIClient& client, QLatin1String kind, QString id, AdapterFields fields)
{
    QString path = QStringLiteral("/api/private/adapter/") + kind + QLatin1Char('/') + APIClient::pathSegment(id);
    AdapterChange change{std::move(fields)};
    const AdapterSuccessResponse reply = co_await client.patch<AdapterSuccessResponse>(std::move(path), std::move(change));
    co_return reply.success;
}

} // namespace

// The deletion time is read when the call is made, not when the request is sent.
QCoro::Task<bool> AdapterEndpoints::deleteAdapterTranscript(QString id, const Clock& clock) const
{
    return changeAdapterItem(client_, transcript, std::move(id),
        AdapterFields{.deletedAt = timestamp::formatInternetDateTime(clock.now())});
}

QCoro::Task<bool> AdapterEndpoints::moveAdapterTranscript(QString id, std::optional<QString> workspaceId) const
{
    return changeAdapterItem(client_, transcript, std::move(id), AdapterFields{.workspaceId = std::move(workspaceId)});
}

QCoro::Task<bool> AdapterEndpoints::moveAdapterTask(QString id, std::optional<QString> workspaceId) const
{
    return changeAdapterItem(client_, task, std::move(id), AdapterFields{.workspaceId = std::move(workspaceId)});
}

QCoro::Task<bool> AdapterEndpoints::setAdapterTaskFavorite(QString id, bool isFavorite) const
{
    return changeAdapterItem(client_, task, std::move(id), AdapterFields{.isFavorite = isFavorite});
}

QCoro::Task<bool> AdapterEndpoints::moveAdapterConversation(QString id, std::optional<QString> workspaceId) const
{
    return changeAdapterItem(client_, conversation, std::move(id),
        AdapterFields{.workspaceId = std::move(workspaceId)});
}

QCoro::Task<bool> AdapterEndpoints::setAdapterConversationFavorite(QString id, bool isFavorite) const
{
    return changeAdapterItem(client_, conversation, std::move(id), AdapterFields{.isFavorite = isFavorite});
}

QCoro::Task<bool> AdapterEndpoints::moveAdapterAsset(QString id, std::optional<QString> workspaceId) const
{
    return changeAdapterItem(client_, asset, std::move(id), AdapterFields{.workspaceId = std::move(workspaceId)});
}

QCoro::Task<PipelineJobsResponse> AdapterEndpoints::pipelineJobs(std::optional<QString> status, qint64 limit) const
{
    QString path = QStringLiteral("/api/private/mobile/pipeline/jobs?limit=") + QString::number(limit);
    if (status)
        path += QStringLiteral("&status=") + APIClient::queryValue(*status);
    co_return co_await client_.get<PipelineJobsResponse>(std::move(path));
}

QCoro::Task<PipelineRetryResponse> AdapterEndpoints::retryPipelineJob(QString jobId) const
{
    PipelineRetryRequest body{std::move(jobId), QStringLiteral("retry")};
    co_return co_await client_.post<PipelineRetryResponse>(QStringLiteral("/api/private/mobile/pipeline/jobs"),
                                                           std::move(body));
}

} // namespace keldra
