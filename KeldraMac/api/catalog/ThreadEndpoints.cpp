#include "api/APIClient.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

const QString mobileThreads = QStringLiteral("/api/private/mobile/threads/");

// T: the path of one Thread under the app's own prefix.
QString threadPath(const QString& id)
{
    return mobileThreads + APIClient::pathSegment(id);
}

// A change that the operation sends itself: the settings of the request helper of its method.
Endpoint changeEndpoint(HTTPMethod method, QString path, std::optional<AnyEncodable> body)
{
    Endpoint endpoint;
    endpoint.method = method;
    endpoint.path = std::move(path);
    endpoint.body = std::move(body);
    endpoint.requiresAuth = true;
    endpoint.retryPolicy = RetryPolicy::none();
    return endpoint;
}

struct SummaryBody {
    std::optional<QString> summary;
};

struct SubjectBody {
    QString subject;
};

struct FavoriteBody {
    bool isFavorite = false;
};

struct ChoiceBody {
    ThreadMove choice;
};

struct ActionBody {
    std::optional<QString> title;
    std::optional<QString> capabilityId;
};

struct WorkspaceBody {
    std::optional<QString> workspaceId;
};

void to_json(json::Json& j, const SummaryBody& body)
{
    j = json::Json::object();
    json::put(j, "summary", body.summary);
}

void to_json(json::Json& j, const SubjectBody& body)
{
    j = json::Json::object();
    json::put(j, "subject", body.subject);
}

void to_json(json::Json& j, const FavoriteBody& body)
{
    j = json::Json::object();
    json::put(j, "isFavorite", body.isFavorite);
}

void to_json(json::Json& j, const ChoiceBody& body)
{
    j = json::Json::object();
    json::put(j, "choice", thread_move::toRaw(body.choice));
}

void to_json(json::Json& j, const ActionBody& body)
{
    j = json::Json::object();
    json::put(j, "title", body.title);
    json::put(j, "capabilityId", body.capabilityId);
}

void to_json(json::Json& j, const WorkspaceBody& body)
{
    j = json::Json::object();
    json::put(j, "workspaceId", body.workspaceId);
}

} // namespace

QCoro::Task<ThreadsResponse> APIClient::threads(std::optional<QString> cursor, qint64 limit) const
{
    QString path = QStringLiteral("/api/private/mobile/threads?limit=") + QString::number(limit);
    if (cursor)
        path += QStringLiteral("&cursor=") + queryValue(*cursor);
    co_return co_await get<ThreadsResponse>(std::move(path));
}

QCoro::Task<ThreadDetailResponse> APIClient::thread(QString id) const
{
    co_return co_await get<ThreadDetailResponse>(threadPath(id));
}

QCoro::Task<IncomingMessageAnswer> APIClient::markIncomingMessage(QString threadId, QString messageId,
    IncomingMessageAction action) const
{
    const QString path = threadPath(threadId) + QStringLiteral("/incoming/") + pathSegment(messageId) + QLatin1Char('/')
        + incoming_message_action::toRaw(action);
    co_return co_await post<IncomingMessageAnswer>(path, EmptyBody{});
}

QCoro::Task<TTSStatusResponse> APIClient::threadSpeech(QString id) const
{
    co_return co_await get<TTSStatusResponse>(threadPath(id) + QStringLiteral("/tts"));
}

QCoro::Task<TTSStatusResponse> APIClient::requestThreadSpeech(QString id, std::optional<QString> summary) const
{
    // Built before the await: g++ 12 may destroy a braced temporary of a co_await expression twice.
    SummaryBody body{std::move(summary)};
    co_return co_await post<TTSStatusResponse>(threadPath(id) + QStringLiteral("/tts"), std::move(body));
}

QCoro::Task<MutationResponse> APIClient::updateThread(QString id, QString subject) const
{
    co_return co_await execute<MutationResponse>(
        changeEndpoint(HTTPMethod::put, threadPath(id), AnyEncodable(SubjectBody{std::move(subject)})));
}

QCoro::Task<MutationResponse> APIClient::setThreadFavorite(QString id, bool isFavorite) const
{
    co_return co_await execute<MutationResponse>(changeEndpoint(
        HTTPMethod::put, threadPath(id) + QStringLiteral("/favorite"), AnyEncodable(FavoriteBody{isFavorite})));
}

QCoro::Task<APIClient::SuccessResponse> APIClient::dismissThreadStatus(QString id) const
{
    co_return co_await post<SuccessResponse>(threadPath(id) + QStringLiteral("/status/dismiss"), EmptyBody{});
}

QCoro::Task<ThreadStatusRefreshResponse> APIClient::refreshThreadStatus(QString id) const
{
    co_return co_await post<ThreadStatusRefreshResponse>(threadPath(id) + QStringLiteral("/status/refresh"), EmptyBody{});
}

QCoro::Task<OpenedRecommendedAction> APIClient::openRecommendedAction(QString threadId, QString actionId) const
{
    const QString path = threadPath(threadId) + QStringLiteral("/recommended-actions/") + pathSegment(actionId)
        + QStringLiteral("/open");
    co_return co_await post<OpenedRecommendedAction>(path, EmptyBody{});
}

QCoro::Task<ThreadSectionResponse> APIClient::resolveThread(QString id) const
{
    co_return co_await post<ThreadSectionResponse>(threadPath(id) + QStringLiteral("/resolve"), EmptyBody{});
}

QCoro::Task<ThreadSectionResponse> APIClient::unresolveThread(QString id) const
{
    co_return co_await execute<ThreadSectionResponse>(
        changeEndpoint(HTTPMethod::delete_, threadPath(id) + QStringLiteral("/resolve"), std::nullopt));
}

QCoro::Task<ThreadMoveResult> APIClient::setThreadUserState(QString id, ThreadMove choice) const
{
    co_return co_await put<ThreadMoveResult>(threadPath(id) + QStringLiteral("/user-state"), ChoiceBody{choice});
}

QCoro::Task<StartedThreadAction> APIClient::startThreadAction(QString threadId, std::optional<QString> title,
    std::optional<QString> capabilityId) const
{
    co_return co_await post<StartedThreadAction>(threadPath(threadId) + QStringLiteral("/actions"),
        ActionBody{std::move(title), std::move(capabilityId)});
}

QCoro::Task<APIClient::SuccessResponse> APIClient::restoreThread(QString id) const
{
    co_return co_await post<SuccessResponse>(threadPath(id) + QStringLiteral("/restore"), EmptyBody{});
}

QCoro::Task<MutationResponse> APIClient::moveThread(QString id, std::optional<QString> workspaceId) const
{
    co_return co_await execute<MutationResponse>(changeEndpoint(HTTPMethod::patch,
        QStringLiteral("/api/private/threads/") + pathSegment(id), AnyEncodable(WorkspaceBody{std::move(workspaceId)})));
}

} // namespace keldra
