/*
 * Forwards each action operation to the matching backend endpoint. The public methods are plain
 * functions, not coroutines: they move their arguments into one shared coroutine template and
 * return its task. That frame owns the client pointer, the endpoints and the pending request, so a
 * call can outlast the object it was made on. Errors pass through to whoever awaits the task.
 */
#include "actions/ActionOperationalizing.h"

#include "api/catalog/ActionEndpoints.h"
#include "api/catalog/DocumentEndpoints.h"

namespace keldra {

namespace {

// One call through its endpoints: the frame holds the client and the endpoints until it ends, so
// neither goes away while the request is out.
template <class Endpoints, class Result, class... Args>
QCoro::Task<Result> sendThrough(std::shared_ptr<APIClient> client, QCoro::Task<Result> (Endpoints::*call)(Args...) const,
                                Args... args)
{
    // The client must not be null. The endpoints are built over the client this frame owns, so
    // they cannot outlive it.
    const Endpoints endpoints(*client);
    // Args is deduced from the endpoint's signature and again from the arguments, and both must
    // agree; an endpoint taking a reference where a value is passed would not compile.
    auto sending = (endpoints.*call)(std::move(args)...);
    co_return co_await std::move(sending);
}

} // namespace

QCoro::Task<ActionOperationalizationView> APIActionOperationalizing::decide(QString taskId, DecideBody body)
{
    return sendThrough(client_, &ActionEndpoints::decide, std::move(taskId), std::move(body));
}

QCoro::Task<ActionOperationalizationView> APIActionOperationalizing::save(QString taskId, SaveBody body)
{
    return sendThrough(client_, &ActionEndpoints::save, std::move(taskId), std::move(body));
}

QCoro::Task<ActionOperationalizationView> APIActionOperationalizing::confirm(QString taskId, VersionBody body)
{
    return sendThrough(client_, &ActionEndpoints::confirm, std::move(taskId), std::move(body));
}

QCoro::Task<ActionExecutionResult> APIActionOperationalizing::execute(QString taskId, VersionBody body)
{
    return sendThrough(client_, &ActionEndpoints::execute, std::move(taskId), std::move(body));
}

QCoro::Task<ActionGuidanceResult> APIActionOperationalizing::guidance(QString taskId, GuidanceBody body)
{
    return sendThrough(client_, &ActionEndpoints::guidance, std::move(taskId), std::move(body));
}

QCoro::Task<ActionAckResponse> APIActionOperationalizing::saveGuidance(QString taskId, SaveGuidanceBody body)
{
    return sendThrough(client_, &ActionEndpoints::saveGuidance, std::move(taskId), std::move(body));
}

QCoro::Task<ActionEmailDraftState> APIActionOperationalizing::emailDraft(QString taskId, EmailDraftBody body)
{
    return sendThrough(client_, &ActionEndpoints::emailDraft, std::move(taskId), std::move(body));
}

QCoro::Task<APIClient::Reply> APIActionOperationalizing::emailBody(QString taskId, GuidanceBody body)
{
    return sendThrough(client_, &ActionEndpoints::emailBody, std::move(taskId), std::move(body));
}

QCoro::Task<void> APIActionOperationalizing::reportMetrics(ActionClientMetrics metrics)
{
    // Result is void here; co_return accepts the void expression of the await, so the template
    // needs no special case.
    return sendThrough(client_, &ActionEndpoints::postActionMetrics, std::move(metrics));
}

QCoro::Task<std::optional<QString>> APIActionOperationalizing::assets(QString taskId, QString actionId)
{
    // Goes through the document endpoints, unlike the other operations, with the same lifetime
    // rules.
    return sendThrough(client_, &DocumentEndpoints::assets, std::move(taskId), std::move(actionId));
}

} // namespace keldra
