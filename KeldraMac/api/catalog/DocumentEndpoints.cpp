#include "api/APIClient.h"

#include "core/JsonCoder.h"
#include "api/models/AssetsResponse.h"
#include "api/models/PlanEditsBody.h"

namespace keldra {

namespace {

// A: one asset under the app's own prefix.
QString assetPath(const QString& id)
{
    return QStringLiteral("/api/private/mobile/assets/") + APIClient::pathSegment(id);
}

// K: one task under the app's own prefix.
QString taskPath(const QString& id)
{
    return QStringLiteral("/api/private/mobile/tasks/") + APIClient::pathSegment(id);
}

// A change that the operation sends itself: the settings of the request helper of its method.
Endpoint changeEndpoint(HTTPMethod method, QString path, AnyEncodable body)
{
    Endpoint endpoint;
    endpoint.method = method;
    endpoint.path = std::move(path);
    endpoint.body = std::move(body);
    endpoint.requiresAuth = true;
    endpoint.retryPolicy = RetryPolicy::none();
    return endpoint;
}

struct ContentBody {
    QString content;
};

struct EmailHeadersBody {
    EmailHeaderEdits emailHeaders;
};

struct TitleBody {
    QString title;
};

struct FavoriteBody {
    bool isFavorite = false;
};

struct RewriteBody {
    QString kind;
};

// The reply of a step edit: the stored edits, required.
struct StepAnswer {
    PlanStepEdits step;
};

void to_json(json::Json& j, const ContentBody& body)
{
    j = json::Json::object();
    json::put(j, "content", body.content);
}

void to_json(json::Json& j, const EmailHeadersBody& body)
{
    j = json::Json::object();
    json::put(j, "emailHeaders", body.emailHeaders);
}

void to_json(json::Json& j, const TitleBody& body)
{
    j = json::Json::object();
    json::put(j, "title", body.title);
}

void to_json(json::Json& j, const FavoriteBody& body)
{
    j = json::Json::object();
    json::put(j, "isFavorite", body.isFavorite);
}

void to_json(json::Json& j, const RewriteBody& body)
{
    j = json::Json::object();
    json::put(j, "kind", body.kind);
}

void from_json(const json::Json& j, StepAnswer& answer)
{
    answer.step = json::required<PlanStepEdits>(j, "step");
}

} // namespace

// g++ 12 may destroy a temporary of a co_await expression twice: every argument is a named local.

QCoro::Task<DesignSearchResponse> APIClient::searchDocuments(QString query, std::optional<QString> kind,
                                                             qint64 limit) const
{
    QString path = QStringLiteral("/api/private/mobile/documents/search?q=") + strictQueryValue(query)
        + QStringLiteral("&limit=") + QString::number(limit);
    if (kind)
        path += QStringLiteral("&kind=") + strictQueryValue(*kind);
    co_return co_await get<DesignSearchResponse>(std::move(path));
}

QCoro::Task<MutationResponse> APIClient::setAssetContent(QString id, QString content) const
{
    Endpoint endpoint = changeEndpoint(HTTPMethod::put, assetPath(id), AnyEncodable(ContentBody{std::move(content)}));
    co_return co_await execute<MutationResponse>(std::move(endpoint));
}

QCoro::Task<MutationResponse> APIClient::setAssetEmailHeaders(QString id, EmailHeaderEdits headers) const
{
    Endpoint endpoint = changeEndpoint(HTTPMethod::put, assetPath(id), AnyEncodable(EmailHeadersBody{std::move(headers)}));
    co_return co_await execute<MutationResponse>(std::move(endpoint));
}

QCoro::Task<MutationResponse> APIClient::updateAsset(QString id, QString title) const
{
    Endpoint endpoint = changeEndpoint(HTTPMethod::put, assetPath(id), AnyEncodable(TitleBody{std::move(title)}));
    co_return co_await execute<MutationResponse>(std::move(endpoint));
}

QCoro::Task<MutationResponse> APIClient::setAssetFavorite(QString id, bool isFavorite) const
{
    Endpoint endpoint = changeEndpoint(HTTPMethod::put, assetPath(id) + QStringLiteral("/favorite"),
                                       AnyEncodable(FavoriteBody{isFavorite}));
    co_return co_await execute<MutationResponse>(std::move(endpoint));
}

QCoro::Task<DraftRewriteResult> APIClient::rewriteAsset(QString id, QString kind) const
{
    QString path = assetPath(id) + QStringLiteral("/rewrite");
    RewriteBody body{std::move(kind)};
    co_return co_await post<DraftRewriteResult>(std::move(path), std::move(body));
}

QCoro::Task<DraftCancelResult> APIClient::cancelAssetGeneration(QString id) const
{
    Endpoint endpoint = changeEndpoint(HTTPMethod::post, assetPath(id) + QStringLiteral("/cancel"), AnyEncodable(EmptyBody{}));
    co_return co_await execute<DraftCancelResult>(std::move(endpoint));
}

QCoro::Task<CodebaseRunStatusResponse> APIClient::codebaseRunStatus(QString assetId) const
{
    QString path = assetPath(assetId) + QStringLiteral("/codebase-run");
    co_return co_await get<CodebaseRunStatusResponse>(std::move(path));
}

QCoro::Task<std::optional<QString>> APIClient::assets(QString taskId, QString actionId) const
{
    QString path = QStringLiteral("/api/private/mobile/assets?taskId=") + queryValue(taskId)
        + QStringLiteral("&actionId=") + queryValue(actionId);
    const AssetsResponse reply = co_await get<AssetsResponse>(std::move(path));
    if (reply.items.empty())
        co_return std::nullopt;
    co_return reply.items.front().id;
}

QCoro::Task<TaskPlan> APIClient::taskPlan(QString id) const
{
    QString path = taskPath(id) + QStringLiteral("/plan");
    TaskPlan plan = co_await get<TaskPlan>(std::move(path));
    if (plan.taskId.isEmpty())
        plan.taskId = id;
    co_return plan;
}

QCoro::Task<TaskPlan> APIClient::editTaskPlan(QString id, std::optional<PlanHeaderEdits> header,
                                              std::optional<std::map<QString, PlanStepEdits>> steps) const
{
    Endpoint endpoint = changeEndpoint(HTTPMethod::patch, taskPath(id) + QStringLiteral("/plan"),
                                       AnyEncodable(PlanEditsBody{std::move(header), std::move(steps)}));
    co_return co_await execute<TaskPlan>(std::move(endpoint));
}

QCoro::Task<void> APIClient::editPlanStep(QString id, PlanStepEdits edits) const
{
    Endpoint endpoint = changeEndpoint(HTTPMethod::patch, taskPath(id) + QStringLiteral("/step"), AnyEncodable(std::move(edits)));
    co_await execute<StepAnswer>(std::move(endpoint));
}

} // namespace keldra
