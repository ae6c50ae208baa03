/*
 * Sends the steps of a task's operationalization to paths below that task, and reports client
 * metrics to a path of their own. Each call awaits the client inside its own coroutine, so the
 * path and body stay alive in its frame until the answer arrives.
 */
#include "api/catalog/ActionEndpoints.h"

#include "api/APIError.h"
#include "core/JsonCoder.h"

namespace keldra {

namespace {

QString actionPath(const QString& taskId, QLatin1String suffix = {})
{
    // With no suffix this is the operationalization itself, which decide posts to and save
    // patches. For task "42" the suffix "/confirm" gives
    // "/api/private/mobile/tasks/42/operationalization/confirm".
    return ActionEndpoints::operationalizationPath(taskId) + suffix;
}

} // namespace

QString ActionEndpoints::operationalizationPath(const QString& taskId)
{
    return QStringLiteral("/api/private/mobile/tasks/") + APIClient::pathSegment(taskId)
        + QStringLiteral("/operationalization");
}

// Paths and bodies are named locals: g++ 12 can destroy a braced temporary of a co_await
// expression twice.
QCoro::Task<ActionOperationalizationView> ActionEndpoints::decide(QString taskId, DecideBody body) const
{
    QString path = actionPath(taskId);
    co_return co_await client_.post<ActionOperationalizationView>(std::move(path), std::move(body));
}

QCoro::Task<ActionOperationalizationView> ActionEndpoints::save(QString taskId, SaveBody body) const
{
    QString path = actionPath(taskId);
    co_return co_await client_.patch<ActionOperationalizationView>(std::move(path), std::move(body));
}

QCoro::Task<ActionOperationalizationView> ActionEndpoints::confirm(QString taskId, VersionBody body) const
{
    QString path = actionPath(taskId, QLatin1String("/confirm"));
    co_return co_await client_.post<ActionOperationalizationView>(std::move(path), std::move(body));
}

QCoro::Task<ActionExecutionResult> ActionEndpoints::execute(QString taskId, VersionBody body) const
{
    QString path = actionPath(taskId, QLatin1String("/execute"));
    co_return co_await client_.post<ActionExecutionResult>(std::move(path), std::move(body));
}

QCoro::Task<ActionGuidanceResult> ActionEndpoints::guidance(QString taskId, GuidanceBody body) const
{
    QString path = actionPath(taskId, QLatin1String("/guidance"));
    co_return co_await client_.post<ActionGuidanceResult>(std::move(path), std::move(body));
}

QCoro::Task<ActionAckResponse> ActionEndpoints::saveGuidance(QString taskId, SaveGuidanceBody body) const
{
    // The same path as guidance; only the method tells them apart, PUT to store and POST to ask.
    QString path = actionPath(taskId, QLatin1String("/guidance"));
    co_return co_await client_.put<ActionAckResponse>(std::move(path), std::move(body));
}

QCoro::Task<ActionEmailDraftState> ActionEndpoints::emailDraft(QString taskId, EmailDraftBody body) const
{
    QString path = actionPath(taskId, QLatin1String("/email-draft"));
    co_return co_await client_.post<ActionEmailDraftState>(std::move(path), std::move(body));
}

QCoro::Task<APIClient::Reply> ActionEndpoints::emailBody(QString taskId, GuidanceBody body) const
{
    QString path = actionPath(taskId, QLatin1String("/email-body"));
    // Asks for the client's Reply itself, where the other calls name a model to decode into, so
    // reading the answer is left to the caller.
    co_return co_await client_.post<APIClient::Reply>(std::move(path), std::move(body));
}

QCoro::Task<void> ActionEndpoints::postActionMetrics(ActionClientMetrics metrics) const
{
    MetricsBody body{{std::move(metrics)}};
    QString path = QStringLiteral("/api/private/mobile/actions/metrics");
    try {
        // Awaited inside the try, because the error surfaces at the co_await; returning the
        // client's task instead would carry it past the handler.
        co_await client_.post<ActionAckResponse>(std::move(path), std::move(body));
    } catch (const APIError& error) {
        // The reply is optional: an accepted post with an empty or odd body has done its work.
        if (error.kind() != APIError::Kind::decodingError)
            throw;
    }
}

} // namespace keldra
