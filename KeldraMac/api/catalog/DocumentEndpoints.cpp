/*
 * Reads and changes assets and task plans over HTTP. Apart from the search and the lookup by task
 * and action, each method builds on the asset or task path, adds a suffix and a body where needed,
 * and awaits the client for a typed reply. Several requests share an address, so the verb, the
 * body or the query alone tells them apart; take care when changing any of these. No state is kept
 * between calls, and errors reach the caller as thrown.
 */
#include "api/catalog/DocumentEndpoints.h"

#include "api/APIClient.h"

#include "api/models/FavoriteBody.h"

#include "api/models/AssetsResponse.h"
#include "api/models/PlanEditsBody.h"
#include "api/models/WorkSeenAnswer.h"
#include "core/JsonCoder.h"

namespace keldra {

namespace {

// A: one asset under the app's own prefix.
QString assetPath(const QString& id)
{
    // Encoding the id as one segment keeps a "/" inside it from adding a level to the path, which
    // the suffixes appended by the callers rely on.
    return QStringLiteral("/api/private/mobile/assets/") + APIClient::pathSegment(id);
}

// K: one task under the app's own prefix.
QString taskPath(const QString& id)
{
    return QStringLiteral("/api/private/mobile/tasks/") + APIClient::pathSegment(id);
}

// This body, EmailHeadersBody and TitleBody go to the same PUT address; the one member each holds
// is what tells the backend which part to change.
struct ContentBody {
    QString content;
};

struct EmailHeadersBody {
    EmailHeaderEdits emailHeaders;
};

struct TitleBody {
    QString title;
};

struct RewriteBody {
    QString kind;
};

// The reply of a step edit: the stored edits, required.
struct StepAnswer {
    PlanStepEdits step;
};

// The JSON library finds these functions through the type of their argument, so they must stay in
// the same namespace as the structs.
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

void to_json(json::Json& j, const RewriteBody& body)
{
    j = json::Json::object();
    json::put(j, "kind", body.kind);
}

void from_json(const json::Json& j, StepAnswer& answer)
{
    // The member is required, so editPlanStep fails on a reply without "step" even though it
    // returns nothing to its caller.
    answer.step = json::required<PlanStepEdits>(j, "step");
}

} // namespace

// g++ 12 may destroy a temporary of a co_await expression twice: every argument is a named local.

QCoro::Task<DesignSearchResponse> DocumentEndpoints::searchDocuments(QString query, std::optional<QString> kind,
                                                             qint64 limit) const
{
    // The text and the limit are always sent, even an empty text; the limit's range is not checked
    // here.
    QString path = QStringLiteral("/api/private/mobile/documents/search?q=") + APIClient::strictQueryValue(query)
        + QStringLiteral("&limit=") + QString::number(limit);
    if (kind)
        path += QStringLiteral("&kind=") + APIClient::strictQueryValue(*kind);
    co_return co_await client_.get<DesignSearchResponse>(std::move(path));
}

QCoro::Task<MutationResponse> DocumentEndpoints::setAssetContent(QString id, QString content) const
{
    ContentBody body{std::move(content)};
    co_return co_await client_.put<MutationResponse>(assetPath(id), std::move(body));
}

QCoro::Task<MutationResponse> DocumentEndpoints::setAssetEmailHeaders(QString id, EmailHeaderEdits headers) const
{
    EmailHeadersBody body{std::move(headers)};
    co_return co_await client_.put<MutationResponse>(assetPath(id), std::move(body));
}

QCoro::Task<AssetDetailResponse> DocumentEndpoints::asset(QString id) const
{
    QString path = assetPath(id);
    co_return co_await client_.get<AssetDetailResponse>(std::move(path));
}

QCoro::Task<GmailDraftSaved> DocumentEndpoints::saveGmailDraft(QString id, GmailDraftSaveRequest request) const
{
    QString path = assetPath(id) + QStringLiteral("/gmail-draft");
    co_return co_await client_.post<GmailDraftSaved>(std::move(path), std::move(request));
}

// Only the title is changed, despite the general name: "Plan" goes out as {"title": "Plan"}.
QCoro::Task<MutationResponse> DocumentEndpoints::updateAsset(QString id, QString title) const
{
    TitleBody body{std::move(title)};
    co_return co_await client_.put<MutationResponse>(assetPath(id), std::move(body));
}

QCoro::Task<MutationResponse> DocumentEndpoints::setAssetFavorite(QString id, bool isFavorite) const
{
    // The wanted state is sent, not a toggle, so repeating the call asks for the same result.
    const FavoriteBody body{isFavorite};
    co_return co_await client_.put<MutationResponse>(assetPath(id) + QStringLiteral("/favorite"), body);
}

QCoro::Task<DraftRewriteResult> DocumentEndpoints::rewriteAsset(QString id, QString kind) const
{
    QString path = assetPath(id) + QStringLiteral("/rewrite");
    RewriteBody body{std::move(kind)};
    co_return co_await client_.post<DraftRewriteResult>(std::move(path), std::move(body));
}

QCoro::Task<DraftCancelResult> DocumentEndpoints::cancelAssetGeneration(QString id) const
{
    const EmptyBody body;
    co_return co_await client_.post<DraftCancelResult>(assetPath(id) + QStringLiteral("/cancel"), body);
}

QCoro::Task<DraftChangeResponse> DocumentEndpoints::archiveAsset(QString id) const
{
    const EmptyBody body;
    co_return co_await client_.post<DraftChangeResponse>(assetPath(id) + QStringLiteral("/archive"), body);
}

QCoro::Task<void> DocumentEndpoints::markWorkSeen(QString id) const
{
    const EmptyBody body;
    // The answer is decoded and then dropped, so a reply of another shape still fails the call.
    co_await client_.post<WorkSeenAnswer>(assetPath(id) + QStringLiteral("/seen"), body);
}

QCoro::Task<DraftChangeResponse> DocumentEndpoints::dismissOutdatedAsset(QString id) const
{
    const EmptyBody body;
    co_return co_await client_.post<DraftChangeResponse>(assetPath(id) + QStringLiteral("/outdated/dismiss"), body);
}

QCoro::Task<void> DocumentEndpoints::unarchiveAsset(QString id) const
{
    // The suffix is vital: the same verb on the bare asset path is the request of deleteAsset.
    co_await client_.delete_(assetPath(id) + QStringLiteral("/archive"));
}

QCoro::Task<WorkRowArchived> DocumentEndpoints::archiveRow(QString id) const
{
    // The address and verb are those of archiveAsset; only this body marks the request as one for
    // the row.
    const WorkRowScope body;
    co_return co_await client_.post<WorkRowArchived>(assetPath(id) + QStringLiteral("/archive"), body);
}

QCoro::Task<WorkRowRestored> DocumentEndpoints::restoreRow(QString id) const
{
    // The scope travels in the query here, not in a body as in archiveRow. Without "?scope=row"
    // this would be the request of unarchiveAsset.
    co_return co_await client_.delete_<WorkRowRestored>(assetPath(id) + QStringLiteral("/archive?scope=row"));
}

QCoro::Task<void> DocumentEndpoints::markDone(QString id) const
{
    const EmptyBody body;
    // Decoding into plain JSON accepts a reply of whatever shape, as nothing in it is read.
    co_await client_.post<json::Json>(assetPath(id) + QStringLiteral("/mark-done"), body);
}

QCoro::Task<void> DocumentEndpoints::deleteAsset(QString id) const
{
    co_await client_.delete_(assetPath(id));
}

QCoro::Task<CodebaseRunStatusResponse> DocumentEndpoints::codebaseRunStatus(QString assetId) const
{
    QString path = assetPath(assetId) + QStringLiteral("/codebase-run");
    co_return co_await client_.get<CodebaseRunStatusResponse>(std::move(path));
}

QCoro::Task<std::optional<QString>> DocumentEndpoints::assets(QString taskId, QString actionId) const
{
    QString path = QStringLiteral("/api/private/mobile/assets?taskId=") + APIClient::queryValue(taskId)
        + QStringLiteral("&actionId=") + APIClient::queryValue(actionId);
    const AssetsResponse reply = co_await client_.get<AssetsResponse>(std::move(path));
    // No match is an ordinary result, not an error, and front() must not be called on an empty
    // list. Of several matches the first in the reply's order is taken.
    if (reply.items.empty())
        co_return std::nullopt;
    co_return reply.items.front().id;
}

QCoro::Task<TaskPlan> DocumentEndpoints::taskPlan(QString id) const
{
    QString path = taskPath(id) + QStringLiteral("/plan");
    TaskPlan plan = co_await client_.get<TaskPlan>(std::move(path));
    // A plan that arrives without its task's id gets the one asked for, so `id` must not be moved
    // from before this point.
    if (plan.taskId.isEmpty())
        plan.taskId = id;
    co_return plan;
}

QCoro::Task<TaskPlan> DocumentEndpoints::editTaskPlan(QString id, std::optional<PlanHeaderEdits> header,
                                              std::optional<std::map<QString, PlanStepEdits>> steps) const
{
    // Header and steps travel in one PATCH, so a change to both needs a single request.
    PlanEditsBody body{std::move(header), std::move(steps)};
    co_return co_await client_.patch<TaskPlan>(taskPath(id) + QStringLiteral("/plan"), std::move(body));
}

namespace {

struct PlanTriggerBody {
    std::optional<QString> threadId;
};

void to_json(json::Json& j, const PlanTriggerBody& body)
{
    // Starting from an object matters when there is no thread: the member is then left out and the
    // body is {} rather than null.
    j = json::Json::object();
    json::put(j, "threadId", body.threadId);
}

} // namespace

QCoro::Task<void> DocumentEndpoints::generateTaskPlan(QString id, std::optional<QString> threadId) const
{
    // The same path serves taskPlan and editTaskPlan; POST asks for a plan to be made. No plan is
    // returned, so the caller has to read it through taskPlan.
    co_await client_.post<APIClient::EmptyResponse>(taskPath(id) + QStringLiteral("/plan"),
                                                    PlanTriggerBody{std::move(threadId)});
}

QCoro::Task<void> DocumentEndpoints::editPlanStep(QString id, PlanStepEdits edits) const
{
    // The path names only the task, so whatever identifies the step must be in the edits.
    co_await client_.patch<StepAnswer>(taskPath(id) + QStringLiteral("/step"), std::move(edits));
}

QCoro::Task<StanceProposal> DocumentEndpoints::stanceProposal(QString taskId, StanceRequest request) const
{
    // This lies beneath the path that ActionEndpoints uses for the same task; a change to that
    // path has to be made in both places.
    QString path = taskPath(taskId) + QStringLiteral("/operationalization/stances");
    co_return co_await client_.post<StanceProposal>(std::move(path), std::move(request));
}

} // namespace keldra
